// A bot that loads a program folder, changes everything Save All writes, and saves when
// told. The crash-safety test (tests/core/crashsavetest.cpp) kills it with SIGKILL at a
// random moment of that save and then looks at what is left on disk.
//
//   savechild prepare DIR   writes the first generation of every file, then exits
//   savechild save DIR      starts up on DIR (settings, profile, users, lists), changes
//                           every saved thing, prints "ready", waits for one line on
//                           stdin, runs Save All, prints "saved <nanoseconds>" and exits
//
// Time is virtual and fixed, so two runs on the same folder write the same bytes (the
// encrypted secrets aside: every encryption draws a fresh nonce).

#include "access/banlist.h"
#include "access/safelist.h"
#include "access/tagbans.h"
#include "access/userdatabase.h"
#include "core/bot.h"
#include "support/manualclock.h"
#include "support/memoryconnection.h"
#include "support/virtualtimers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>

namespace {

// Enough names that each list file takes more than one write and some time to save.
constexpr int kUsers = 1000;
constexpr int kListNames = 200;
constexpr int kTags = 40;

void fillGeneration(Bot& bot, const QString& generation) {
    BotSettings& s = bot.settings();
    s.Logging = true;
    s.Profile = QStringLiteral("Main.ini");
    s.IdleMsg = generation + " idle message";
    s.GreetMsg = "Welcome, ^U (" + generation + ")";
    s.Password = generation + "-channel-password";
    s.BackupChannel = generation + " backup";

    ConnectionProfile& p = bot.profile();
    p.username = QStringLiteral("tarrow");
    p.password = generation + "-password";
    p.cdkey = QStringLiteral("1234567890123");
    p.product = QStringLiteral("RATS");
    p.server = QStringLiteral("127.0.0.1");
    p.home = "Op " + generation;
    p.trigger = QStringLiteral(".");
    p.Email = generation + "@example.org";
    p.logging = true;

    for (int i = 0; i < kUsers; ++i)
        bot.users().SetUser(QStringLiteral("user%1").arg(i), (i * 7) % 200 + 1,
                            generation == u"old" ? QStringLiteral("S") : QStringLiteral("SD"),
                            QString());
    for (int i = 0; i < kListNames; ++i) {
        bot.safelist().AddToSafelist(QStringLiteral("%1safe%2").arg(generation).arg(i));
        bot.banlist().AddToBanlist(QStringLiteral("%1bad%2").arg(generation).arg(i),
                                   "spam of the " + generation + " kind");
    }
    for (int i = 0; i < kTags; ++i)
        bot.tagBans().AddTagBan(QStringLiteral("[%1%2]*").arg(generation).arg(i));
}

int prepare(Bot& bot) {
    bot.lifecycle().startUp();
    fillGeneration(bot, QStringLiteral("old"));
    QDir().mkpath(bot.folder().filePath(QStringLiteral("profiles")));
    bot.profiles().SaveProfile(bot.profiles().fieldsFromProfile(), QStringLiteral("Main.ini"));
    bot.WriteIni(QStringLiteral("Options"), QStringLiteral("Profile"), QStringLiteral("Main.ini"),
                 QLatin1String(SettingsFile::kFileName));
    bot.lifecycle().SaveAll();
    bot.settingsFile().LoadSettings(); // creates Access.ini and Shamans.txt now, not at each start
    return 0;
}

int save(Bot& bot) {
    bot.lifecycle().startUp();
    bot.lifecycle().runLoadSequence();
    if (bot.profiles().activeName() != u"Main.ini") {
        std::fprintf(stderr, "the profile did not load\n");
        return 2;
    }
    fillGeneration(bot, QStringLiteral("new"));
    std::printf("ready\n");
    std::fflush(stdout);

    char line[16];
    if (!std::fgets(line, sizeof line, stdin)) return 3;
    QElapsedTimer elapsed;
    elapsed.start();
    bot.lifecycle().SaveAll();
    std::printf("saved %lld\n", static_cast<long long>(elapsed.nsecsElapsed()));
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 || (args[1] != u"prepare" && args[1] != u"save")) {
        std::fprintf(stderr, "usage: savechild prepare|save DIR\n");
        return 1;
    }
    ManualClock clock;
    VirtualTimerFactory timers(clock);
    MemoryConnectionFactory connections;
    BotPorts ports{&clock, &timers, [](int code) { std::exit(code); }, &connections};
    Bot bot(ProgramFolder(args[2]), ports);
    return args[1] == u"prepare" ? prepare(bot) : save(bot);
}
