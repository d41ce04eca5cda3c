#include "app/consolemenu.h"

#include "app/terminalfrontend.h"
#include "support/testbot.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

namespace {

struct MenuFixture {
    TestBot t;
    ConsoleMenu menu{t.bot()};
    std::map<BotAction, int> runs;
    QStringList typed;
    MenuFixture() {
        for (BotAction a : {BotAction::Connect, BotAction::Disconnect, BotAction::LoadScripts,
                            BotAction::ReloadScripts, BotAction::LoadUsers, BotAction::LoadSafelist,
                            BotAction::LoadBanlist})
            t->actions().set(a, [this, a] { ++runs[a]; });
        t->setTypedLineHandler([this](const QString& line) { typed << line; });
    }
    QString chat() const { return t.chatLines().join('\n'); }
};

TEST(ConsoleMenu, LinesRunTheRegisteredOperations) {
    struct Case {
        const char* line;
        BotAction action;
    };
    const Case cases[] = {
        {"//connect", BotAction::Connect},
        {"//disconnect", BotAction::Disconnect},
        {"//reload users", BotAction::LoadUsers},
        {"//Reload   SafeList ", BotAction::LoadSafelist}, // case and blanks do not matter
        {"//reload banlist", BotAction::LoadBanlist},
        {"//reload scripts", BotAction::ReloadScripts},
    };
    MenuFixture f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const int before = f.runs[c.action];
        EXPECT_TRUE(f.menu.runLine(c.line));
        EXPECT_EQ(f.runs[c.action], before + 1);
    }
}

TEST(ConsoleMenu, LinesForTheFilesOfTheBot) {
    struct Case {
        const char* line;
        const char* says;
    };
    const Case cases[] = {
        {"//reload settings", "No settings file found!"},
        {"//reload profile", "Error: No profile file specified! (Settings > Profiles)"},
        {"//saveall", "Bot settings saved!"},
        {"//reloadall", "Bot settings loaded!"},
        {"//help", "//reload banlist: reload banlist.txt and tagbans.txt"},
        {"//nonsense", "Unknown console menu entry \"//nonsense\"; type //help for the list."},
    };
    MenuFixture f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        f.t->chatView().clear();
        EXPECT_TRUE(f.menu.runLine(c.line));
        EXPECT_TRUE(f.chat().contains(c.says)) << f.chat().toStdString();
    }
    EXPECT_TRUE(QFile::exists(f.t.path("settings.ini")));
    EXPECT_TRUE(f.typed.isEmpty());
}

TEST(ConsoleMenu, OtherLinesAndKeysAreNotItsOwn) {
    MenuFixture f;
    for (const char* line : {"/connect", "hello //saveall", "", "/ /saveall"})
        EXPECT_FALSE(f.menu.runLine(line)) << line;
    EXPECT_TRUE(f.menu.runFunctionKey(1));
    EXPECT_TRUE(f.menu.runFunctionKey(2));
    EXPECT_FALSE(f.menu.runFunctionKey(3));
    EXPECT_TRUE(f.menu.runCtrlS());
    EXPECT_EQ(f.runs[BotAction::Connect], 1);
    EXPECT_EQ(f.runs[BotAction::Disconnect], 1);
    EXPECT_EQ(f.runs[BotAction::LoadScripts], 1);
}

TEST(ConsoleMenu, AnOperationNoSubsystemRegisteredIsSaidSo) {
    TestBot t;
    ConsoleMenu menu(t.bot());
    // A bot whose scripting subsystem registered nothing.
    t->actions().remove(BotAction::ReloadScripts);
    t->actions().remove(BotAction::LoadScripts);
    EXPECT_TRUE(menu.runLine("//reload scripts"));
    EXPECT_TRUE(t.chatLines().join('\n').contains("Reloading scripts is not available in this bot."));
    EXPECT_FALSE(menu.runCtrlS());
}

// Through a terminal: F1 and "//" lines reach the menu, other lines the bot.
TEST(ConsoleMenu, TheTerminalFrontEndHandsKeysAndLinesToIt) {
    MenuFixture f;
    int writer = -1, input = -1, outMaster = -1, output = -1;
    ASSERT_EQ(::openpty(&writer, &input, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(::openpty(&outMaster, &output, nullptr, nullptr, nullptr), 0);
    ::fcntl(outMaster, F_SETFL, O_NONBLOCK); // drained as the front end writes
    {
        TerminalFrontEnd frontEnd(f.t.bot(), input, output);
        frontEnd.start();
        const QByteArray keys = "\x1bOP//saveall\rhello\r\x1b[12~";
        ASSERT_EQ(::write(writer, keys.constData(), size_t(keys.size())), keys.size());
        const QDeadlineTimer deadline(10000);
        while (f.runs[BotAction::Disconnect] == 0 && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            char drain[4096];
            while (::read(outMaster, drain, sizeof drain) > 0) {}
        }
        frontEnd.restoreTerminal();
    }
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        std::signal(signal, SIG_DFL);
    for (int fd : {writer, input, outMaster, output})
        ::close(fd);
    EXPECT_EQ(f.runs[BotAction::Connect], 1);
    EXPECT_EQ(f.runs[BotAction::Disconnect], 1);
    EXPECT_TRUE(QFile::exists(f.t.path("settings.ini")));
    EXPECT_EQ(f.typed, QStringList{"hello"});
}

} // namespace
