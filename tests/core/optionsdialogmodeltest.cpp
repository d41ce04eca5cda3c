#include "core/optionsdialogmodel.h"

#include "access/ranktable.h"
#include "core/inifile.h"
#include "support/fakeports.h"
#include "support/testbot.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

struct OptionsFixture {
    TestBot t;
    OptionsDialogModel model{t.bot()};

    OptionsFixture() { model.open(); }
    QString stored(const char* section, const char* key) const {
        return readIni(t.path("settings.ini"), section, key);
    }
    // A bot started afresh on the same folder, with the dialog opened on what it loaded.
    struct Reloaded {
        std::unique_ptr<TestBot> t;
        std::unique_ptr<OptionsDialogModel> model;
    };
    Reloaded reload() const {
        Reloaded r;
        r.t = std::make_unique<TestBot>(t.dir());
        (*r.t)->settingsFile().LoadSettings();
        r.model = std::make_unique<OptionsDialogModel>(r.t->bot());
        r.model->open();
        return r;
    }
};

// Every check box, and the key of settings.ini it holds.
struct CheckCase {
    const char* id;
    const char* section;
    const char* key;
};
const CheckCase kChecks[] = {
    {"SpamBan", "Ops", "SpamBan"},
    {"FastTalkBan", "Ops", "FastTalkBan"},
    {"RejoinBan", "Ops", "RejoinBan"},
    {"MassLoadBan", "Ops", "MassLoadBan"},
    {"IPBan", "Ops", "IPBan"},
    {"IgnoreGuests", "Ops", "IgnoreGuests"},
    {"BotBan", "Ops", "BotBan"},
    {"SmartBan", "Ops", "SmartBan"},
    {"KoY", "Ops", "KoY"},
    {"RemoveIdles", "Ops", "RemoveIdles"},
    {"BanIdles", "Ops", "BanIdles"},
    {"QuietTime", "Ops", "QuietTime"},
    {"Clientban", "Ops", "Clientban"},
    {"SC", "Ops", "SC"},
    {"BW", "Ops", "BW"},
    {"D2", "Ops", "D2"},
    {"LoD", "Ops", "LoD"},
    {"WC3", "Ops", "WC3"},
    {"TFT", "Ops", "TFT"},
    {"WC2", "Ops", "WC2"},
    {"Peonban", "Ops", "Peonban"},
    {"GreetOn", "GreetIdle", "GreetOn"},
    {"IdleOn", "GreetIdle", "IdleOn?"},
    {"DisClan", "Clan", "DisClan"},
    {"AutoClanRank", "Clan", "AutoClanRank"},
    {"RotateShaman", "Clan", "RotateShaman"},
    {"ClanRankChange", "Clan", "ClanRankChange"},
    {"Autosave", "LastSeen", "Autosave"},
    {"AutoRejoin", "Options", "AutoRejoin"},
    {"WhisperUnbanned", "Options", "WhisperUnbanned"},
    {"GetNews", "Options", "GetNews"},
    {"RanksFile", "Options", "RanksFile"},
    {"JoinLeaveMsg", "Options", "JoinLeaveMsg"},
    {"UseMilli", "Options", "UseMilli"},
    {"ShowFriendMsgs", "Options", "ShowFriendMsgs"},
    {"CopyFriendLocation", "Options", "CopyFriendLocation"},
    {"LogCommands", "Options", "LogCommands"},
    {"UseProxy", "Options", "UseProxy"},
};

TEST(OptionsDialogModel, EveryCheckBoxRoundTripsItsKey) {
    int checkControls = 0;
    for (const auto& c : OptionsDialogModel::controls())
        checkControls += c.kind == OptionsDialogModel::Kind::Check;
    ASSERT_EQ(checkControls, int(std::size(kChecks))) << "a check box without its case below";

    // Each box flipped on its own, so that two boxes wired to one key cannot hide.
    for (const CheckCase& c : kChecks) {
        SCOPED_TRACE(c.id);
        OptionsFixture f;
        const bool before = f.model.check(c.id);
        f.model.setCheck(c.id, !before);
        ASSERT_EQ(f.model.save(), "");
        EXPECT_EQ(f.stored(c.section, c.key), before ? "False" : "True");
        auto again = f.reload();
        EXPECT_EQ(again.model->check(c.id), !before);
        // Nothing else moved.
        for (const CheckCase& other : kChecks) {
            if (&other != &c) {
                EXPECT_EQ(again.model->check(other.id), f.model.check(other.id)) << other.id;
            }
        }
    }
}

