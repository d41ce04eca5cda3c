#include "support/wiredbot.h"

#include "access/ranktable.h"

#include <gtest/gtest.h>

namespace {

TEST(AccessLifecycle, LoadSequenceReadsEveryList) {
    WiredBot w;
    w.t.writeFile("users.txt", "\"Bob\",60,\"\",\"\"\r\n");
    w.t.writeFile("safelist.txt", "friend\r\n");
    w.t.writeFile("banlist.txt", "enemy bad\r\n");
    w.t.writeFile("tagbans.txt", "*bot\r\n");
    w->lifecycle().runLoadSequence();
    EXPECT_EQ(w->users().GetAccess("bob"), 60);
    EXPECT_TRUE(w->safelist().IsSafelisted("friend"));
    EXPECT_TRUE(w->banlist().IsBanlisted("enemy"));
    EXPECT_EQ(w->tagBans().tagCount(), 1);
    const QString chat = w->chatView().plainText();
    EXPECT_LT(chat.indexOf("Users file loaded"), chat.indexOf("SafeList file loaded"));
    EXPECT_LT(chat.indexOf("SafeList file loaded"), chat.indexOf("Shitlist file loaded"));
}

TEST(AccessLifecycle, SaveAllAndQuietAutosave) {
    WiredBot w;
    w->users().SetUser("Bob", 60, "", "");
    w->safelist().AddToSafelist("Friend");
    w->banlist().AddToBanlist("Enemy", "bad");
    w->tagBans().AddTagBan("*Bot");
    w->lifecycle().SaveAll();
    EXPECT_EQ(w.t.readFile("users.txt"), "\"Bob\",60,\"\",\"\"\r\n");
    EXPECT_EQ(w.t.readFile("safelist.txt"), "friend\r\n");
    EXPECT_EQ(w.t.readFile("banlist.txt"), "enemy bad\r\n");
    EXPECT_EQ(w.t.readFile("tagbans.txt"), "*bot\r\n");
    const QString chat = w->chatView().plainText();
    for (const char* notice : {"Users file saved (1 users)", "ShitList file saved (1 users)",
                               "TagBan file saved (1 tags)", "SafeList file saved(1 users)"})
        EXPECT_TRUE(chat.contains(notice)) << notice;

    w->chatView().clear();
    w->users().SetUser("Ann", 10, "", "");
    w->lifecycle().setQuietSave(true);
    w->lifecycle().runSaver(Lifecycle::SaveStep::Users);
    w->lifecycle().runSaver(Lifecycle::SaveStep::Banlist);
    w->lifecycle().runSaver(Lifecycle::SaveStep::Safelist);
    w->lifecycle().setQuietSave(false);
    EXPECT_TRUE(w.t.readFile("users.txt").contains("Ann"));
    EXPECT_FALSE(w->chatView().plainText().contains("saved"));
}

TEST(AccessLifecycle, RanksFollowTheSettingsLoad) {
    WiredBot w;
    w.t.writeFile("ranks.txt", "{Top|100|T|True|Hi}\r\n");
    w.t.writeFile("settings.ini", "[Options]\r\nRanksFile=True\r\n");
    w->settingsFile().LoadSettings();
    EXPECT_EQ(w->ranks().rankCount(), 1);
    w.t.writeFile("settings.ini", "[Options]\r\nRanksFile=False\r\n");
    w->settingsFile().LoadSettings();
    EXPECT_EQ(w->ranks().rankCount(), 0);
}

TEST(AccessLifecycle, ReloadAllReadsTheFilesAgain) {
    WiredBot w;
    w.t.writeFile("users.txt", "\"Bob\",60,\"\",\"\"\r\n");
    w->lifecycle().runLoadSequence();
    w.t.writeFile("users.txt", "\"Bob\",70,\"\",\"\"\r\n");
    w->lifecycle().ReloadAll();
    EXPECT_EQ(w->users().GetAccess("bob"), 70);
}

} // namespace
