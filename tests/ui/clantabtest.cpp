/*
 * Feeds hand-built clan packets to the bot's parser and checks what the clan tab makes of them:
 * when it is shown, how the members are ordered and what the row menus do. The tab talks back
 * through two callbacks, one recording visibility and one answering the chieftain question. Both
 * tests create the clan first, then parse a member list into it.
 */
#include "ui/clantab.h"

#include "net/packet.h"
#include "social/clan.h"
#include "social/clanmodel.h"
#include "support/testbot.h"
#include "ui/sendboxwidget.h"

#include <QLineEdit>
#include <QMenu>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Packs name, zero, rank, status and a closing zero per member, after a DWORD and the member
// count. The length includes the four header bytes and goes low byte first: Gil alone makes a body
// of 12, so 16 is sent as 10 00 in hex.
QByteArray memberList(std::initializer_list<std::tuple<const char*, int, int>> members) {
    QByteArray body = Packet::MakeDWORD(1) + char(members.size());
    for (const auto& [name, rank, status] : members)
        body += QByteArray(name) + '\0' + char(rank) + char(status) + '\0';
    const int size = int(body.size()) + 4;
    return QByteArray("\xFF\x7D") + char(size) + char(size >> 8) + body;
}

struct ClanTabFixture : ::testing::Test {
    TestBot t;
    QTreeView view;
    SendBoxWidget sendBox{t.bot()};
    QList<bool> shown;
    bool answer = false;
    QStringList asked;
    // Constructing the tab already calls the visibility callback, so the members its callbacks
    // capture have to be declared above it.
    ClanTab tab{t.bot(), &view, &sendBox, [this](bool on) { shown << on; },
                [this](const QString& q) {
                    asked << q;
                    return answer;
                }};

    QStringList rows() const {
        QStringList out;
        for (int i = 0; i < tab.model()->rowCount(); ++i)
            out << tab.model()->data(tab.model()->index(i), Qt::ToolTipRole).toString();
        return out;
    }
    void trigger(int row, const QString& entry) {
        std::unique_ptr<QMenu> menu(tab.menuFor(row, &view));
        ASSERT_TRUE(menu);
        for (QAction* a : menu->actions())
            if (a->text() == entry) a->trigger();
    }
    // Drops everything through the first bracket, which ends the time stamp, and keeps any later
    // ones.
    QString lastLine() const { return t.chatLines().last().section(']', 1).trimmed(); }
};

TEST_F(ClanTabFixture, ShowsTheClanInRankOrderWhileThereIsOne) {
    EXPECT_EQ(shown, QList<bool>{false});
    t->clan().create();
    ASSERT_TRUE(t->clan().parse()->ParseClanInfo(
        memberList({{"Gil", 2, 1}, {"Pip", 1, 0}, {"Tarrow", 4, 1}, {"Sam", 3, 2}})));
    EXPECT_EQ(shown, (QList<bool>{false, true}));
    EXPECT_EQ(rows(), (QStringList{"(Chieftan) Tarrow - Online", "(Shaman) Sam - In channel",
                                   "(Grunt) Gil - Online", "(Peon) Pip - Offline"}));
    t->clan().drop();
    EXPECT_EQ(shown.last(), false);
    EXPECT_EQ(tab.model()->rowCount(), 0);
}

TEST_F(ClanTabFixture, MenuChangesRanksOneStepAndAsksBeforeMakingAChieftain) {
    t->clan().create();
    ASSERT_TRUE(t->clan().parse()->ParseClanInfo(
        memberList({{"Tarrow", 4, 1}, {"Sam", 3, 1}, {"Gil", 2, 1}})));
    const War3Parse& clan = *t->clan().parse();
    trigger(0, "WC3 Promote");
    EXPECT_EQ(lastLine(), "You can't promote the Chieftain!");
    trigger(1, "WC3 Promote");
    EXPECT_EQ(lastLine(), "You can't promote a shaman!");
    EXPECT_EQ(clan.pendingRequests(), 0u);
    // Both requests stay pending and move no rows, so row 2 below is still Gil.
    trigger(2, "WC3 Promote"); // Gil: grunt to shaman
    trigger(1, "WC3 Demote");  // Sam: shaman to grunt
    EXPECT_EQ(clan.pendingRequests(), 2u);

    trigger(2, "Promote to Chieftain");
    EXPECT_EQ(asked, QStringList{"Are you sure you wish to promote Gil to Chieftain?"});
    EXPECT_EQ(lastLine(), "No action was taken.");
    answer = true;
    trigger(2, "Promote to Chieftain");
    EXPECT_EQ(lastLine(), "Attempting to make Gil Chieftain...");
    EXPECT_EQ(clan.pendingRequests(), 3u);
}

} // namespace