// Every option group: each option, and the keys it stores.
struct ChoiceCase {
    const char* id;
    int option;
    std::vector<std::array<const char*, 3>> stored; // section, key, value
};
const ChoiceCase kChoices[] = {
    {"RepeatBan", 0, {{"Ops", "RepeatBan", "0"}}},
    {"RepeatBan", 2, {{"Ops", "RepeatBan", "2"}}},
    {"KoYMode", 0, {{"Ops", "KoYK", "True"}, {"Ops", "KoYB", "False"}, {"Ops", "KoYTB", "False"}}},
    {"KoYMode", 1, {{"Ops", "KoYK", "False"}, {"Ops", "KoYB", "True"}, {"Ops", "KoYTB", "False"}}},
    {"QTPun", 1, {{"Ops", "QTPun", "2"}}},
    {"QTPun", 2, {{"Ops", "QTPun", "3"}}},
    {"PeonbanMode", 0, {{"Ops", "PeonbanBan", "True"}, {"Ops", "PeonbanTB", "False"}}},
    {"Enabled", 1, {{"LastSeen", "Enabled", "False"}}},
    {"Player", 1, {{"Options", "Player", "Winamp"}}},
    {"CommandMode", 0, {{"Options", "CommandMode", "0"}}},
    {"CommandMode", 1, {{"Options", "CommandMode", "1"}}},
    {"FilterColor", 1, {{"Options", "FilterColor", "1"}}},
    {"FilterColor", 2, {{"Options", "FilterColor", "2"}}},
    {"ChatWindow", 1, {{"Options", "ChatWindow", "False"}}},
};

TEST(OptionsDialogModel, EveryOptionGroupRoundTripsItsKeys) {
    for (const ChoiceCase& c : kChoices) {
        SCOPED_TRACE(std::string(c.id) + " option " + std::to_string(c.option));
        OptionsFixture f;
        ASSERT_NE(f.model.choice(c.id), c.option) << "the case must change the group";
        f.model.setChoice(c.id, c.option);
        ASSERT_EQ(f.model.save(), "");
        for (const auto& [section, key, value] : c.stored)
            EXPECT_EQ(f.stored(section, key), value) << key;
        EXPECT_EQ(f.reload().model->choice(c.id), c.option);
    }
}

TEST(OptionsDialogModel, EveryOptionOfEveryGroupComesBackAfterARestart) {
    for (const auto& c : OptionsDialogModel::controls()) {
        if (c.kind != OptionsDialogModel::Kind::Choice) continue;
        const int count = int(OptionsDialogModel::options(c).size());
        for (int option = 0; option < count; ++option) {
            SCOPED_TRACE(std::string(c.id) + " option " + std::to_string(option));
            OptionsFixture f;
            if (f.model.choice(c.id) == option) { // start from another option
                f.model.setChoice(c.id, (option + 1) % count);
                ASSERT_EQ(f.model.save(), "");
                f.model.open();
            }
            f.model.setChoice(c.id, option);
            ASSERT_EQ(f.model.save(), "");
            EXPECT_EQ(f.reload().model->choice(c.id), option);
        }
    }
}

TEST(OptionsDialogModel, OptionGroupsSelectTheOptionOfTheSettings) {
    OptionsFixture f;
    f.t.writeFile("settings.ini", "[Ops]\r\nKoYK=False\r\nKoYB=True\r\nQTPun=3\r\nPeonbanBan=True\r\n"
                                  "[Options]\r\nPlayer=Winamp\r\nFilterColor=2\r\n");
    f.t->settingsFile().LoadSettings();
    f.model.open();
    EXPECT_EQ(f.model.choice("KoYMode"), 1);
    EXPECT_EQ(f.model.choice("QTPun"), 2);
    EXPECT_EQ(f.model.choice("PeonbanMode"), 0);
    EXPECT_EQ(f.model.choice("Player"), 1);
    EXPECT_EQ(f.model.choice("FilterColor"), 2);
    EXPECT_EQ(f.model.choice("RepeatBan"), 1); // the default
    // No punishment chosen for yells: "Timeban" shows.
    f.t->settings().KoYB = false;
    f.model.open();
    EXPECT_EQ(f.model.choice("KoYMode"), 2);
}

