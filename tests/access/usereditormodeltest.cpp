#include "access/usereditormodel.h"

#include "access/userdatabase.h"
#include "support/testbot.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

struct EditorFixture {
    TestBot t;
    UserEditorModel model{t.bot()};

    explicit EditorFixture(const QByteArray& users = "\"Alice\",100,\"D\",\"Chieftain\"\r\n"
                                                     "\"bob\",40,\"XY\",\"Grunt\"\r\n"
                                                     "\"Carol\",20,\"\",\"\"\r\n") {
        t.writeFile("users.txt", users);
        t->users().LoadUsers();
        model.open();
    }
    // Rows as "name|access|rank".
    QStringList rows() const {
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r)
            out << model.cell(r, 0) + '|' + model.cell(r, 1) + '|' + model.cell(r, 2);
        return out;
    }
    int rowOf(const QString& name) const {
        for (int r = 0; r < model.rowCount(); ++r)
            if (model.cell(r, 0) == name) return r;
        return -1;
    }
    // users.txt as a bot started afresh reads it: "name|access|flags|rank" per user.
    QStringList reloaded() const {
        TestBot again(t.dir());
        again->users().LoadUsers();
        QStringList out;
        for (int i = 1; i <= again->users().slotCount(); ++i) {
            const UserRecord& r = again->users().slot(i);
            if (!r.isFree())
                out << r.name + '|' + QString::number(r.access) + '|' + r.flags + '|' + r.rank;
        }
        return out;
    }
};

TEST(UserEditorModel, OpensWithTheUsersInStoredOrderAndABlankRowSelected) {
    EditorFixture f;
    EXPECT_EQ(f.rows(), (QStringList{"Alice|100|Chieftain", "bob|40|Grunt", "Carol|20|", "||"}));
    EXPECT_EQ(f.model.selected(), 3);
    EXPECT_EQ(f.model.columnCount(), 3);
    EXPECT_EQ(f.model.headerData(0, Qt::Horizontal).toString(), "User");
    EXPECT_EQ(f.model.headerData(1, Qt::Horizontal).toString(), "Access");
    EXPECT_EQ(f.model.headerData(2, Qt::Horizontal).toString(), "Rank");
    // A hole in the table (a removed user) is no row.
    f.t->users().RemoveUser("bob");
    f.model.open();
    EXPECT_EQ(f.rows(), (QStringList{"Alice|100|Chieftain", "Carol|20|", "||"}));
}

TEST(UserEditorModel, SaveWithoutChangesGivesTheSameFile) {
    EditorFixture f;
    const QByteArray before = f.t.readFile("users.txt");
    ASSERT_EQ(f.model.save(), "");
    EXPECT_EQ(f.t.readFile("users.txt"), before);
    EXPECT_TRUE(f.t.chatLines().last().endsWith("Users file saved (3 users)"));
    EXPECT_EQ(f.reloaded(), (QStringList{"Alice|100|D|Chieftain", "bob|40|XY|Grunt", "Carol|20||"}));
}

TEST(UserEditorModel, EditsReachTheDatabaseAndTheFileOnlyOnSave) {
    EditorFixture f;
    const QByteArray before = f.t.readFile("users.txt");
    // The blank row becomes a new user; Bob's row is edited; Alice is removed.
    f.model.setCell(3, UserEditorModel::User, "  Dave ");
    f.model.setCell(3, UserEditorModel::Access, "55");
    f.model.setCell(3, UserEditorModel::Rank, " Peon ");
    f.model.setCell(1, UserEditorModel::Access, "70");
    f.model.setCell(1, UserEditorModel::Rank, "Shaman");
    f.model.select(0);
    f.model.removeUser();
    EXPECT_EQ(f.model.selected(), 0); // the row that took its place
    EXPECT_EQ(f.t.readFile("users.txt"), before);
    EXPECT_EQ(f.t->users().GetAccess("Dave"), 0);
    EXPECT_EQ(f.t->users().GetAccess("bob"), 40);

    ASSERT_EQ(f.model.save(), "");
    EXPECT_EQ(f.t->users().GetAccess("Alice"), 0);
    EXPECT_EQ(f.t->users().GetAccess("bob"), 70);
    EXPECT_EQ(f.t->users().GetFlags("bob"), "XY"); // kept from before
    EXPECT_EQ(f.t->users().GetRank("Dave"), "Peon");
    EXPECT_EQ(f.reloaded(), (QStringList{"bob|70|XY|Shaman", "Carol|20||", "Dave|55||Peon"}));
}

TEST(UserEditorModel, RemovingTheSecondOfThreeKeepsEachUsersFlags) {
    EditorFixture f;
    f.model.select(1);
    f.model.removeUser();
    ASSERT_EQ(f.model.save(), "");
    EXPECT_EQ(f.reloaded(), (QStringList{"Alice|100|D|Chieftain", "Carol|20||"}));
}

