// Access can never be escalated: random lines from random speakers against a random
// Access.ini never reach a handler that the access check refuses the speaker, handlers
// never see a level above the speaker's, and no speaker may act on equal or higher access.
#include "support/wiredbot.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

const QStringList kWords = {"ban",  "b",       "kick", "about",  "ver",  "version", "setpass",
                            "cls",  "say",     "time", "whoami", "add",  "inbox",   "clear",
                            "nope", "trigger", "rem",  "status", "kill", ""};
const QStringList kFlagLetters = {"A", "B", "C", "D", "X", "x", "AB", "S"};

QString pick(QRandomGenerator& rng, const QStringList& list) {
    return list[int(rng.bounded(int(list.size())))];
}

QString randomLine(QRandomGenerator& rng, const QString& trigger, const QString& botName) {
    static const QStringList kPrefixes = {"", "?", "!", "/", "//", "."};
    QString line;
    switch (rng.bounded(6)) {
    case 0:
        line = pick(rng, {"?ver", "?VER", "!clear", "!inbox", "?trigger", "/trigger", "!trigger"});
        break;
    case 1:
        line = trigger + botName + " " + pick(rng, kWords) + " x";
        break;
    case 2:
        line = trigger + pick(rng, kWords) + " a; " + pick(rng, kWords) + " b";
        break;
    case 3:
        line = pick(rng, kPrefixes) + pick(rng, kWords) + " target";
        break;
    default:
        line = trigger + pick(rng, kWords) + (rng.bounded(2) ? " arg" : "");
        break;
    }
    if (rng.bounded(8) == 0)
        line = line.toUpper();
    return line;
}

TEST(Escalation, NoHandlerRunsForARefusedSpeaker) {
    QRandomGenerator rng(20240611);
    for (int round = 0; round < 40; ++round) {
        WiredBot w;
        Bot& bot = w.bot();
        bot.profile().trigger = pick(rng, {".", "!", "/", "!!", "?"});
        bot.settings().CommandMode = std::int16_t(rng.bounded(3));
        bot.settings().IgnoreGuests = rng.bounded(2) == 1;

        // A random Access.ini.
        QByteArray ini = "[Numeric]\r\n";
        for (int i = 0; i < 6; ++i)
            ini += pick(rng, kWords).toUtf8() + "=" +
                   QByteArray::number(int(rng.bounded(-10, 1200))) + "\r\n";
        ini += "\r\n[Flags]\r\n";
        for (int i = 0; i < 4; ++i)
            ini += pick(rng, kWords).toUtf8() + "=" + pick(rng, kFlagLetters).toUtf8() + "\r\n";
        w.t.writeFile("Access.ini", ini);

        QStringList speakers;
        for (int i = 0; i < 8; ++i) {
            const QString name = QStringLiteral("user%1").arg(i);
            const int access = int(rng.bounded(-5, 260));
            bot.users().SetUser(name, access, rng.bounded(2) ? pick(rng, kFlagLetters) : QString(),
                                "");
            speakers << name;
        }
        speakers << "guest"
                 << "MYBOT";

        int handled = 0;
        QString speakerNow;
        auto guard = [&](CommandContext& c) {
            ++handled;
            EXPECT_TRUE(bot.commands().CheckCommandAccess(c.speaker, c.word))
                << c.speaker.toStdString() << " ran " << c.word.toStdString();
            if (!c.console)
                EXPECT_LE(c.level, bot.users().GetAccess(speakerNow));
            return QString();
        };
        CommandRegistry& r = bot.commands().registry();
        for (auto set : {CommandRegistry::Set::Moderation, CommandRegistry::Set::General,
                         CommandRegistry::Set::Limited, CommandRegistry::Set::Full})
            r.addFallback(set, guard);
        r.setScriptHook(guard);

        for (int i = 0; i < 300; ++i) {
            speakerNow = pick(rng, speakers);
            const QString line = randomLine(rng, bot.profile().trigger, bot.botName());
            const bool whispered = rng.bounded(2) == 1;
            bot.commands().DispatchCommand(line, speakerNow, false, whispered, whispered,
                                           rng.bounded(4) == 0);
        }
        EXPECT_GT(handled, 0);
    }
}

TEST(Escalation, NobodyActsOnEqualOrHigherAccess) {
    QRandomGenerator rng(99);
    WiredBot w;
    UserDatabase& users = w->users();
    QStringList names;
    for (int i = 0; i < 60; ++i) {
        const QString name = QStringLiteral("u%1").arg(i);
        users.SetUser(name, int(rng.bounded(-3, 1100)), "", "");
        if (rng.bounded(4) == 0)
            w->safelist().AddToSafelist(name);
        names << name;
    }
    names << "stranger"
          << "MyBot";
    for (const QString& speaker : names) {
        for (const QString& target : names) {
            const bool may = users.CanActOn(speaker, (rng.bounded(3) == 0 ? ",," : "") + target);
            if (speaker == "MyBot") {
                EXPECT_TRUE(may);
                continue;
            }
            if (may) {
                EXPECT_LT(users.GetAccess(target), users.GetAccess(speaker))
                    << speaker.toStdString() << " on " << target.toStdString();
                if (users.GetAccess(speaker) < 70)
                    EXPECT_FALSE(w->safelist().IsSafelisted(target));
            }
        }
    }
}

} // namespace
