#include "ui/optionsdialog.h"

#include "core/inifile.h"
#include "support/fakeports.h"
#include "support/testbot.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct OptionsDialogFixture {
    TestBot t;
    RecordingShell shell;
    OptionsDialog dialog{t.bot(), shell};
    QStringList refusals;
    OptionsDialogFixture() {
        dialog.setShowRefusal([this](const QString& text) { refusals << text; });
        dialog.open();
    }
    QString stored(const char* section, const char* key) const {
        return readIni(t.path("settings.ini"), section, key);
    }
    QAbstractButton* option(const char* group, int id) const {
        return dialog.optionGroup(group)->button(id);
    }
};

TEST(OptionsDialog, EveryControlOfTheTableIsOnItsPageWithCaptionAndTip) {
    OptionsDialogFixture f;
    EXPECT_EQ(f.dialog.windowTitle(), "Tarrow Options");
    ASSERT_EQ(f.dialog.pageList()->count(), 3);
    EXPECT_EQ(f.dialog.pageList()->item(0)->text(), "Ops");
    EXPECT_EQ(f.dialog.pageList()->item(2)->text(), "Advanced");
    EXPECT_EQ(f.dialog.openAccessButton()->text(), "Open Access.ini");
    EXPECT_EQ(f.dialog.cancelButton()->text(), "&Cancel");
    EXPECT_EQ(f.dialog.saveButton()->text(), "&Save Settings");
    for (const auto& c : OptionsDialogModel::controls()) {
        SCOPED_TRACE(c.id);
        QWidget* page = f.dialog.page(c.page);
        ASSERT_NE(page, nullptr);
        switch (c.kind) {
        case OptionsDialogModel::Kind::Check: {
            QCheckBox* box = f.dialog.checkBox(c.id);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), c.caption);
            EXPECT_EQ(box->toolTip(), c.tip);
            EXPECT_TRUE(page->isAncestorOf(box));
            break;
        }
        case OptionsDialogModel::Kind::Choice: {
            QButtonGroup* group = f.dialog.optionGroup(c.id);
            ASSERT_NE(group, nullptr);
            QStringList captions;
            for (QAbstractButton* b : group->buttons()) {
                captions << b->text();
                EXPECT_TRUE(page->isAncestorOf(b));
            }
            EXPECT_EQ(captions, OptionsDialogModel::options(c));
            break;
        }
        case OptionsDialogModel::Kind::Number:
        case OptionsDialogModel::Kind::Text: {
            QLineEdit* edit = f.dialog.lineEdit(c.id);
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->toolTip(), c.tip);
            EXPECT_TRUE(page->isAncestorOf(edit));
            break;
        }
        case OptionsDialogModel::Kind::Label:
            EXPECT_NE(page->findChild<QWidget*>(c.id), nullptr);
            break;
        }
    }
}

TEST(OptionsDialog, PageListShowsOnePageAtATime) {
    OptionsDialogFixture f;
    EXPECT_TRUE(f.dialog.page("Ops")->isVisible());
    EXPECT_FALSE(f.dialog.page("General")->isVisible());
    f.dialog.pageList()->setCurrentRow(1);
    EXPECT_TRUE(f.dialog.page("General")->isVisible());
    EXPECT_FALSE(f.dialog.page("Ops")->isVisible());
    EXPECT_EQ(f.dialog.model().page(), "General");
    // Every opening starts on "Ops".
    f.dialog.close();
    f.dialog.open();
    EXPECT_TRUE(f.dialog.page("Ops")->isVisible());
}

