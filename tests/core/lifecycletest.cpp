#include "support/testbot.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Step = Lifecycle::LoadStep;
using Save = Lifecycle::SaveStep;

TEST(Lifecycle, StartUpPrintsBannerThenLoadsSettings) {
    TestBot t;
    t.writeFile("settings.ini", "[Options]\r\nStartStatus=2\r\n");
    t->lifecycle().startUp();
    const QStringList lines = t.chatLines();
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[0].contains(" (Beta Version) // v" + Lifecycle::versionText() +
                                  " //  (Quillon Edition)"));
    EXPECT_TRUE(lines[1].startsWith("[10:30:15]E-mail: "));
    EXPECT_TRUE(lines.last().endsWith("Bot settings loaded!"));
    EXPECT_EQ(t->lifecycle().startMode(), 2);
}

TEST(Lifecycle, LoadSequenceRunsStepsInOrderOnce) {
    TestBot t;
    QStringList ran;
    // Registered out of order on purpose: the steps' own order counts.
    t->lifecycle().setLoader(Step::Shamans, [&] { ran << "shamans"; });
    t->lifecycle().setLoader(Step::Profile, [&] { ran << "profile"; });
    t->lifecycle().setLoader(Step::Users, [&] { throw std::runtime_error("bad users file"); });
    t->lifecycle().setLoader(Step::Scripts, [&] { ran << "scripts"; });
    t->lifecycle().setAutoConnect([&] { ran << "connect"; });
    t->lifecycle().setGetNews([&] { ran << "news"; });
    t->lifecycle().runLoadSequence();
    t->lifecycle().runLoadSequence();
    EXPECT_EQ(ran, (QStringList{"profile", "scripts", "shamans", "connect", "news"}));
    EXPECT_TRUE(t->lifecycle().startupDone());
    EXPECT_EQ(t->errors().errorCount(), 0); // failures on this path are skipped silently
}

TEST(Lifecycle, ReloadAllReportsFailuresAndGoesOn) {
    TestBot t;
    QStringList ran;
    t->lifecycle().setUnloadScripts([&] { ran << "unload"; });
    t->lifecycle().setClearShamans([&] { ran << "clear"; });
    t->lifecycle().setLoader(Step::Profile, [&] { ran << "profile"; });
    t->lifecycle().setLoader(Step::Safelist, [&] { throw std::runtime_error("safelist broke"); });
    t->lifecycle().setLoader(Step::Banlist, [&] { ran << "banlist"; });
    t->lifecycle().ReloadAll();
    EXPECT_EQ(ran, (QStringList{"unload", "clear", "profile", "banlist"}));
    EXPECT_EQ(t->errors().errorCount(), 1);
    EXPECT_TRUE(t->chatView().plainText().contains("safelist broke"));
}

TEST(Lifecycle, SaveAllSavesSettingsFirstThenTheDataFiles) {
    TestBot t;
    QStringList ran;
    t->lifecycle().setSaver(Save::LastSeen, [&] { ran << "lastseen"; });
    t->lifecycle().setSaver(Save::Users, [&] { ran << "users"; });
    t->lifecycle().setSaver(Save::Banlist, [&] { ran << "banlist"; });
    t->lifecycle().setSaver(Save::Safelist, [&] { ran << "safelist"; });
    t->lifecycle().setSaver(Save::Profile, [&] {
        EXPECT_TRUE(QFile::exists(t.path("settings.ini")));
        ran << "profile";
    });
    t->lifecycle().SaveAll();
    EXPECT_EQ(ran, (QStringList{"profile", "users", "banlist", "safelist", "lastseen"}));
}

TEST(Lifecycle, CloseSequenceLogsSavesAndEnds) {
    TestBot t;
    t->settings().Logging = true;
    QStringList ran;
    bool closingSignalled = false;
    QObject::connect(&t.bot(), &Bot::closing, [&] { closingSignalled = true; });
    t->lifecycle().setUnloadScripts([&] { ran << "unload"; });
    t->lifecycle().setSaver(Save::Users, [&] { ran << "users"; });
    t->AddChat("last line", Color::White);
    t->lifecycle().closeSequence();
    EXPECT_EQ(ran, (QStringList{"unload", "users"}));
    EXPECT_TRUE(closingSignalled);
    EXPECT_EQ(t.endRequests(), std::vector<int>{0});
    EXPECT_TRUE(QFile::exists(t.path("settings.ini")));
    EXPECT_TRUE(t.readFile("logs/12-14-26.log")
                    .startsWith("last line\r\n\r\n---[10:30:15] Tarrow exiting...\r\n"));
}

TEST(Lifecycle, QuitClosesTheConnectionAndSavesBeforeClosing) {
    TestBot t;
    QStringList ran;
    t->lifecycle().setCloseConnection([&] { ran << "close socket"; });
    t->lifecycle().setUnloadScripts([&] { ran << "unload"; });
    t->lifecycle().Quit();
    EXPECT_EQ(ran, (QStringList{"close socket", "unload", "unload"}));
    EXPECT_EQ(t.chatLines().filter("Bot settings saved!").size(), 2);
    EXPECT_EQ(t.endRequests(), std::vector<int>{0});
}

} // namespace
