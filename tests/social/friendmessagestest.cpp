/*
 * Checks the two halves of friend message handling: decoders that turn a message body into a
 * struct, and functions that turn such a struct into display text. A decoder reports a body cut
 * short in the problem field, which is empty on success, so callers must look at it before using
 * the rest. The text functions take a flag that picks the wording for a list or for an update, and
 * friendText() puts status, product and location together into one sentence.
 */
#include "social/friendmessages.h"
#include "socialmessagebytes.h"

#include <gtest/gtest.h>

using namespace friends;

namespace {

// Takes ints because a value above 127, such as 0xFE, would be a narrowing error in a braced list
// of signed chars. Zero bytes are kept.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

} // namespace

TEST(FriendMessages, ListReadsEveryFriendInOrder) {
    // A count byte comes first, then for each friend the name, status, location, four product
    // bytes and location name.
    const QByteArray body = bytes({2}) + nt("Bob") + state(1, 2, "RATS", "Op Bob") + nt("Ann") +
                            state(0, 0, bytes({0, 0, 0, 0}), "");
    const FriendsList list = decodeList(body);
    EXPECT_TRUE(list.problem.isEmpty()) << list.problem.toStdString();
    ASSERT_EQ(list.friends.size(), 2);
    EXPECT_EQ(list.friends[0].name, "Bob");
    EXPECT_EQ(list.friends[0].status, 1);
    EXPECT_EQ(list.friends[0].location, 2);
    // Product bytes travel reversed: RATS is turned into STAR, while wireProduct keeps them as
    // they came. Ann's four zero bytes become the text 0.
    EXPECT_EQ(list.friends[0].product, "STAR");
    EXPECT_EQ(list.friends[0].wireProduct, "RATS");
    EXPECT_EQ(list.friends[0].locationName, "Op Bob");
    EXPECT_EQ(list.friends[1].name, "Ann");
    EXPECT_EQ(list.friends[1].product, "0");
}

TEST(FriendMessages, OfflineProductIsTheDwordsDecimalText) {
    // The bytes are read with the lowest first: 0x2A is 42 and 0x01 counts 256, which gives 298.
    const FriendAdd add = decodeAdd(nt("Bob") + state(0, 0, bytes({0x2A, 0x01, 0, 0}), ""));
    EXPECT_TRUE(add.problem.isEmpty());
    EXPECT_EQ(add.state.product, "298");
}

TEST(FriendMessages, MessagesCutShortSayWhereAndKeepWhatWasWhole) {
    const QByteArray bob = nt("Bob") + state(1, 2, "RATS", "Op Bob");
    struct Case {
        const char* what;
        QByteArray body;
        int friendsKept;
    };
    // Each body breaks off one field later than the last or lies about its count. Only friends
    // read completely are kept, so a count of 5 with one whole entry keeps one, and half an entry
    // is dropped.
    const Case cases[] = {
        {"empty", {}, 0},
        {"count larger than the entries", bytes({5}) + bob, 1},
        {"name without its end", bytes({2}) + bob + "Ann", 1},
        {"no status", bytes({1}) + nt("Bob"), 0},
        {"half a product", bytes({1}) + nt("Bob") + bytes({1, 2}) + "RA", 0},
        {"location name without its end", bytes({1}) + nt("Bob") + bytes({1, 2}) + "RATSOp", 0},
    };
    for (const Case& c : cases) {
        const FriendsList list = decodeList(c.body);
        EXPECT_FALSE(list.problem.isEmpty()) << c.what;
        EXPECT_EQ(list.friends.size(), c.friendsKept) << c.what;
    }
    EXPECT_FALSE(decodeUpdate(bytes({0, 1})).problem.isEmpty());
    EXPECT_FALSE(decodeUpdate({}).problem.isEmpty());
    EXPECT_FALSE(decodeAdd("Bob").problem.isEmpty());
    // Everything is there except the location name. Even an empty name needs its closing zero, so
    // this counts as cut short.
    EXPECT_FALSE(decodeAdd(nt("Bob") + bytes({1, 2}) + "RATS").problem.isEmpty());
    EXPECT_FALSE(decodeRemove({}).problem.isEmpty());
    EXPECT_FALSE(decodePosition(bytes({1})).problem.isEmpty());
}

TEST(FriendMessages, UpdateRemoveAndPositionReadTheirNumbers) {
    // An update names its friend by position in the list, not by name, so the position byte stands
    // where an added friend has its name.
    const FriendUpdate u = decodeUpdate(bytes({3}) + state(4, 3, "PX3W", "Game"));
    EXPECT_TRUE(u.problem.isEmpty());
    EXPECT_EQ(u.entry, 3);
    EXPECT_EQ(u.state.status, 4);
    EXPECT_EQ(u.state.location, 3);
    EXPECT_EQ(u.state.product, "W3XP");
    EXPECT_EQ(u.state.locationName, "Game");
    const FriendRemove r = decodeRemove(bytes({0xFE}));
    EXPECT_TRUE(r.problem.isEmpty());
    // Positions are unsigned: 0xFE is 254, not -2.
    EXPECT_EQ(r.entry, 0xFE);
    const FriendPosition p = decodePosition(bytes({2, 0}));
    EXPECT_TRUE(p.problem.isEmpty());
    EXPECT_EQ(p.from, 2);
    EXPECT_EQ(p.to, 0);
}

