#include "ui/profiledialog.h"
#include "support/testbot.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct DialogFixture {
    TestBot t;
    std::unique_ptr<ProfileDialog> dialog;
    DialogFixture() {
        t.writeFile("profiles/Main.ini", "[Config]\r\nusername=Bob\r\npassword=hunter2\r\n"
                                         "cdkey=1234567890123\r\nproduct=RATS\r\nserver=x\r\n"
                                         "HideKey=7\r\n");
        t.writeFile("profiles/Second.ini", "[Config]\r\nusername=Carl\r\nproduct=PX3W\r\n");
        t->settings().Profile = "Main.ini";
        t->profiles().reloadConfig();
        dialog = std::make_unique<ProfileDialog>(t.bot());
        dialog->setConfirm([](const QString&, const QString&) { return true; });
        dialog->open();
    }
    QStringList entries() const {
        QStringList items;
        for (int i = 0; i < dialog->list()->count(); ++i)
            items << dialog->list()->item(i)->text();
        return items;
    }
    QLineEdit* field(const char* label) const { return dialog->field(label); }
};

TEST(ProfileDialog, ShowsTheActiveProfileWithSecretsMasked) {
    DialogFixture f;
    EXPECT_EQ(f.dialog->windowTitle(), "Tarrow Profiles");
    EXPECT_EQ(f.entries(), (QStringList{"Main.ini", "Second.ini"}));
    EXPECT_EQ(f.dialog->list()->currentRow(), 0);
    EXPECT_EQ(f.field("Username:")->text(), "Bob");
    EXPECT_EQ(f.field("Hide Key:")->text(), "7");
    struct Limit {
        const char* label;
        int maxLength;
        bool masked;
    };
    const Limit limits[] = {{"Username:", 15, false}, {"Password:", 18, true},
                            {"CDKey:", 32767, true},  {"EXPKey:", 32767, true},
                            {"Trigger:", 5, false},   {"Hide Key:", 1, false}};
    for (const Limit& l : limits) {
        SCOPED_TRACE(l.label);
        EXPECT_EQ(f.field(l.label)->maxLength(), l.maxLength);
        EXPECT_EQ(f.field(l.label)->echoMode() == QLineEdit::Password, l.masked);
    }
    EXPECT_NE(f.field("Password:")->displayText(), "hunter2");
    // Only a digit fits into the hide key.
    f.field("Hide Key:")->clear();
    QTest::keyClicks(f.field("Hide Key:"), "x5");
    EXPECT_EQ(f.field("Hide Key:")->text(), "5");
}

TEST(ProfileDialog, AddTwiceFromAnEmptyNameBox) {
    DialogFixture f;
    f.dialog->nameBox()->clear();
    f.dialog->addNewProfile();
    f.dialog->nameBox()->clear();
    f.dialog->addNewProfile();
    EXPECT_EQ(f.entries(),
              (QStringList{"Main.ini", "Second.ini", "New Profile.ini", "New Profile~.ini"}));
    EXPECT_EQ(f.dialog->list()->currentRow(), 3);
    // A new profile starts as a copy of the fields on show.
    EXPECT_EQ(f.t->ReadIni("Config", "username", "profiles/New Profile~.ini"), "Bob");
}

TEST(ProfileDialog, SwitchSavesTheOldAndLoadsTheNew) {
    DialogFixture f;
    f.field("Username:")->setText("Bobby");
    f.dialog->list()->setCurrentRow(1);
    EXPECT_EQ(f.t->ReadIni("Config", "username", "profiles/Main.ini"), "Bobby");
    EXPECT_EQ(f.t->profile().username, "Carl"); // the active profile changed at once
    EXPECT_EQ(f.field("Username:")->text(), "Carl");
    EXPECT_EQ(f.dialog->nameBox()->text(), "Second.ini");
    // The password is stored protected, never in the clear.
    EXPECT_FALSE(f.t.readFile("profiles/Main.ini").contains("hunter2"));
}

TEST(ProfileDialog, RenameToAnotherEntrysNameAppendsTilde) {
    DialogFixture f;
    f.dialog->list()->setCurrentRow(1);
    f.dialog->nameBox()->setText("MAIN");
    f.dialog->renameProfile();
    EXPECT_EQ(f.entries(), (QStringList{"Main.ini", "MAIN~.ini"}));
    EXPECT_TRUE(QFile::exists(f.t.path("profiles/MAIN~.ini")));
    EXPECT_FALSE(QFile::exists(f.t.path("profiles/Second.ini")));
    EXPECT_TRUE(f.t.chatLines().last().endsWith(",; Profile Renamed to 'MAIN~.ini;"));
}

TEST(ProfileDialog, RemoveAsksThenDeletesAndFallsBackToTheFirst) {
    DialogFixture f;
    f.dialog->list()->setCurrentRow(1);
    int asked = 0;
    f.dialog->setConfirm([&](const QString& question, const QString& title) {
        ++asked;
        EXPECT_EQ(question, "Are you sure you want to delete Second.ini?");
        EXPECT_EQ(title, "Tarrow Profile Manager");
        return asked > 1; // the first time the owner says Cancel
    });
    f.dialog->removeProfile();
    EXPECT_EQ(f.entries().size(), 2);
    f.dialog->removeProfile();
    EXPECT_EQ(f.entries(), QStringList{"Main.ini"});
    EXPECT_FALSE(QFile::exists(f.t.path("profiles/Second.ini")));
    EXPECT_EQ(f.dialog->list()->currentRow(), 0);
    EXPECT_EQ(f.t->profile().username, "Bob");
    EXPECT_TRUE(f.t.chatLines().join('\n').contains(",;Config: Second.ini deleted;,"));
}

TEST(ProfileDialog, SaveMakesTheProfileActiveAndCloses) {
    DialogFixture f;
    f.dialog->list()->setCurrentRow(1);
    f.field("Trigger:")->setText("!");
    f.dialog->saveProfile();
    EXPECT_FALSE(f.dialog->isVisible());
    EXPECT_EQ(f.t->settings().Profile, "Second.ini");
    EXPECT_EQ(f.t->ReadIni("Options", "Profile", "settings.ini"), "Second.ini");
    EXPECT_EQ(f.t->profile().trigger, "!");
}

} // namespace
