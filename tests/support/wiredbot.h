#pragma once

#include "support/fakechannel.h"
#include "support/fakequeue.h"
#include "support/qtprinters.h"
#include "support/testbot.h"

#include "access/banenforcer.h"
#include "access/banlist.h"
#include "access/recentbans.h"
#include "access/safelist.h"
#include "access/tagbans.h"
#include "access/userdatabase.h"
#include "commands/commanddispatcher.h"

// A test bot whose outgoing queue and channel are fakes, logged on as `botName`.
struct WiredBot {
    explicit WiredBot(const QString& botName = QStringLiteral("MyBot")) {
        t->setQueuePort(&queue);
        t->setChannelPort(&channel);
        t->setBotName(botName);
    }

    Bot& bot() { return t.bot(); }
    Bot* operator->() { return &t.bot(); }

    // Declared before the bot, so the bot goes first.
    FakeQueue queue;
    FakeChannel channel;
    TestBot t;
};
