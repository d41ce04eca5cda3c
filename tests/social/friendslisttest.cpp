/*
 * Feeds friend message bodies to a Friendslist and checks what it stores, shows and sends. It
 * keeps entries, the decoded friends, and rows, what the view shows; each handler must keep both
 * in the same order, because the server addresses friends by position. Output goes through
 * FakeFriendsPort, and changes to the view are announced by signals, which QSignalSpy records.
 * Most tests begin with listThree(), so positions 0, 1 and 2 mean Bob, Ann and Cid.
 */
#include "social/friendslist.h"
#include "socialmessagebytes.h"
#include "social/friendsport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

struct FakeFriendsPort final : FriendsPort {
    struct Line {
        QString text;
        Rgb color;
    };
    struct Sent {
        std::uint8_t id;
        QByteArray body;
    };
    QList<Line> lines;
    QList<Sent> sent;
    QList<std::pair<QString, int>> queued;
    // Both settings start switched off, so a test that expects chat lines or a copied location
    // must turn them on.
    bool showMsgs = false;
    bool copyLocation = false;
    // Kept in wire order, so it has to be compared with the raw product bytes of an update, not
    // with the reversed STAR.
    QString product = QStringLiteral("RATS");

    void addChat(const QString& text, Rgb color) override { lines.append({text, color}); }
    void addChatPiece(const QString& text, Rgb color) override { lines.append({text, color}); }
    void sendMessage(std::uint8_t id, const QByteArray& body) override { sent.append({id, body}); }
    void queueLine(const QString& line, int priority) override { queued.append({line, priority}); }
    bool showFriendMsgs() const override { return showMsgs; }
    bool copyFriendLocation() const override { return copyLocation; }
    QString profileProduct() const override { return product; }
};

// Four zero bytes for a friend without a product. Built by count because a literal would end at
// its first zero.
const QByteArray kNoProduct(4, '\0');

class FriendsListTest : public ::testing::Test {
protected:
    FakeFriendsPort port;
    Friendslist list{port};

    // Bob online in a channel, Ann offline, Cid in a game on Diablo II.
    void listThree() {
        // A failed ASSERT returns from this helper only; the calling test still goes on.
        ASSERT_TRUE(list.onFriendsList(
            QByteArray(1, 3) + nt("Bob") + state(1, 2, "RATS", "Op Bob") + nt("Ann") +
            state(0, 0, kNoProduct, "") + nt("Cid") + state(3, 3, "VD2D", "Baal")));
    }
    // Reads the rows, not the entries, so it checks the order that the view shows.
    QStringList rowNames() const {
        QStringList out;
        for (const auto& r : list.rows())
            out.append(r.name);
        return out;
    }
};

} // namespace

TEST_F(FriendsListTest, ListFillsEntriesAndRowsAndEnablesTheTab) {
    // The spy must exist before the list arrives, since it records only signals sent after its
    // creation.
    QSignalSpy tab(&list, &Friendslist::tabEnabledChanged);
    port.showMsgs = true;
    listThree();
    ASSERT_EQ(list.rows().size(), 3);
    EXPECT_EQ(list.rows()[0].tooltip, "Bob (Mutual): is using StarCraft in channel Op Bob.");
    EXPECT_TRUE(list.rows()[0].online);
    EXPECT_EQ(list.rows()[1].tooltip, "Ann is Offline.");
    EXPECT_FALSE(list.rows()[1].online);
    // Status 3 has the list wording here; the same status in an update reads Online.
    EXPECT_EQ(list.entries()[2].statusText, "[~~Unknown Packet~~]");
    EXPECT_EQ(list.entries()[2].productText, "Diablo II");
    EXPECT_EQ(list.entries()[2].locationName, "Baal");
    ASSERT_EQ(tab.size(), 1);
    EXPECT_TRUE(tab[0][0].toBool());
    EXPECT_TRUE(tab[0][1].toBool()); // it was disabled: the first tab is shown
    ASSERT_EQ(port.lines.size(), 3);
    EXPECT_EQ(port.lines[1].text, "[Friend] Ann is Offline.");
    EXPECT_EQ(port.lines[1].color, Color::Yellow);

    // A second list replaces the first.
    list.onFriendsList(QByteArray(1, 1) + nt("Dee") + state(0, 0, kNoProduct, ""));
    EXPECT_EQ(rowNames(), QStringList{"Dee"});
    // The signal comes again, but its second argument is false because the tab was already
    // enabled, so the view does not jump back to the first tab.
    EXPECT_FALSE(tab.last()[1].toBool());
}

TEST_F(FriendsListTest, WithoutShowFriendMsgsNothingIsShown) {
    listThree();
    // The product differs from the bot's own, so the update is used at once and the silence is due
    // to the setting alone.
    list.onFriendsUpdate(QByteArray(1, 1) + state(3, 2, "PX3W", "Lobby"));
    EXPECT_TRUE(port.lines.isEmpty());
}

