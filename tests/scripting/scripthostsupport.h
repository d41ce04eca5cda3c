/*
 * Fills a test bot's scripts folder, loads it through ScriptSetup::scripts and reads the outcome
 * back from the chat view. A test writes its files with script(), calls load(), raises events on
 * the bot and then asks shows() or lines(). Files written after load() have no effect until the
 * next load or reload.
 */
#pragma once

#include "scripting/scriptinfo.h"
#include "scripting/scriptsetup.h"
#include "support/wiredbot.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

// A bot on virtual time whose queue is a fake, with a scripts folder the test fills.
class ScriptHostFixture : public ::testing::Test {
protected:
    ScriptHostFixture() {
        bot->profile().home = QStringLiteral("Op Tarrow");
        bot->profile().product = QStringLiteral("RATS");
    }

    ScriptInfo& scripts() { return ScriptSetup::scripts(bot.bot()); }

    void script(const QString& name, const QByteArray& code) { bot.t.writeFile("scripts/" + name, code); }
    void clearScripts() {
        // The loaded modules stay in the engine until the next load; only the files and the
        // queue's record go here.
        QDir(bot.t.path("scripts")).removeRecursively();
        bot.queue.queued.clear();
    }
    void load() { scripts().LoadScripts(); }
    QStringList modules() {
        QStringList out;
        for (const std::u16string& m : scripts().engine().modules())
            out << QString::fromStdU16String(m);
        return out;
    }

    // The chat view without time stamps, one line each.
    QStringList lines() const {
        static const QRegularExpression stamp(QStringLiteral("^\\[[0-9:]+\\] ?"));
        QStringList out;
        for (QString line : bot.t.chatLines())
            out << line.remove(stamp);
        return out;
    }
    bool shows(const QString& text) const {
        for (const QString& line : lines())
            if (line.contains(text)) return true;
        return false;
    }
    std::string view() const { return lines().join('\n').toStdString(); }
    void clearView() { bot->chatView().clear(); }

    // Mutable, so that the const helpers lines() and view() can read the chat through it.
    mutable WiredBot bot;
};
