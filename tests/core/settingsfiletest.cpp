#include "support/testbot.h"

#include <QFile>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

QStringList keysInOrder(const QByteArray& file) {
    QStringList keys;
    for (const QByteArray& line : file.split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (text.startsWith('['))
            keys << text;
        else if (text.contains('='))
            keys << text.left(text.indexOf('='));
    }
    return keys;
}

TEST(SettingsFile, ConvertsValuesAndProtectsThePassword) {
    TestBot t;
    t->settings().Logging = true;
    t.writeFile("settings.ini", "[Ops]\r\nSpamBan=;False\r\nPassDelay=300\r\nPassword=hunter2\r\n"
                                "[Options]\r\nFontSize=4\r\nPlayer=itunes\r\nLogging=True\r\n");
    t->settingsFile().ResetSettings();
    t->settingsFile().LoadSettings();
    const BotSettings& s = t->settings();
    EXPECT_EQ(s.FontSize, 10);
    EXPECT_TRUE(s.SpamBan);
    EXPECT_EQ(s.Player, "Winamp");
    EXPECT_EQ(s.PassDelay, 15);
    EXPECT_EQ(s.Password, "hunter2");
    EXPECT_EQ(t->chatView().fontSize(), 10);

    ASSERT_TRUE(t->settingsFile().SaveSettings());
    const QByteArray saved = t.readFile("settings.ini");
    EXPECT_FALSE(saved.contains("hunter2"));
    EXPECT_TRUE(saved.contains("Password=enc:v1:"));
    EXPECT_EQ(QFile(t.path("settings.ini")).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);

    TestBot again(t.dir());
    again->settingsFile().LoadSettings();
    EXPECT_EQ(again->settings().Password, "hunter2");

    EXPECT_FALSE(t->chatView().plainText().contains("hunter2"));
    const QByteArray log = t.readFile("logs/12-14-26.log");
    EXPECT_TRUE(log.contains("Bot settings saved!"));
    EXPECT_FALSE(log.contains("hunter2"));
}

TEST(SettingsFile, NewFileHasSectionsAndKeysInSaveOrder) {
    TestBot t;
    t->settingsFile().ResetSettings();
    ASSERT_TRUE(t->settingsFile().SaveSettings());
    const QStringList keys = keysInOrder(t.readFile("settings.ini"));
    const QStringList expected = QString(
        "[Ops] RepeatBan SpamBan RejoinBan MassLoadBan IPBan FastTalkBan IgnoreGuests SmartBan BotBan "
        "PassDelay Password LoadUpper LoadLower Clientban WC3 TFT D2 LoD SC BW WC2 KoY KoYK KoYB KoYTB "
        "Peonban PeonbanBan PeonbanTB PBExempted PBTBLength QuietTime QTPun RemoveIdles BanIdles "
        "IdleSeconds [GreetIdle] IdleOn? IdleTime GreetOn IdleMsg GreetMsg [Options] FontSize Logging "
        "CommandMode ChatWindow JoinLeaveMsg WhisperCmds UseMilli RanksFile GetNews FilterColor "
        "ForwardWhisper FloodFilterDelay UseProxy Proxy ProxyPort WhisperUnbanned AutoRejoin "
        "BackupChannel Player LogCommands ShowFriendMsgs CopyFriendLocation [LastSeen] Enabled "
        "MaxUsers ReqAccess Autosave [Clan] AutoSafeTag LevelBan LevelKick LevelMessage DisClan "
        "AutoClanRank ClanRankChange RotateShaman").split(' ');
    EXPECT_EQ(keys, expected);
    EXPECT_TRUE(t.readFile("settings.ini").contains("[Options]\r\nFontSize=8\r\n"));
}

TEST(SettingsFile, LoadKeepsFieldsOfMissingKeysAndEmptiesMessages) {
    TestBot t;
    t->settings().RepeatBan = 2;
    t->settings().GreetMsg = "hello";
    t->settings().Proxy = "proxy.example";
    t.writeFile("settings.ini", "[GreetIdle]\r\nGreetMsg=\r\n[Options]\r\nFontSize=12pt\r\nProxy=\r\n");
    t->settingsFile().LoadSettings();
    EXPECT_EQ(t->settings().RepeatBan, 2);
    EXPECT_EQ(t->settings().GreetMsg, "");
    EXPECT_EQ(t->settings().Proxy, "proxy.example");
    EXPECT_EQ(t->settings().FontSize, 12);
}

TEST(SettingsFile, MissingFileIsReportedAndNothingIsCreated) {
    TestBot t;
    t->settings().SpamBan = false;
    t->settingsFile().LoadSettings();
    EXPECT_TRUE(t.chatLines().last().endsWith(" No settings file found!53: File not found"));
    EXPECT_FALSE(t->settings().SpamBan);
    EXPECT_FALSE(QFile::exists(t.path("Access.ini")));
    EXPECT_FALSE(QFile::exists(t.path("Shamans.txt")));
}