TEST_F(FriendsListTest, UpdateUsesTheUpdateTextsAndCopiesTheLocation) {
    listThree();
    // Switched on after the list has come, so its three lines are not recorded and the single line
    // below belongs to the update.
    port.showMsgs = true;
    port.copyLocation = true;
    QSignalSpy copied(&list, &Friendslist::locationCopied);
    list.onFriendsUpdate(QByteArray(1, 1) + state(3, 2, "PX3W", "Lobby"));
    EXPECT_EQ(list.entries()[1].name, "Ann");
    EXPECT_EQ(list.entries()[1].statusText, "Online");
    EXPECT_EQ(list.rows()[1].tooltip,
              "Ann (Online): is using WarCraft III: Frozen Throne in channel Lobby.");
    EXPECT_TRUE(list.rows()[1].online);
    ASSERT_EQ(copied.size(), 1);
    EXPECT_EQ(copied[0][0].toString(), "Lobby");
    ASSERT_EQ(port.lines.size(), 1);
    EXPECT_EQ(port.lines[0].text,
              "[Friend] Ann (Online): is using WarCraft III: Frozen Throne in channel Lobby.");

    // Going offline again.
    list.onFriendsUpdate(QByteArray(1, 1) + state(0, 0, kNoProduct, ""));
    EXPECT_EQ(list.rows()[1].tooltip, "Ann is Offline.");
    EXPECT_FALSE(list.rows()[1].online);
    // Neither update was on the bot's own product, so neither was asked for again.
    EXPECT_TRUE(port.sent.isEmpty());
}

TEST_F(FriendsListTest, UpdateOnTheBotsOwnProductIsAskedAgainABoundedNumberOfTimes) {
    listThree();
    // The update is for Ann and carries the same product bytes as the bot's profile, which makes
    // the list ask again instead of using it.
    const QByteArray sameProduct = QByteArray(1, 1) + state(1, 2, "RATS", "Elsewhere");
    for (int i = 0; i < Friendslist::kMaxReRequests; ++i)
        list.onFriendsUpdate(sameProduct);
    ASSERT_EQ(port.sent.size(), Friendslist::kMaxReRequests);
    EXPECT_EQ(port.sent[0].id, friends::SID_FRIENDSUPDATE);
    // The request is one byte, the position of the friend. Until the limit is reached the entry
    // keeps its old state, so Ann is still Offline.
    EXPECT_EQ(port.sent[0].body, QByteArray(1, 1));
    EXPECT_EQ(list.entries()[1].statusText, "Offline");
    // The next update is taken as it is. Without this bound, a server that keeps giving the same
    // answer would be asked forever.
    list.onFriendsUpdate(sameProduct);
    EXPECT_EQ(port.sent.size(), Friendslist::kMaxReRequests);
    EXPECT_EQ(list.entries()[1].locationName, "Elsewhere");

    // Expansion logons take their own product's updates at once.
    port.product = QStringLiteral("PX3W");
    // Emptied so that any new request would show below.
    port.sent.clear();
    list.onFriendsUpdate(QByteArray(1, 0) + state(1, 2, "PX3W", "W3"));
    EXPECT_TRUE(port.sent.isEmpty());
    EXPECT_EQ(list.entries()[0].locationName, "W3");
}

TEST_F(FriendsListTest, UpdateOfANameWithAGatewayIsAskedAgain) {
    list.onFriendsList(QByteArray(1, 1) + nt("Bob@Azeroth") + state(0, 0, kNoProduct, ""));
    // PXES is not the bot's product, so here the @ in the stored name is what causes the new
    // request.
    list.onFriendsUpdate(QByteArray(1, 0) + state(1, 2, "PXES", "Chan"));
    ASSERT_EQ(port.sent.size(), 1);
    EXPECT_EQ(port.sent[0].body, QByteArray(1, 0));
}

TEST_F(FriendsListTest, RemoveShiftsLaterEntriesUpAndRedraws) {
    listThree();
    // Created after the list was filled, so the one signal counted is that of the removal.
    QSignalSpy redraw(&list, &Friendslist::rowsChanged);
    list.onFriendsRemove(QByteArray(1, 0));
    EXPECT_EQ(rowNames(), (QStringList{"Ann", "Cid"}));
    EXPECT_EQ(list.entries().size(), 2);
    // Position 1 now means Cid. The text expected after the redraw has no full stop behind the
    // game name, unlike the one friendText() gives.
    EXPECT_EQ(list.rows()[1].tooltip,
              "Cid ([~~Unknown Packet~~]): is using Diablo II in the public game Baal");
    EXPECT_EQ(redraw.size(), 1);
}

TEST_F(FriendsListTest, MoveExchangesTheTwoEntries) {
    listThree();
    // Positions 2 and 0 change places and Ann stays in the middle. Moving Cid to the front and
    // shifting the others would give Cid, Bob, Ann instead.
    list.onFriendsPosition(QByteArray("\x02\x00", 2));
    EXPECT_EQ(rowNames(), (QStringList{"Cid", "Ann", "Bob"}));
    EXPECT_EQ(list.entries()[0].locationName, "Baal");
}