// Number boxes: what is shown, and what a typed text stores.
struct NumberCase {
    const char* id;
    const char* typed;
    const char* section;
    const char* key;
    const char* stored;
    const char* shownAfter;
};
const NumberCase kNumbers[] = {
    {"IdleSeconds", "90.5", "Ops", "IdleSeconds", "90.5", "90.5"},
    {"LoadLower", "3", "Ops", "LoadLower", "3", "3"},
    {"LoadUpper", "2.5", "Ops", "LoadUpper", "2", "2"},  // halves to the even neighbour
    {"LoadUpper", "3.5", "Ops", "LoadUpper", "4", "4"},
    {"LoadUpper", "255", "Ops", "LoadUpper", "255", "255"},
    {"LevelBan", "12pt", "Clan", "LevelBan", "12", "12"}, // the number the text begins with
    {"LevelKick", "-3", "Clan", "LevelKick", "-3", "-3"},
    {"PBExempted", "", "Ops", "PBExempted", "0", "0"}, // empty reads 0, not 100
    {"PBExempted", "70", "Ops", "PBExempted", "70", "70"},
    {"PBExempted", "100", "Ops", "PBExempted", "100", ""},
    {"PBTBLength", "abc", "Ops", "PBTBLength", "0", "0"},
    {"IdleTime", "2.5", "GreetIdle", "IdleTime", "150000", "2.5"},
    {"IdleTime", "0.0001", "GreetIdle", "IdleTime", "6", "0.0001"},
    {"ReqAccess", "20.9", "LastSeen", "ReqAccess", "20", "20"}, // cut, not rounded
    {"MaxUsers", "40", "LastSeen", "MaxUsers", "40", "40"},
    {"FloodFilterDelay", "0", "Options", "FloodFilterDelay", "0", "0"},
    {"FloodFilterDelay", "2147483647", "Options", "FloodFilterDelay", "2147483647", "2147483647"},
    {"ProxyPort", "1080", "Options", "ProxyPort", "1080", "1080"},
    {"ProxyPort", "", "Options", "ProxyPort", "0", ""}, // empty keeps 0
};

TEST(OptionsDialogModel, NumberBoxesReadTheirNumberRoundedToTheSetting) {
    for (const NumberCase& c : kNumbers) {
        SCOPED_TRACE(std::string(c.id) + " \"" + c.typed + '"');
        OptionsFixture f;
        f.model.setText(c.id, c.typed);
        ASSERT_EQ(f.model.save(), "");
        EXPECT_EQ(f.stored(c.section, c.key), c.stored);
        EXPECT_EQ(f.reload().model->text(c.id), c.shownAfter);
    }
}

TEST(OptionsDialogModel, NumbersShownAsTheDialogShowsThem) {
    OptionsFixture f;
    // Defaults: 100 exempted and port 0 show empty boxes; an idle time of 60000 is 1 minute.
    EXPECT_EQ(f.model.text("PBExempted"), "");
    EXPECT_EQ(f.model.text("ProxyPort"), "");
    EXPECT_EQ(f.model.text("IdleTime"), "1");
    EXPECT_EQ(f.model.text("FloodFilterDelay"), "200");
    EXPECT_EQ(f.model.text("Proxy"), "");
    f.t->settings().ProxyPort = 6112;
    f.model.open();
    EXPECT_EQ(f.model.text("ProxyPort"), "6112");
    // An emptied port box keeps the port.
    f.model.setText("ProxyPort", " ");
    ASSERT_EQ(f.model.save(), "");
    EXPECT_EQ(f.t->settings().ProxyPort, 6112);
}

