/*
 * Drives the channel member list of a test bot through joins, updates, removals, position and
 * wildcard selections, bans and load-mode switching, and checks the icon chosen for a member.
 * Members go in through the list's own calls and are read back either as names in join order or as
 * rows of its model, which follow a different order. The fixture first installs its own matcher
 * and statstring describer, so expected texts follow from the small rules here. The icon cases
 * need no bot, since they call a static function.
 */
#include "support/testbot.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// A simple "*" and "?" matcher stands in for the bot's wildcard matching.
bool simpleMatch(const QString& text, const QString& pattern) {
    // The match is case-sensitive and has to cover the whole text. That "t*" selects "Troll"
    // further down therefore depends on the list folding case before it calls this.
    return QRegularExpression(QRegularExpression::anchoredPattern(
                                  QRegularExpression::wildcardToRegularExpression(pattern)))
        .match(text)
        .hasMatch();
}

// GoogleTest builds a new fixture for each test, so members, bans and settings never carry over
// from one test to the next.
struct ChannelFixture : ::testing::Test {
    TestBot t;
    ChannelList& list() { return t->channelList(); }
    ChannelFixture() {
        list().setMatcher(simpleMatch);
        list().setDescribe([](const QString& s) {
            // Only a statstring containing lower-case "clan" gets a tag, so a test decides through
            // the statstring whether a clan appears in the tool tip.
            return StatstringInfo{"described " + s, s.contains("clan") ? "Tag" : "", "H", "3", ""};
        });
    }
    QStringList rows() {
        QStringList out;
        for (int i = 0; i < list().model().rowCount(); ++i)
            out << list().model().row(i).name;
        return out;
    }
};

TEST_F(ChannelFixture, AddsUpdatesAndRemoves) {
    list().AddUser("Alice", 50, "STAR", 0, "RATS 0 0");
    list().AddUser("Oper", 20, "SEXP", 0x02, "");
    list().AddUser("Bob", 10, "W3XP", 0, "PX3W clan");
    EXPECT_EQ(list().Count(), 3);
    // Oper was added second but carries flag 0x02, which moves its row to the top. The other two
    // keep their join order.
    EXPECT_EQ(rows(), (QStringList{"Oper", "Alice", "Bob"}));
    // Row 2 is Bob: his ping gives "10ms", the describer gives "described PX3W clan", and its tag
    // adds "Clan: Tag".
    EXPECT_EQ(list().model().row(2).toolTip, "10ms described PX3W clan Clan: Tag");

    // The same name in other case updates the entry: the new spelling replaces the old one, while
    // a ping of 0 leaves the stored 50 alone.
    list().AddUser("ALICE", 0, "", 0, "");
    EXPECT_EQ(list().Count(), 3);
    EXPECT_EQ(rows().size(), 3); // no new row for a member already present
    EXPECT_EQ(list().FindMember("alice").Username, "ALICE");
    EXPECT_EQ(list().FindMember("alice").Ping, 50);

    // A lookup that finds nobody yields a member with an empty name and a ping of 0, so callers
    // can tell a miss by the empty name.
    EXPECT_EQ(list().FindMember("").Username, "");
    EXPECT_EQ(list().FindMember("nobody").Ping, 0);

    list().DelUser("oper");
    EXPECT_EQ(list().GetChannelList(true), (QStringList{"ALICE", "Bob"}));
    list().DrawChannelList();
    EXPECT_EQ(rows(), (QStringList{"ALICE", "Bob"}));
}