TEST(FriendMessages, StatusTexts) {
    struct Case {
        int status, location;
        const char* listed;
        const char* updated;
    };
    // Status 0 means offline only if the location is 0 as well. With another location the friend
    // is online with nothing special to report, so the text is empty. Status 3 is the one value
    // here whose wording differs between list and update.
    const Case cases[] = {
        {0, 0, "Offline", "Offline"},
        {0, 2, "", ""},
        {1, 2, "Mutual", "Mutual"},
        {2, 2, "DND Enabled", "DND Enabled"},
        {3, 2, "[~~Unknown Packet~~]", "Online"},
        {4, 2, "AFK Enabled", "AFK Enabled"},
        {5, 2, "Unknown", "Unknown"},
        {255, 0, "Unknown", "Unknown"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(statusText(c.status, c.location, false), c.listed) << c.status;
        EXPECT_EQ(statusText(c.status, c.location, true), c.updated) << c.status;
    }
}

TEST(FriendMessages, LocationTexts) {
    struct Case {
        int location, status;
        const char* listed;
        const char* updated;
    };
    // Location 2 also depends on the status: with status 0 the channel is called private. Location
    // 4 ends in a full stop in the list wording only, which shows up again in the whole sentences
    // below.
    const Case cases[] = {
        {0, 1, "", ""},
        {1, 1, "Unavailable(not in a chat room or game)",
         "Unavailable(not in a chat room or game)"},
        {2, 1, "in channel", "in channel"},
        {2, 0, "in a private channel", "in a private channel"},
        {3, 1, "in the public game", "in the public game"},
        {4, 1, "in a private game.", "in a private game"},
        {5, 1, "in the private game", "in the private game"},
        {6, 1, "Unknown", "Unknown"},
        {200, 1, "Unknown", "Unknown"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(locationText(c.location, c.status, false), c.listed) << c.location;
        EXPECT_EQ(locationText(c.location, c.status, true), c.updated) << c.location;
    }
}

TEST(FriendMessages, ProductTexts) {
    // The text 0 of a friend without a product gives nothing at all, while any other code not
    // known here, even a decimal one like 298, gives the unknown phrase.
    const std::pair<const char*, const char*> cases[] = {
        {"0", ""},
        {"WAR3", "WarCraft III Reign of Chaos"},
        {"W3XP", "WarCraft III: Frozen Throne"},
        {"STAR", "StarCraft"},
        {"JSTR", "StarCraft"},
        {"SEXP", "StarCraft: Brood War"},
        {"D2DV", "Diablo II"},
        {"D2XP", "Diablo II: Lord of Destruction"},
        {"W2BN", "an Unknown Product"},
        {"298", "an Unknown Product"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(productText(QString::fromLatin1(code)), text) << code;
}

TEST(FriendMessages, FriendTexts) {
    struct Case {
        int status, location;
        const char* product;
        const char* where;
        bool updated;
        const char* text;
        bool online;
    };
    // Online follows the location, not the status: status 9 at location 0 is offline, the same
    // status at location 7 is online. An empty status text leaves out the brackets and the colon.
    // The double full stop after "private game" comes from the location text's own stop plus the
    // one that ends the sentence.
    const Case cases[] = {
        {1, 2, "STAR", "Op Bob", false, "Bob (Mutual): is using StarCraft in channel Op Bob.",
         true},
        {0, 0, "0", "", false, "Bob is Offline.", false},
        {0, 2, "STAR", "", false, "Bob is using StarCraft in a private channel.", true},
        {3, 3, "W3XP", "g1", false,
         "Bob ([~~Unknown Packet~~]): is using WarCraft III: Frozen Throne in the public game g1.",
         true},
        {3, 3, "W3XP", "g1", true,
         "Bob (Online): is using WarCraft III: Frozen Throne in the public game g1.", true},
        {4, 4, "D2XP", "", false,
         "Bob (AFK Enabled): is using Diablo II: Lord of Destruction in a private game..", true},
        {9, 0, "0", "", false, "Bob is in an unknown state.", false},
        {9, 7, "XXXX", "", true, "Bob is in an unknown state using an Unknown Product Unknown.",
         true},
        {2, 1, "SEXP", "", true,
         "Bob (DND Enabled): is using StarCraft: Brood War Unavailable(not in a chat room or "
         "game).",
         true},
    };
    for (const Case& c : cases) {
        FriendState f;
        f.name = "Bob";
        f.status = std::uint8_t(c.status);
        f.location = std::uint8_t(c.location);
        f.product = QString::fromLatin1(c.product);
        f.locationName = c.where;
        const FriendText t = friendText(f, c.updated);
        EXPECT_EQ(t.text, c.text);
        EXPECT_EQ(t.online, c.online) << c.text;
    }
}