TEST(OptionsDialogModel, NumbersTheSettingCannotHoldAreRefusedAndNothingChanges) {
    struct Refused {
        const char* id;
        const char* typed;
        const char* says;
    };
    const Refused cases[] = {
        {"LoadUpper", "300", "\"Enable:\" (Load Mode) takes a whole number from 0 to 255"},
        {"LoadLower", "-1", "\"Disable:\" (Load Mode) takes a whole number from 0 to 255"},
        {"LoadUpper", "255.5", "from 0 to 255"}, // rounds to 256
        {"LevelBan", "40000", "\"Ban:\" (Level Ban) takes a whole number from -32768 to 32767"},
        {"MaxUsers", "32768", "\"Max Users:\""},
        {"ReqAccess", "-32769", "\"Required access:\""},
        {"PBTBLength", "3000000000", "from -2147483648 to 2147483647"},
        {"ProxyPort", "1e10", "\"Port:\" (Proxy Information)"},
        {"IdleTime", "40000", "\"Idle Time (Mins):\" (Greet/Idle) takes a number of minutes"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " \"" + c.typed + '"');
        OptionsFixture f;
        f.t.writeFile("settings.ini", "[Ops]\r\nSpamBan=True\r\n");
        f.model.setCheck("SpamBan", false); // a change that must not happen either
        f.model.setText(c.id, c.typed);
        const QString refusal = f.model.save();
        EXPECT_TRUE(refusal.contains(c.says)) << refusal.toStdString();
        EXPECT_TRUE(refusal.endsWith("Nothing was saved.")) << refusal.toStdString();
        EXPECT_EQ(f.t.readFile("settings.ini"), "[Ops]\r\nSpamBan=True\r\n");
        EXPECT_TRUE(f.t->settings().SpamBan);
        EXPECT_FALSE(f.t.chatLines().join('\n').contains("Bot settings saved!"));
    }
}

TEST(OptionsDialogModel, TextBoxesRoundTrip) {
    struct TextCase {
        const char* id;
        const char* section;
        const char* key;
    };
    const TextCase cases[] = {
        {"LevelMessage", "Clan", "LevelMessage"}, {"GreetMsg", "GreetIdle", "GreetMsg"},
        {"IdleMsg", "GreetIdle", "IdleMsg"},      {"AutoSafeTag", "Clan", "AutoSafeTag"},
        {"BackupChannel", "Options", "BackupChannel"}, {"Proxy", "Options", "Proxy"},
    };
    OptionsFixture f;
    for (const TextCase& c : cases)
        f.model.setText(c.id, QString("text of ") + c.id + " ^B");
    ASSERT_EQ(f.model.save(), "");
    auto again = f.reload();
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(f.stored(c.section, c.key), QString("text of ") + c.id + " ^B");
        EXPECT_EQ(again.model->text(c.id), QString("text of ") + c.id + " ^B");
    }
}

TEST(OptionsDialogModel, OpenAndSaveWithoutChangesKeepsTheFileButTheExemptedLevel) {
    OptionsFixture f;
    // Values that no option stands for stay as they are.
    f.t.writeFile("settings.ini", "[Ops]\r\nRepeatBan=2\r\nKoY=True\r\nQTPun=5\r\nPBExempted=100\r\n"
                                  "IdleSeconds=12.25\r\nLoadUpper=9\r\n"
                                  "[GreetIdle]\r\nIdleTime=90000\r\nGreetMsg=Hi ^U\r\n"
                                  "[Options]\r\nPlayer=Winamp\r\nProxyPort=1080\r\nCommandMode=7\r\n"
                                  "[Clan]\r\nLevelMessage=too low\r\n");
    f.t->settingsFile().LoadSettings();
    ASSERT_TRUE(f.t->settingsFile().SaveSettings());
    const auto withoutPassword = [](QByteArray text) {
        QList<QByteArray> lines = text.split('\n');
        lines.removeIf([](const QByteArray& l) { return l.startsWith("Password="); });
        return lines.join('\n');
    };
    const QByteArray before = withoutPassword(f.t.readFile("settings.ini"));
    f.model.open();
    ASSERT_EQ(f.model.save(), "");
    QByteArray expected = before;
    expected.replace("PBExempted=100", "PBExempted=0");
    EXPECT_EQ(withoutPassword(f.t.readFile("settings.ini")), expected);
    EXPECT_EQ(f.t->settings().Player, "Winamp");
    EXPECT_EQ(f.t->settings().CommandMode, 7);
    EXPECT_EQ(f.t->settings().QTPun, 5);
    EXPECT_FALSE(f.t->settings().KoYTB);
}