// Every result starts with an empty entry, even when nobody matches, so real names begin at index
// 1. Positions count from 1 in join order: user4 is at position 4 although its operator flag moves
// its row. With operators left out, "%3-5" loses user4, and an end past the last member, as in
// "%9-99", stops at user10.
TEST_F(ChannelFixture, PositionRangesAndPatterns) {
    for (int i = 1; i <= 10; ++i)
        list().AddUser(QString("user%1").arg(i), 1, "STAR", i == 4 ? 0x02 : 0, "");
    const struct {
        const char* wc;
        bool allowOps;
        QStringList expected;
    } cases[] = {
        {"%3-5", true, {"", "user3", "user4", "user5"}},
        {"%3-5", false, {"", "user3", "user5"}},
        {"%9", true, {"", "user9", "user10"}},
        {"%9-99", true, {"", "user9", "user10"}},
        {"user1*", true, {"", "user1", "user10"}},
        {"nobody", true, {""}},
        // Not a range: nobody rather than the whole channel.
        {"%", true, {""}},
        {"%abc", true, {""}},
        {"%3-x", true, {""}},
        {"%-", true, {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wc);
        EXPECT_EQ(list().WildCardChannel(c.wc, c.allowOps), c.expected);
    }
}

TEST_F(ChannelFixture, SquelchSelectionsLeaveTheBotOut) {
    t->setBotName("Tarrow");
    list().AddUser("Tarrow", 1, "STAR", 0, "");
    list().AddUser("Troll", 1, "STAR", 0x20, "");
    list().AddUser("Tom", 1, "STAR", 0, "");
    EXPECT_EQ(list().SquelchWildCard("t*"), (QStringList{"", "Troll", "Tom"}));
    // Only members with flag 0x20 can be unsquelched, so Tom is missing here. The squelch
    // selection above does not look at that flag and includes Troll.
    EXPECT_EQ(list().UnSquelchWildCard("t*"), (QStringList{"", "Troll"}));
}

TEST_F(ChannelFixture, BannedListKeysIgnoreGatewayAndCase) {
    list().AddBanned("Evil@Azeroth");
    EXPECT_TRUE(list().isBanned("EVIL"));
    // The same user without a gateway is a duplicate, so the count stays at 1 and the first stored
    // key, "evil@azeroth", remains.
    list().AddBanned("evil");
    EXPECT_EQ(list().GetBanCount(), 1);
    for (const char* name : {"a", "b", "c", "d"})
        list().AddBanned(name);
    EXPECT_EQ(list().GetBannedList(), "Banned: evil@azeroth, a, b, c, d\r\nBanned: (5 users)");
    list().AddBanned("e");
    // A line holds five names. The sixth opens a new line, and the total then follows it directly
    // instead of standing on a line of its own.
    EXPECT_EQ(list().GetBannedList(), "Banned: evil@azeroth, a, b, c, d, \r\nBanned: e(6 users)");
    EXPECT_EQ(list().WCUnban("evil*"), QStringList{"evil@azeroth"});
    list().RemBanned("A");
    // Six bans less the one lifted by the pattern and "a" leave four, so WCUnban removes what it
    // returns.
    EXPECT_EQ(list().GetBanCount(), 4);
}

TEST_F(ChannelFixture, LoadModeBounds) {
    std::vector<bool> switched;
    list().setLoadModeSwitch([&](bool on) {
        switched.push_back(on);
        // The switch also stores the state, so the bot's LoadMode agrees with the recorded calls
        // while members come and go.
        t->channel().LoadMode = on;
    });
    t->settings().LoadUpper = 3;
    t->settings().LoadLower = 4;
    for (int i = 0; i < 6; ++i)
        list().AddUser(QString("u%1").arg(i), 1, "STAR", 0, "");
    EXPECT_TRUE(switched.empty()); // an upper bound below 4 never starts load mode

    list().Clear();
    // The fifth member reaches the upper bound and switches load mode on. Removing u0 leaves four,
    // which is the lower bound set above, and switches it off.
    t->settings().LoadUpper = 5;
    for (int i = 0; i < 5; ++i)
        list().AddUser(QString("u%1").arg(i), 1, "STAR", 0, "");
    EXPECT_EQ(switched, std::vector<bool>{true});
    list().DelUser("u0");
    EXPECT_EQ(switched, (std::vector<bool>{true, false}));

    t->settings().LoadLower = 2;
    // Even removing an unknown name checks the lower bound: 2 is below 3, so it is replaced by 18
    // and reported in the chat.
    list().DelUser("nobody");
    EXPECT_EQ(t->settings().LoadLower, 18);
    EXPECT_EQ(t.chatLines().last(), "[10:30:15][Bot] Load lower bound should not be below 3; defaulting to 18.");
}

// Flags decide before the product: STAR gives 6 without flags, but 1 with 0x02 and 10 with 0x20.
// Tier and race matter for WAR3 and W3XP, where a tier or race outside the known ones falls back
// to 11 for WAR3 and to 8 for W3XP.
TEST(ChannelListIcons, ByFlagsProductTierAndRace) {
    const struct {
        std::uint32_t flags;
        const char* product;
        const char* tier;
        const char* race;
        int icon;
    } cases[] = {
        {0x20, "STAR", "", "", 10}, {0x02, "STAR", "", "", 1},  {0, "STAR", "", "", 6},
        {0, "SEXP", "", "", 7},     {0, "CHAT", "", "", 2},     {0, "WCRF", "", "", 63},
        {0, "WCGO", "", "", 62},    {0, "XXXX", "", "", 8},     {0, "WAR3", "1", "H", 11},
        {0, "WAR3", "2", "U", 12},  {0, "WAR3", "5", "R", 31},  {0, "WAR3", "6", "H", 11},
        {0, "WAR3", "3", "T", 11},  {0, "W3XP", "2", "H", 32},  {0, "W3XP", "6", "U", 61},
        {0, "W3XP", "1", "O", 11},  {0, "W3XP", "7", "O", 8},   {0, "W3XP", "3", "X", 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.product) + c.tier + c.race);
        EXPECT_EQ(ChannelList::iconFor("someone", c.flags, c.product, c.tier, c.race), c.icon);
    }
    // The name alone changes the result here, since STAR without flags gives 6 for "someone".
    EXPECT_EQ(ChannelList::iconFor("TarrowDev@Azeroth", 0, "STAR", "", ""), 65);
}

} // namespace
