#pragma once

#include "access/banenforcer.h"
#include "access/channelport.h"
#include "access/recentbans.h"
#include "access/safelist.h"
#include "access/userdatabase.h"
#include "channel/antiflood.h"
#include "channel/events.h"
#include "net/tcpconnection.h"
#include "support/qtprinters.h"
#include "support/testbot.h"

#include <gtest/gtest.h>

// The channel as the user lists reach it, over the bot's own state: bans go to the
// protections, as the channel subsystem forwards them.
class ProtectionsChannel : public ChannelPort {
public:
    explicit ProtectionsChannel(Bot& bot) : m_bot(bot) {}
    bool hasOps() const override { return m_bot.channel().HasOps; }
    void protectBan(const QString& name, const QString& reason, bool queueWhenBusy) override {
        m_bot.protections().ProtectBan(name, reason, queueWhenBusy);
    }
    bool isBanned(const QString& name) const override {
        return m_bot.channelList().isBanned(name);
    }
    // As the bot's own port: the server's unban notice ends a timeban.
    void clearTimeban(const QString& name) override {
        if (m_bot.events().hooks().ClearTimeban) m_bot.events().hooks().ClearTimeban(name);
    }

private:
    Bot& m_bot;
};

// An online bot with operator status whose sent lines are recorded. The protections'
// one-second tick runs on virtual time.
struct ProtectedBot {
    TestBot t;
    QStringList sent;
    ProtectionsChannel channelPort{t.bot()};

    ProtectedBot() {
        t->connection().setOnline(true);
        t->setBotName("TarrowBot");
        t->queue().setChatSender(
            [this](const QByteArray& bytes) { sent << QString::fromUtf8(bytes); });
        t->setChannelPort(&channelPort);
        t->channel().HasOps = true;
    }
    AntiFlood& af() { return t->antiFlood(); }
    BotSettings& settings() { return t->settings(); }
    void advance(int ms) { t.timers().advance(ms); }
    // The lines waiting in the send queue, with their priorities.
    QStringList waiting() {
        QStringList out;
        for (int i = 0; i < t->queue().QueueCount(); ++i)
            out << QString::number(t->queue().priority(i)) + ":" + t->queue().text(i);
        return out;
    }
    // Stops the queue from sending anything for a long while.
    void holdQueue() { t->queue().flood().charge(100000); }
    bool chatShows(const QString& text) { return t.chatLines().join('\n').contains(text); }
    // The colour of the last chat piece holding the text; 1 when none holds it.
    Rgb colorOf(const QString& text) {
        const auto& runs = t->chatView().runs();
        for (auto it = runs.rbegin(); it != runs.rend(); ++it)
            if (it->text.contains(text))
                return it->color;
        return 1;
    }
};

struct ProtectionFixture : ProtectedBot, ::testing::Test {};