TEST(OptionsDialogModel, WithoutSaveNothingChanges) {
    OptionsFixture f;
    const BotSettings before = f.t->settings();
    f.model.setCheck("SpamBan", false);
    f.model.setChoice("ChatWindow", 1);
    f.model.setText("GreetMsg", "changed");
    f.model.setText("LoadUpper", "9");
    f.model.open(); // the next opening starts from the settings again
    EXPECT_TRUE(f.model.check("SpamBan"));
    EXPECT_EQ(f.model.choice("ChatWindow"), 0);
    EXPECT_EQ(f.model.text("GreetMsg"), "");
    EXPECT_EQ(f.t->settings().SpamBan, before.SpamBan);
    EXPECT_EQ(f.t->settings().GreetMsg, before.GreetMsg);
    EXPECT_FALSE(QFile::exists(f.t.path("settings.ini")));
}

TEST(OptionsDialogModel, SaveAppliesTheChatWindowModeAndTheRankTable) {
    OptionsFixture f;
    f.t.writeFile("ranks.txt", "{Peon|20||False|\r\n{Grunt|40||False|\r\n");
    const QString noRanks = f.t->ranks().ListRanks();
    QSignalSpy modes(&f.t.bot(), &Bot::chatWindowModeApplied);

    ASSERT_EQ(f.model.save(), ""); // nothing changed: nothing applied
    EXPECT_EQ(modes.count(), 0);
    EXPECT_FALSE(f.t.chatLines().join('\n').contains("Ranks file loaded"));
    EXPECT_TRUE(f.t.chatLines().last().endsWith("Bot settings saved!"));

    f.model.setCheck("RanksFile", true);
    ASSERT_EQ(f.model.save(), "");
    EXPECT_TRUE(f.t.chatLines().last().endsWith("Ranks file loaded (2 ranks)"))
        << f.t.chatLines().join('\n').toStdString();
    EXPECT_TRUE(f.t->ranks().ListRanks().contains("Grunt"));
    EXPECT_EQ(modes.count(), 0);

    f.model.open();
    f.model.setChoice("ChatWindow", 1);
    ASSERT_EQ(f.model.save(), "");
    ASSERT_EQ(modes.count(), 1);
    EXPECT_EQ(modes[0][0].toBool(), false);

    f.model.open();
    f.model.setCheck("RanksFile", false);
    ASSERT_EQ(f.model.save(), "");
    EXPECT_EQ(f.t->ranks().ListRanks(), noRanks);
    EXPECT_EQ(modes.count(), 1);
}

TEST(OptionsDialogModel, OpenAccessIniHandsTheFileToTheShell) {
    OptionsFixture f;
    RecordingShell shell;
    f.model.openAccessIni(shell);
    ASSERT_EQ(shell.opened.size(), 1u);
    EXPECT_EQ(shell.opened[0], QUrl::fromLocalFile(f.t.path("Access.ini")));
}

TEST(OptionsDialogModel, PagesAndTheirFrames) {
    EXPECT_EQ(OptionsDialogModel::pages(), (QStringList{"Ops", "General", "Advanced"}));
    QStringList frames;
    for (const auto& g : OptionsDialogModel::groups())
        frames << QString(g.page) + '/' + g.title;
    EXPECT_EQ(frames, (QStringList{"Ops/Ops Settings", "Ops/Repeat Ban", "Ops/Remove on Yell",
                                   "Ops/Idle Removal", "Ops/Quiet Time", "Ops/Load Mode",
                                   "Ops/Level Ban", "Ops/Clientban", "Ops/Peonban",
                                   "General/Greet/Idle", "General/Clan Settings",
                                   "General/Last Seen List", "General/Default Player",
                                   "General/Bot Commands Mode", "General/Misc",
                                   "Advanced/Color Filtering", "Advanced/Bot Window",
                                   "Advanced/Proxy Information"}));
    // Every control sits in a frame of its own page (the placeholder help under them).
    for (const auto& c : OptionsDialogModel::controls()) {
        if (QString(c.group).isEmpty()) continue;
        EXPECT_TRUE(frames.contains(QString(c.page) + '/' + c.group)) << c.id;
    }
    const auto* spam = OptionsDialogModel::control("SpamBan");
    ASSERT_NE(spam, nullptr);
    EXPECT_STREQ(spam->tip, "Ban if users talks 3 times in less than a second");
    EXPECT_STREQ(OptionsDialogModel::control("FloodFilterDelay")->tip,
                 "Milliseconds to filter messages from users that join channel (set to 0 to disable)");
}

} // namespace