TEST_F(FriendsListTest, AddAppendsAnEntry) {
    listThree();
    // A new friend takes the next free position, 3, and existing positions stay valid.
    list.onFriendsAdd(nt("Eve") + state(2, 5, "PXES", "Secret"));
    ASSERT_EQ(list.rows().size(), 4);
    EXPECT_EQ(list.rows()[3].tooltip,
              "Eve (DND Enabled): is using StarCraft: Brood War in the private game Secret.");
}

TEST_F(FriendsListTest, BadMessagesGiveAClearLineAndChangeNothing) {
    listThree();
    const auto before = list.entries().size();
    struct Case {
        const char* what;
        // A pointer to the handler lets one loop run the same checks on handlers for different
        // messages.
        bool (Friendslist::*receive)(const QByteArray&);
        QByteArray body;
    };
    // With three entries the valid positions are 0 to 2, so 7 and 3 are both refused. 200 is
    // negative as a signed char and must be read as unsigned to be seen as too large.
    const Case cases[] = {
        {"update of a missing entry", &Friendslist::onFriendsUpdate,
         QByteArray(1, 7) + state(1, 2, "RATS", "")},
        {"update cut short", &Friendslist::onFriendsUpdate, QByteArray(1, 0) + char(1)},
        {"removal of a missing entry", &Friendslist::onFriendsRemove, QByteArray(1, char(200))},
        {"empty removal", &Friendslist::onFriendsRemove, {}},
        {"move past the end", &Friendslist::onFriendsPosition, QByteArray("\x00\x03", 2)},
        {"add cut short", &Friendslist::onFriendsAdd, nt("Eve") + char(1)},
    };
    for (const Case& c : cases) {
        port.lines.clear();
        // The handler still returns true: the message was recognised, though its content could not
        // be used.
        EXPECT_TRUE((list.*c.receive)(c.body)) << c.what;
        ASSERT_EQ(port.lines.size(), 1) << c.what;
        EXPECT_TRUE(port.lines[0].text.startsWith("[Friends] The friend")) << c.what;
        EXPECT_EQ(port.lines[0].color, Color::Orange) << c.what;
        EXPECT_EQ(list.entries().size(), before) << c.what;
        EXPECT_EQ(rowNames(), (QStringList{"Bob", "Ann", "Cid"})) << c.what;
    }
}

TEST_F(FriendsListTest, AListCutShortKeepsTheWholeFriendsAndSaysSo) {
    // Nine friends are announced, Bob is whole, and "An" has no closing zero. Bob is kept and the
    // problem is reported for friend 2, counted from one.
    list.onFriendsList(QByteArray(1, 9) + nt("Bob") + state(1, 2, "RATS", "Op Bob") + "An");
    EXPECT_EQ(rowNames(), QStringList{"Bob"});
    ASSERT_EQ(port.lines.size(), 1);
    EXPECT_EQ(port.lines[0].text,
              "[Friends] The friends list (0x65) in full could not be used: it "
              "announces 9 friends, but friend 2 is cut short (its name is cut short).");
}

TEST_F(FriendsListTest, DisconnectEmptiesTheViewButKeepsTheEntries) {
    listThree();
    QSignalSpy tab(&list, &Friendslist::tabEnabledChanged);
    list.clearView();
    EXPECT_TRUE(list.rows().isEmpty());
    // Only the rows are emptied, so code that reads the entries still sees the last known friends.
    EXPECT_EQ(list.entries().size(), 3);
    EXPECT_FALSE(list.tabEnabled());
    ASSERT_EQ(tab.size(), 1);
    EXPECT_FALSE(tab[0][0].toBool());
}

TEST_F(FriendsListTest, LookupsForScripts) {
    listThree();
    // The search ignores case. A name that is not found gives an empty entry, so callers check the
    // name, not a pointer.
    EXPECT_EQ(list.findFriend("cID").locationName, "Baal");
    EXPECT_TRUE(list.findFriend("nobody").name.isEmpty());
    const auto online = list.onlineFriends();
    // Ann is offline and left out; the others keep their list order.
    ASSERT_EQ(online.size(), 2);
    EXPECT_EQ(online[0].name, "Bob");
    EXPECT_EQ(online[1].name, "Cid");
}

TEST_F(FriendsListTest, MenuActionsQueueTheServerCommands) {
    // No list has been loaded: these calls work from the name alone. Promotion and removal go out
    // as queued chat commands, while the list request is a message with an empty body.
    list.promote("Bob");
    list.remove("Ann");
    list.requestList();
    ASSERT_EQ(port.queued.size(), 2);
    EXPECT_EQ(port.queued[0], (std::pair<QString, int>{"/f p Bob", 1}));
    EXPECT_EQ(port.queued[1], (std::pair<QString, int>{"/f r Ann", 1}));
    ASSERT_EQ(port.sent.size(), 1);
    EXPECT_EQ(port.sent[0].id, friends::SID_FRIENDSLIST);
    EXPECT_TRUE(port.sent[0].body.isEmpty());
}
