#include "core/profiledialogmodel.h"
#include "support/testbot.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

const QByteArray kFullProfile = "[Config]\r\nusername=Bob\r\npassword=Secret1\r\ncdkey=1234567890123\r\n"
                                "product=RATS\r\nserver=localhost\r\nhome= Op Home \r\ntrigger=!\r\n"
                                "verbyte=211\r\nHideKey=7\r\nautoconnect=True\r\nLogging=True\r\n";

TEST(Profiles, LoadsAndReports) {
    TestBot t;
    t.writeFile("profiles/Main.ini", kFullProfile);
    t->profiles().LoadProfile("Main.ini");
    const ConnectionProfile& p = t->profile();
    EXPECT_EQ(p.username, "Bob");
    EXPECT_EQ(p.password, "Secret1");
    EXPECT_EQ(p.product, "RATS");
    EXPECT_EQ(p.home, "Op Home");
    EXPECT_EQ(p.trigger, "!");
    EXPECT_EQ(p.verbyte, 211);
    EXPECT_EQ(p.HideKey, u'7');
    EXPECT_TRUE(p.autoconnect);
    EXPECT_TRUE(p.usebnls);
    EXPECT_TRUE(t->loggingEnabled());
    EXPECT_EQ(t.chatLines(), (QStringList{"[10:30:15]To hide the bot or to show it again press Ctrl + Shift + 7.",
                                          "[10:30:15]Config file loaded (profiles/Main.ini)"}));
}