TEST(OptionsDialog, SaveTakesTheWidgetsAndCloses) {
    OptionsDialogFixture f;
    f.dialog.checkBox("SpamBan")->click();
    f.option("QTPun", 1)->click();
    f.dialog.lineEdit("IdleTime")->setText("2.5");
    f.dialog.lineEdit("GreetMsg")->setText("Welcome ^U");
    f.dialog.saveButton()->click();
    EXPECT_FALSE(f.dialog.isVisible());
    EXPECT_TRUE(f.refusals.isEmpty());
    EXPECT_EQ(f.stored("Ops", "SpamBan"), "False");
    EXPECT_EQ(f.stored("Ops", "QTPun"), "2");
    EXPECT_EQ(f.stored("GreetIdle", "IdleTime"), "150000");
    EXPECT_EQ(f.stored("GreetIdle", "GreetMsg"), "Welcome ^U");
    // Opened again, it shows what was saved.
    f.dialog.open();
    EXPECT_FALSE(f.dialog.checkBox("SpamBan")->isChecked());
    EXPECT_TRUE(f.option("QTPun", 1)->isChecked());
    EXPECT_EQ(f.dialog.lineEdit("IdleTime")->text(), "2.5");
}

TEST(OptionsDialog, ARefusedNumberKeepsTheDialogOpenAndSavesNothing) {
    OptionsDialogFixture f;
    f.dialog.checkBox("SpamBan")->click();
    f.dialog.lineEdit("LoadUpper")->setText("300");
    f.dialog.saveButton()->click();
    EXPECT_TRUE(f.dialog.isVisible());
    ASSERT_EQ(f.refusals.size(), 1);
    EXPECT_TRUE(f.refusals[0].contains("\"Enable:\" (Load Mode) takes a whole number from 0 to 255"));
    EXPECT_FALSE(QFile::exists(f.t.path("settings.ini")));
    EXPECT_TRUE(f.t->settings().SpamBan);
    // Corrected, it saves.
    f.dialog.lineEdit("LoadUpper")->setText("30");
    f.dialog.saveButton()->click();
    EXPECT_FALSE(f.dialog.isVisible());
    EXPECT_EQ(f.stored("Ops", "LoadUpper"), "30");
}

TEST(OptionsDialog, CancelAndTheCloseBoxChangeNothing) {
    for (const bool viaCloseBox : {false, true}) {
        SCOPED_TRACE(viaCloseBox ? "close box" : "Cancel");
        OptionsDialogFixture f;
        const BotSettings before = f.t->settings();
        f.dialog.checkBox("SpamBan")->click();
        f.option("ChatWindow", 1)->click();
        f.dialog.lineEdit("GreetMsg")->setText("changed");
        if (viaCloseBox)
            f.dialog.close();
        else
            f.dialog.cancelButton()->click();
        EXPECT_FALSE(f.dialog.isVisible());
        EXPECT_FALSE(QFile::exists(f.t.path("settings.ini")));
        EXPECT_EQ(f.t->settings().SpamBan, before.SpamBan);
        EXPECT_EQ(f.t->settings().ChatWindow, before.ChatWindow);
        EXPECT_EQ(f.t->settings().GreetMsg, before.GreetMsg);
        f.dialog.open();
        EXPECT_TRUE(f.dialog.checkBox("SpamBan")->isChecked());
        EXPECT_TRUE(f.option("ChatWindow", 0)->isChecked());
        EXPECT_EQ(f.dialog.lineEdit("GreetMsg")->text(), "");
    }
}

TEST(OptionsDialog, ASettingNoOptionStandsForShowsNoneAndIsKept) {
    OptionsDialogFixture f;
    f.t->settings().QTPun = 5;
    f.dialog.open();
    EXPECT_EQ(f.dialog.optionGroup("QTPun")->checkedId(), -1);
    f.dialog.saveButton()->click();
    EXPECT_EQ(f.stored("Ops", "QTPun"), "5");
}

TEST(OptionsDialog, OpenAccessIniGoesToTheShell) {
    OptionsDialogFixture f;
    f.dialog.openAccessButton()->click();
    ASSERT_EQ(f.shell.opened.size(), 1u);
    EXPECT_EQ(f.shell.opened[0], QUrl::fromLocalFile(f.t.path("Access.ini")));
    EXPECT_TRUE(f.dialog.isVisible());
}

} // namespace