TEST(UserEditorModel, AccessCellsAndNamesAsSaved) {
    struct Case {
        const char* name;
        const char* access;
        const char* saved; // "name|access|flags|rank" of the new user, "" when dropped
    };
    const Case cases[] = {
        {"Eve", "abc", "Eve|0||"},       // not a number: 0
        {"Eve", "", "Eve|0||"},          // empty: 0
        {"Eve", "12pt", "Eve|12||"},     // the number the text begins with
        {"Eve", "20.5", "Eve|20||"},     // halves to the even neighbour
        {"Eve", "999", "Eve|999||"},
        {"Eve", "0", "Eve|0||"},
        {"   ", "50", ""},               // a name of blanks only is dropped
        {"", "50", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.access);
        EditorFixture f("\"Alice\",100,\"D\",\"\"\r\n");
        f.model.setCell(1, UserEditorModel::User, c.name);
        f.model.setCell(1, UserEditorModel::Access, c.access);
        ASSERT_EQ(f.model.save(), "");
        QStringList expected{"Alice|100|D|"};
        if (*c.saved) expected << c.saved;
        EXPECT_EQ(f.reloaded(), expected);
    }
}

TEST(UserEditorModel, RefusesAccessOutOfRangeAndNamesListedTwice) {
    struct Case {
        const char* name;
        const char* access;
        const char* says;
    };
    const Case cases[] = {
        {"Eve", "1000", "The access of [Eve] in row 2 is 1000; access levels go from 0 to 999."},
        {"Eve", "999.5", "The access of [Eve] in row 2 is 999.5"}, // rounds to 1000
        {"Eve", "-1", "The access of [Eve] in row 2 is -1"},
        {"Eve", "70000", "The access of [Eve] in row 2 is 70000"},
        {"alice", "10", "[alice] is listed twice, in rows 1 and 2."},
        {" ALICE ", "10", "[ALICE] is listed twice, in rows 1 and 2."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.access);
        EditorFixture f("\"Alice\",100,\"D\",\"\"\r\n");
        const QByteArray before = f.t.readFile("users.txt");
        f.model.setCell(1, UserEditorModel::User, c.name);
        f.model.setCell(1, UserEditorModel::Access, c.access);
        const QString refusal = f.model.save();
        EXPECT_TRUE(refusal.startsWith(c.says)) << refusal.toStdString();
        EXPECT_TRUE(refusal.endsWith("Nothing was saved.")) << refusal.toStdString();
        EXPECT_EQ(f.t.readFile("users.txt"), before);
        EXPECT_EQ(f.t->users().userCount(), 1);
        EXPECT_EQ(f.t->users().GetFlags("Alice"), "D");
    }
}

TEST(UserEditorModel, AddAndRemoveKeepASelectedRow) {
    EditorFixture f;
    QSignalSpy selections(&f.model, &UserEditorModel::selectedChanged);
    f.model.addBlankUser();
    EXPECT_EQ(f.model.rowCount(), 5);
    EXPECT_EQ(f.model.selected(), 4);
    f.model.removeUser(); // the last row: the new last one is selected
    EXPECT_EQ(f.model.selected(), 3);
    f.model.select(-1);
    f.model.removeUser(); // nothing selected: nothing happens
    EXPECT_EQ(f.model.rowCount(), 4);
    for (int i = 0; i < 4; ++i) {
        f.model.select(0);
        f.model.removeUser();
    }
    EXPECT_EQ(f.model.rowCount(), 0);
    EXPECT_EQ(f.model.selected(), -1);
    f.model.removeUser();
    EXPECT_EQ(f.model.rowCount(), 0);
    EXPECT_GE(selections.count(), 4);
}

TEST(UserEditorModel, SortsByEachColumnAndKeepsTheSelectedRow) {
    EditorFixture f("\"mike\",20,\"\",\"b\"\r\n\"Anna\",100,\"\",\"C\"\r\n\"zed\",9,\"\",\"a\"\r\n");
    f.model.removeUser(); // the blank row
    f.model.select(f.rowOf("Anna"));
    struct Case {
        int column;
        Qt::SortOrder order;
        QStringList names;
    };
    const Case cases[] = {
        {UserEditorModel::User, Qt::AscendingOrder, {"Anna", "mike", "zed"}},
        {UserEditorModel::User, Qt::DescendingOrder, {"zed", "mike", "Anna"}},
        {UserEditorModel::Access, Qt::AscendingOrder, {"zed", "mike", "Anna"}}, // 9 < 20 < 100
        {UserEditorModel::Access, Qt::DescendingOrder, {"Anna", "mike", "zed"}},
        {UserEditorModel::Rank, Qt::AscendingOrder, {"zed", "mike", "Anna"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        f.model.sort(c.column, c.order);
        QStringList names;
        for (int r = 0; r < f.model.rowCount(); ++r)
            names << f.model.cell(r, 0);
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(f.model.cell(f.model.selected(), 0), "Anna");
    }
    // Saved in the sorted order.
    ASSERT_EQ(f.model.save(), "");
    EXPECT_EQ(f.reloaded(), (QStringList{"zed|9||a", "mike|20||b", "Anna|100||C"}));
}

TEST(UserEditorModel, EachOpeningStartsFromTheDatabase) {
    EditorFixture f;
    f.model.setCell(0, UserEditorModel::Access, "1");
    f.model.addBlankUser();
    f.model.open();
    EXPECT_EQ(f.rows(), (QStringList{"Alice|100|Chieftain", "bob|40|Grunt", "Carol|20|", "||"}));
    EXPECT_EQ(f.t->users().GetAccess("Alice"), 100);
}

} // namespace
