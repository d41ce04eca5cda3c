/*
 * Checks when the demo setup offers itself, what it writes into a folder and what it leaves alone
 * there. Each case prepares a temporary folder, lets DemoSetup work on it, and then asks either a
 * new DemoSetup or a whole bot started on the same folder. The files on disk are thus the only
 * link between writing and checking. The bot has to run startUp() and then runLoadSequence()
 * before its profile, settings and users are compared.
 */
#include "testserver/demosetup.h"
#include "access/userdatabase.h"
#include "core/inifile.h"
#include "core/secretbox.h"
#include "support/testbot.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Creates the parent folders first, since opening a file does not, and replaces what the file
// held. A failed ASSERT leaves only this helper, so the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(DemoSetup, WantedOnlyWithoutAProfileOrWhileTheDemoOneIsActive) {
    struct Case {
        const char* what;
        std::function<void(const QString& dir)> prepare;
        bool wanted;
    };
    const auto demo = [](const QString& dir) {
        QString error;
        ASSERT_TRUE(DemoSetup(dir).write("127.0.0.2", &error)) << error.toStdString();
    };
    const Case cases[] = {
        {"an empty folder", [](const QString&) {}, true},
        {"settings without profiles",
         [](const QString& d) { writeFile(d + "/settings.ini", "[Options]\r\nFontSize=8\r\n"); },
         true},
        {"an owner's profile",
         [](const QString& d) {
             writeFile(d + "/profiles/Main.ini", "[Config]\r\nserver=useast.example.org\r\n");
             writeFile(d + "/settings.ini", "[Options]\r\nProfile=Main.ini\r\n");
         },
         false},
        {"the demo profile", demo, true},
        {"the demo profile pointed at another server",
         [&](const QString& d) {
             demo(d);
             // Changes one key of the written profile and keeps the rest, so the server alone
             // turns the answer to false.
             IniDocument doc;
             IniDocument::load(d + "/profiles/Demo.ini", &doc);
             doc.setValue("Config", "server", "uswest.example.org");
             ASSERT_TRUE(doc.save(d + "/profiles/Demo.ini"));
         },
         false},
        {"the demo profile beside another one that is active",
         [&](const QString& d) {
             // The order matters: settings.ini is replaced after the demo setup has run, so
             // Main.ini ends up as the active profile while Demo.ini still exists.
             demo(d);
             writeFile(d + "/profiles/Main.ini", "[Config]\r\nserver=useast.example.org\r\n");
             writeFile(d + "/settings.ini", "[Options]\r\nProfile=Main.ini\r\n");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        c.prepare(dir.path());
        // A new object on the same folder, so the answer comes from the files and not from
        // anything the writing one remembered.
        EXPECT_EQ(DemoSetup(dir.path()).wanted(), c.wanted);
    }
}

TEST(DemoSetup, TheBotLoadsTheDemoProfileReadyToConnect) {
    QTemporaryDir dir;
    writeFile(dir.path() + "/settings.ini", "[Options]\r\nFontSize=11\r\n");
    // Both files exist before write() runs, to show that it keeps an owner's file and unrelated
    // settings.
    writeFile(dir.path() + "/star/storm.dll", "the owner's own file");
    QString error;
    ASSERT_TRUE(DemoSetup(dir.path()).write("127.0.0.3", &error)) << error.toStdString();

    // Secrets are never stored in the clear.
    QFile profile(dir.path() + "/profiles/Demo.ini");
    ASSERT_TRUE(profile.open(QIODevice::ReadOnly));
    const QByteArray stored = profile.readAll();
    // The search is case-sensitive, so the capital P in the home channel's name does not count as
    // a hit.
    EXPECT_FALSE(stored.contains("practice"));
    EXPECT_FALSE(stored.contains("3141592653583"));

    TestBot bot(dir.path());
    bot->lifecycle().startUp();
    bot->lifecycle().runLoadSequence();
    const ConnectionProfile& p = bot->profile();
    EXPECT_EQ(p.username, "TarrowDemo");
    EXPECT_EQ(p.server, "127.0.0.3");
    EXPECT_EQ(p.product, "RATS");
    EXPECT_EQ(p.home, "Tarrow Practice");
    EXPECT_FALSE(p.usebnls);
    EXPECT_FALSE(p.password.isEmpty());
    // The same key that was not readable in the file comes back whole, so the stored form can be
    // reversed by the bot.
    EXPECT_EQ(p.cdkey, "3141592653583");
    EXPECT_EQ(bot->settings().FontSize, 11); // other settings stay
    // Placeholders only where the owner has no file.
    QFile storm(dir.path() + "/star/storm.dll");
    ASSERT_TRUE(storm.open(QIODevice::ReadOnly));
    EXPECT_EQ(storm.readAll(), "the owner's own file");
    EXPECT_TRUE(QFile::exists(dir.path() + "/star/starcraft.exe"));
    // The simulated regular may use the limited commands the demo shows.
    EXPECT_EQ(bot->users().GetAccess(DemoSetup::kRegular), DemoSetup::kRegularAccess);
}

TEST(DemoSetup, TheRegularJoinsTheOwnersUsersWithoutChangingThem) {
    struct Case {
        const char* what;
        QByteArray before;
        int owner;   // the owner's own user's access afterwards
        int regular; // the regular's
    };
    const Case cases[] = {
        {"no users.txt", {}, 0, DemoSetup::kRegularAccess},
        {"a user without a line end", "\"Owner\",100,\"\",\"\"", 100, DemoSetup::kRegularAccess},
        {"the regular listed already", "\"owner\",100,\"\",\"\"\r\n\"demoregular\",70,\"\",\"\"\r\n",
         100, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        // An empty `before` means no file at all, not an empty one.
        if (!c.before.isEmpty()) writeFile(dir.path() + "/users.txt", c.before);
        QString error;
        ASSERT_TRUE(DemoSetup(dir.path()).write("127.0.0.3", &error)) << error.toStdString();
        ASSERT_TRUE(DemoSetup(dir.path()).write("127.0.0.3", &error)) << "twice: still one line";
        TestBot bot(dir.path());
        bot->lifecycle().startUp();
        bot->lifecycle().runLoadSequence();
        // The files spell this name both "Owner" and "owner", so the lookup has to ignore case.
        // Access 0 stands for a user who is not listed.
        EXPECT_EQ(bot->users().GetAccess("Owner"), c.owner);
        EXPECT_EQ(bot->users().GetAccess(DemoSetup::kRegular), c.regular);
        // The regular alone makes 1, with the owner 2. An entry without a line end must not run
        // together with the added one, and the second write() must not add another.
        EXPECT_EQ(bot->users().userCount(), c.owner ? 2 : 1);
    }
    const QList<QByteArray> lines = DemoSetup::regularLines("Sim");
    EXPECT_TRUE(lines.contains(".ping Sim"));
    EXPECT_TRUE(lines.contains(".time"));
}

} // namespace
