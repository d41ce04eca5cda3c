#include "ui/usereditor.h"

#include "access/userdatabase.h"
#include "support/testbot.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct UserEditorFixture {
    TestBot t;
    std::unique_ptr<UserEditor> editor;
    QStringList refusals;
    UserEditorFixture() {
        t.writeFile("users.txt", "\"Alice\",100,\"D\",\"Chieftain\"\r\n\"bob\",40,\"XY\",\"Grunt\"\r\n"
                                 "\"Carol\",20,\"\",\"\"\r\n");
        t->users().LoadUsers();
        editor = std::make_unique<UserEditor>(t.bot());
        editor->setShowRefusal([this](const QString& text) { refusals << text; });
        editor->open();
        // Focus moves only inside the active window.
        editor->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    }
    QTableView* table() const { return editor->table(); }
    int currentRow() const { return table()->currentIndex().row(); }
    void clickRow(int row, int column = 0) {
        const QRect cell = table()->visualRect(table()->model()->index(row, column));
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, cell.center());
    }
    QStringList boxes() const {
        return {editor->userBox()->text(), editor->accessBox()->text(), editor->rankBox()->text()};
    }
};

TEST(UserEditor, OpensWithTheTableAndABlankRowSelected) {
    UserEditorFixture f;
    EXPECT_EQ(f.editor->windowTitle(), "^^Tarrow^^ User/Rank List");
    EXPECT_EQ(f.table()->model()->rowCount(), 4);
    EXPECT_EQ(f.currentRow(), 3);
    EXPECT_EQ(f.boxes(), (QStringList{"", "", ""}));
    for (const char* b : {"Add Blank User", "Remove User", "Save", "Cancel"})
        EXPECT_NE(f.editor->button(b), nullptr) << b;
}

TEST(UserEditor, SelectingARowFillsTheBoxesAndTypingWritesTheCell) {
    UserEditorFixture f;
    f.clickRow(1, 2);
    EXPECT_EQ(f.editor->model().selected(), 1);
    EXPECT_EQ(f.boxes(), (QStringList{"bob", "40", "Grunt"}));
    f.editor->accessBox()->selectAll();
    QTest::keyClicks(f.editor->accessBox(), "75");
    EXPECT_EQ(f.editor->model().cell(1, 1), "75");
    EXPECT_EQ(f.editor->accessBox()->text(), "75");
    EXPECT_EQ(f.t->users().GetAccess("bob"), 40); // not before Save
    // Enter in the name box goes back to the table; a double-click on a cell to its box.
    f.editor->userBox()->setFocus();
    QTest::keyClick(f.editor->userBox(), Qt::Key_Return);
    EXPECT_TRUE(f.table()->hasFocus() || QApplication::focusWidget() == f.table());
    const QRect rank = f.table()->visualRect(f.table()->model()->index(0, 2));
    // A double-click as the window system sends it: a click, then the second press.
    QTest::mouseClick(f.table()->viewport(), Qt::LeftButton, {}, rank.center());
    QTest::mouseDClick(f.table()->viewport(), Qt::LeftButton, {}, rank.center());
    EXPECT_EQ(QApplication::focusWidget(), f.editor->rankBox())
        << QApplication::focusWidget()->objectName().toStdString() << " "
        << QApplication::focusWidget()->metaObject()->className();
    EXPECT_EQ(f.boxes(), (QStringList{"Alice", "100", "Chieftain"}));
}

TEST(UserEditor, DeleteOrBackspaceInTheTableRemovesTheWholeRow) {
    for (const int key : {int(Qt::Key_Delete), int(Qt::Key_Backspace)}) {
        SCOPED_TRACE(key);
        UserEditorFixture f;
        f.clickRow(1, 1);
        QTest::keyClick(f.table(), Qt::Key(key));
        EXPECT_EQ(f.table()->model()->rowCount(), 3);
        EXPECT_EQ(f.currentRow(), 1); // the row that took its place
        EXPECT_EQ(f.boxes(), (QStringList{"Carol", "20", ""}));
    }
}

TEST(UserEditor, AddTypeAndSaveWritesUsersTxt) {
    UserEditorFixture f;
    f.editor->button("Add Blank User")->click();
    EXPECT_EQ(f.currentRow(), 4);
    QTest::keyClicks(f.editor->userBox(), "Dave");
    QTest::keyClicks(f.editor->accessBox(), "60");
    f.clickRow(0);
    f.editor->button("Remove User")->click();
    f.editor->button("Save")->click();
    EXPECT_FALSE(f.editor->isVisible());
    EXPECT_EQ(f.t.readFile("users.txt"), "\"bob\",40,\"XY\",\"Grunt\"\r\n\"Carol\",20,\"\",\"\"\r\n"
                                         "\"Dave\",60,\"\",\"\"\r\n");
}

TEST(UserEditor, RefusedSaveStaysOpenAndCancelChangesNothing) {
    UserEditorFixture f;
    const QByteArray before = f.t.readFile("users.txt");
    f.clickRow(2);
    f.editor->userBox()->selectAll();
    QTest::keyClicks(f.editor->userBox(), "ALICE");
    f.editor->button("Save")->click();
    EXPECT_TRUE(f.editor->isVisible());
    ASSERT_EQ(f.refusals.size(), 1);
    EXPECT_EQ(f.refusals[0], "[ALICE] is listed twice, in rows 1 and 3. Nothing was saved.");
    f.editor->button("Cancel")->click();
    EXPECT_FALSE(f.editor->isVisible());
    EXPECT_EQ(f.t.readFile("users.txt"), before);
    EXPECT_EQ(f.t->users().GetAccess("Carol"), 20);
    f.editor->open();
    EXPECT_EQ(f.editor->model().cell(2, 0), "Carol");
}

TEST(UserEditor, ClickingAHeaderSortsAndTheSelectionFollows) {
    UserEditorFixture f;
    f.clickRow(1); // bob
    f.table()->sortByColumn(1, Qt::AscendingOrder); // the blank row's access reads 0
    EXPECT_EQ(f.editor->model().cell(3, 0), "Alice");
    EXPECT_EQ(f.currentRow(), 2);
    EXPECT_EQ(f.editor->model().cell(f.editor->model().selected(), 0), "bob");
    EXPECT_EQ(f.boxes(), (QStringList{"bob", "40", "Grunt"}));
}

} // namespace