TEST(SettingsFile, CreatesAccessAndShamanFilesOnce) {
    TestBot t;
    t.writeFile("settings.ini", "[Ops]\r\n");
    t->settingsFile().LoadSettings();
    EXPECT_EQ(t.readFile("Access.ini"), "[Numeric]\r\n\r\n[Flags]\r\n");
    EXPECT_TRUE(t.readFile("Shamans.txt").startsWith("'Format: # username\r\n"));
    EXPECT_EQ(t.readFile("Shamans.txt").count("\r\n"), 4);
    EXPECT_TRUE(t->chatView().plainText().contains("The Access/Flags file was created!"));
    EXPECT_TRUE(t.chatLines().last().endsWith("Bot settings loaded!"));

    t.writeFile("Access.ini", "[Numeric]\r\nban=50\r\n");
    t->chatView().clear();
    t->settingsFile().LoadSettings();
    EXPECT_EQ(t.readFile("Access.ini"), "[Numeric]\r\nban=50\r\n");
    EXPECT_FALSE(t->chatView().plainText().contains("created"));
}

TEST(SettingsFile, ChatWindowOffIsAppliedAfterLoading) {
    TestBot t;
    t.writeFile("settings.ini", "[Options]\r\nChatWindow=False\r\n");
    std::vector<bool> applied;
    QObject::connect(&t.bot(), &Bot::chatWindowModeApplied, [&](bool shown) { applied.push_back(shown); });
    t->AddChat("before", Color::White);
    t->settingsFile().LoadSettings();
    EXPECT_EQ(applied, std::vector<bool>{false});
    EXPECT_TRUE(t->chatView().isEmpty());
}

TEST(SettingsFile, BadFilesNeverCrashAndLoseNothing) {
    TestBot t;
    // Binary noise around one good key.
    QByteArray noise(4096, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919) & 0xFF);
    t.writeFile("settings.ini", noise + "\r\n[Ops]\r\nRepeatBan=2\r\n" + noise);
    t->settingsFile().LoadSettings();
    EXPECT_EQ(t->settings().RepeatBan, 2);
    ASSERT_TRUE(t->settingsFile().SaveSettings());
    EXPECT_TRUE(t.readFile("settings.ini").startsWith(noise)); // other lines kept as they were
}

TEST(SettingsFile, HugeFileIsRefusedAndKept) {
    TestBot t;
    {
        QFile file(t.path("settings.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(IniDocument::kMaxFileSize + 10));
    }
    t->settings().RepeatBan = 2;
    t->settingsFile().LoadSettings();
    EXPECT_EQ(t->settings().RepeatBan, 2);
    EXPECT_TRUE(t.chatLines().last().contains("No settings file found!75"));
    EXPECT_FALSE(t->settingsFile().SaveSettings());
    EXPECT_TRUE(t.chatLines().last().contains("Bot settings could not be saved"));
    EXPECT_EQ(QFile(t.path("settings.ini")).size(), IniDocument::kMaxFileSize + 10);
}

TEST(SettingsFile, UnwritableFolderReportsFailureInsteadOfSuccess) {
    QTemporaryDir dir;
    const QString notAFolder = dir.filePath("file");
    QFile(notAFolder).open(QIODevice::WriteOnly);
    TestBot t(notAFolder);
    EXPECT_FALSE(t->settingsFile().SaveSettings());
    EXPECT_TRUE(t.chatLines().last().contains("Bot settings could not be saved"));
    EXPECT_FALSE(t->chatView().plainText().contains("Bot settings saved!"));
}

TEST(SettingsFile, FullDiskLeavesTheOldFile) {
    TestBot t;
    const QByteArray old = "[Ops]\r\nRepeatBan=2\r\n";
    t.writeFile("settings.ini", old);
    t->settingsFile().SaveSettings(); // creates the key file before the limit
    t.writeFile("settings.ini", old);

    // Writes past 300 bytes fail, as on a full disk.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 300;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = t->settingsFile().SaveSettings();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(ok);
    EXPECT_EQ(t.readFile("settings.ini"), old);
}

TEST(SettingsFile, PasswordThatNoLongerDecryptsIsKeptAsStored) {
    TestBot t;
    t->settings().Password = "secret";
    ASSERT_TRUE(t->settingsFile().SaveSettings());
    const QString stored = t->ReadIni("Ops", "Password", "settings.ini");
    ASSERT_TRUE(stored.startsWith("enc:v1:"));
    QFile::remove(t.path(".tarrow-key"));

    TestBot again(t.dir());
    again->settingsFile().LoadSettings();
    EXPECT_TRUE(again.chatLines().join('\n').contains("cannot be decrypted"));
    ASSERT_TRUE(again->settingsFile().SaveSettings());
    EXPECT_EQ(again->ReadIni("Ops", "Password", "settings.ini"), stored);
}

TEST(SettingsFile, ResetDrawsAPasswordPerInstallation) {
    TestBot a, b;
    a->settingsFile().ResetSettings();
    b->settingsFile().ResetSettings();
    EXPECT_GE(a->settings().Password.size(), 8);
    EXPECT_NE(a->settings().Password, b->settings().Password);
}

} // namespace