TEST(Profiles, IncompleteProfilesSayWhatIsMissingAndDoNotConnect) {
    const struct {
        const char* name;
        QByteArray file;
        QStringList problems;
    } cases[] = {
        {"no product", "[Config]\r\nusername=a\r\npassword=b\r\ncdkey=c\r\nserver=s\r\nautoconnect=True\r\n",
         {"No product in config file!", "Invalid product in config file ()!"}},
        {"unknown product", "[Config]\r\nusername=a\r\npassword=b\r\ncdkey=c\r\nserver=s\r\nproduct=XXXXYY\r\nautoconnect=True\r\n",
         {"Invalid product in config file (XXXXYY)!"}},
        {"empty", "[Config]\r\nautoconnect=True\r\n",
         {"No CD-key in config file!", "No username in config file!", "No password in config file!",
          "No product in config file!", "No server in config file!", "Invalid product in config file ()!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestBot t;
        t.writeFile("profiles/p.ini", c.file);
        t->profiles().LoadProfile("p.ini");
        QStringList lines = t.chatLines();
        lines = lines.mid(1, lines.size() - 2); // between the hide-key and loaded lines
        for (QString& line : lines)
            line.remove(0, 10);
        EXPECT_EQ(lines, c.problems);
        EXPECT_FALSE(t->profile().autoconnect);
    }
}

TEST(Profiles, MissingFileAndMissingValues) {
    TestBot t;
    t->profile().autoconnect = true;
    t->profile().verbyte = 77;
    t->profiles().LoadProfile("Gone.ini");
    EXPECT_EQ(t.chatLines().last(), "[10:30:15]<!!Config File Not Found('profiles/Gone.ini')!!>");
    EXPECT_FALSE(t->profile().autoconnect);

    t.writeFile("profiles/p.ini", "[Config]\r\ntrigger=\r\nverbyte=abc\r\n");
    t->profiles().LoadProfile("p.ini");
    EXPECT_EQ(t->profile().trigger, ".");
    EXPECT_EQ(t->profile().verbyte, 77); // does not convert: the previous value stays
    EXPECT_EQ(t->profile().HideKey, u'0');

    t->settings().Profile.clear();
    t->profiles().reloadConfig();
    EXPECT_EQ(t.chatLines().last(), "[10:30:15]Error: No profile file specified! (Settings > Profiles)");
}

TEST(Profiles, SecretsAreNeverStoredInTheClear) {
    TestBot t;
    t.writeFile("profiles/Main.ini", kFullProfile);
    t->profiles().LoadProfile("Main.ini"); // plain values from a hand-written file are accepted
    t->profiles().saveActive();
    const QByteArray saved = t.readFile("profiles/Main.ini");
    EXPECT_FALSE(saved.contains("Secret1"));
    EXPECT_FALSE(saved.contains("1234567890123"));
    EXPECT_TRUE(saved.contains("password=enc:v1:"));
    EXPECT_EQ(QFile(t.path("profiles/Main.ini")).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    EXPECT_FALSE(t->chatView().plainText().contains("Secret1"));

    TestBot again(t.dir());
    again->profiles().LoadProfile("main.INI");
    EXPECT_EQ(again->profile().password, "Secret1");
    EXPECT_EQ(again->profile().cdkey, "1234567890123");
}

// After renaming the active profile, Save All writes it under the new name only, and the
// next start loads it from there.
TEST(ProfileDialog, RenamingTheActiveProfileSavesUnderTheNewNameOnly) {
    TestBot t;
    t.writeFile("profiles/Main.ini", kFullProfile);
    t->settings().Profile = "Main.ini";
    t->profiles().reloadConfig();
    ProfileDialogModel dialog(t.bot(), t->profiles());
    dialog.open();
    dialog.nameBox() = "Renamed";
    dialog.rename();
    t->lifecycle().SaveAll();
    EXPECT_FALSE(QFile::exists(t.path("profiles/Main.ini")));
    EXPECT_TRUE(QFile::exists(t.path("profiles/Renamed.ini")));
    EXPECT_EQ(t->ReadIni("Options", "Profile", "settings.ini"), "Renamed.ini");

    TestBot again(t.dir());
    again->settings().Profile = again->ReadIni("Options", "Profile", "settings.ini");
    again->profiles().reloadConfig();
    EXPECT_EQ(again->profiles().activeName(), "Renamed.ini");
    EXPECT_EQ(again->profile().password, "Secret1");
}

TEST(ProfileDialog, AddRenameRemoveAndSwitch) {
    TestBot t;
    ProfileDialogModel dialog(t.bot(), t->profiles());
    dialog.open();
    EXPECT_EQ(dialog.entries(), QStringList{"Tarrow.ini"});

    dialog.fields().username = "Bob";
    dialog.addNew();
    dialog.nameBox().clear();
    dialog.addNew();
    EXPECT_EQ(dialog.entries(), (QStringList{"Tarrow.ini", "New Profile.ini", "New Profile~.ini"}));
    EXPECT_EQ(dialog.curProfile(), "New Profile~.ini");
    EXPECT_EQ(t->ReadIni("Config", "username", "profiles/New Profile~.ini"), "Bob");

    // Renaming onto another entry's name in other letter case appends "~".
    dialog.nameBox() = "TARROW";
    dialog.rename();
    EXPECT_EQ(dialog.entries()[2], "TARROW~.ini");
    EXPECT_TRUE(QFile::exists(t.path("profiles/TARROW~.ini")));
    EXPECT_EQ(t.chatLines().last(), "[10:30:15],; Profile Renamed to 'TARROW~.ini;");

    // Separators cannot move a profile out of its folder.
    dialog.nameBox() = "../escape";
    dialog.rename();
    EXPECT_TRUE(QFile::exists(t.path("profiles/.._escape.ini")));

    dialog.remove([](const QString&, const QString&) { return false; });
    EXPECT_EQ(dialog.entries().size(), 3);
    QString asked;
    dialog.remove([&](const QString& question, const QString& title) {
        asked = question + " | " + title;
        return true;
    });
    EXPECT_EQ(asked, "Are you sure you want to delete .._escape.ini? | Tarrow Profile Manager");
    EXPECT_EQ(dialog.entries(), (QStringList{"Tarrow.ini", "New Profile.ini"}));
    EXPECT_EQ(dialog.curProfile(), "Tarrow.ini");
    EXPECT_EQ(t->profile().username, "Bob"); // the first entry became the active profile

    // Selecting the entry that is already current neither saves nor loads.
    const qsizetype before = t.chatLines().size();
    dialog.select(0);
    EXPECT_EQ(t.chatLines().size(), before);

    dialog.select(1);
    EXPECT_EQ(dialog.curProfile(), "New Profile.ini");
    dialog.fields().home = "Clan Home";
    dialog.save();
    EXPECT_EQ(t->settings().Profile, "New Profile.ini");
    EXPECT_EQ(t->ReadIni("Options", "Profile", "settings.ini"), "New Profile.ini");
    EXPECT_EQ(t->profile().home, "Clan Home");
    EXPECT_EQ(t.chatLines().last(), "[10:30:15]Config file loaded (profiles/New Profile.ini)");
}

TEST(ProfileDialog, OpensOnTheActiveProfileOrLoadsTheFirst) {
    TestBot t;
    t.writeFile("profiles/a.ini", "[Config]\r\nusername=Ann\r\n");
    t.writeFile("profiles/b.ini", "[Config]\r\nusername=Ben\r\n");
    t->settings().Profile = "B.INI";
    t->profiles().LoadProfile("b.ini");
    ProfileDialogModel dialog(t.bot(), t->profiles());
    dialog.open();
    EXPECT_EQ(dialog.curProfile(), "b.ini");
    EXPECT_EQ(dialog.fields().username, "Ben");

    t->settings().Profile = "none.ini";
    dialog.open();
    EXPECT_EQ(dialog.curProfile(), "a.ini");
    EXPECT_EQ(t->profile().username, "Ann");
}

TEST(Profiles, SaveAllLeavesProfilesAloneWhenNoneIsActive) {
    TestBot t;
    t->lifecycle().SaveAll();
    EXPECT_FALSE(QDir(t.path("profiles")).exists());
}

} // namespace
