#include "social/profilelookup.h"
#include "socialmessagebytes.h"
#include "social/profilemessages.h"
#include "support/manualclock.h"

#include <gtest/gtest.h>

namespace {

struct FakeSocialPort final : SocialPort {
    struct Piece {
        QString text;
        Rgb color;
        bool more; // the line goes on
    };
    QList<Piece> pieces;
    QList<std::pair<std::uint8_t, QByteArray>> sent;
    QList<std::pair<QString, int>> queued;

    void addChat(const QString& text, Rgb color) override { pieces.append({text, color, false}); }
    void addChatPiece(const QString& text, Rgb color) override { pieces.append({text, color, true}); }
    void sendMessage(std::uint8_t id, const QByteArray& body) override { sent.append({id, body}); }
    void queueLine(const QString& line, int priority) override { queued.append({line, priority}); }
};

QByteArray w(std::uint16_t v) {
    return QByteArray(1, char(v & 0xFF)) + char(v >> 8);
}
// Type, wins, losses, level, decay, experience, rank.
QByteArray ladder(const QByteArray& type, int wins, int losses, int level, int decay, int xp,
                  std::uint32_t rank) {
    return type + w(wins) + w(losses) + by(level) + by(decay) + w(xp) + dw(rank);
}
QByteArray profileReply(std::uint32_t id, const QByteArray& sex, const QByteArray& where,
                        const QByteArray& about) {
    return dw(1) + dw(3) + dw(id) + nt(sex) + nt(where) + nt(about);
}

// 2009-02-13 23:31:30 UTC as a file time.
constexpr std::uint64_t kLastGame = 128790162900000000ull;

// Solo, team, FFA and one unknown ladder; seven race records (the seventh is dropped);
// a 2v2 team with Ann and Bo, a 3v3 with Cy alone, and a 4v4 without partners.
QByteArray fullRecord(std::uint32_t cookie) {
    QByteArray b = dw(cookie) + "con1";
    b += by(4) + ladder("OLOS", 10, 5, 7, 1, 900, 33) + ladder("MAET", 3, 2, 2, 0, 150, 0) +
         ladder(" AFF", 1, 9, 1, 3, 20, 4000) + ladder("XXXX", 99, 99, 99, 99, 99, 99);
    b += by(7) + w(1) + w(0) + w(2) + w(1) + w(3) + w(1) + w(4) + w(1) + w(2) + w(1) + w(8) +
         w(8) + w(500) + w(500);
    b += by(3);
    b += ladder("2SV2", 5, 6, 3, 2, 100, 12) + dw(std::uint32_t(kLastGame)) +
         dw(std::uint32_t(kLastGame >> 32)) + by(2) + nt("Ann") + nt("Bo");
    b += ladder("3SV3", 1, 1, 1, 1, 1, 1) + dw(0) + dw(0) + by(1) + nt("Cy");
    b += ladder("4SV4", 0, 0, 0, 0, 0, 0) + dw(0) + dw(0) + by(0);
    return b;
}

TEST(ProfileMessages, RequestsAreBuiltByteForByte) {
    const QByteArray keys = nt("Profile\\Sex") + nt("Profile\\Location") + nt("Profile\\Description");
    EXPECT_EQ(profiles::profileRequest("Ann", true), dw(1) + dw(3) + dw(1) + nt("Ann") + keys);
    EXPECT_EQ(profiles::profileRequest("Ann", false), dw(1) + dw(3) + dw(0) + nt("Ann") + keys);
    EXPECT_EQ(profiles::ladderRequest(77, "Bo", true), by(4) + dw(77) + nt("Bo") + "PX3W");
    EXPECT_EQ(profiles::ladderRequest(77, "Bo", false), by(4) + dw(77) + nt("Bo") + "3RAW");
}

TEST(ProfileMessages, LadderRecordIsReadIntoEveryMember) {
    const profiles::LadderReply r = profiles::decodeLadderReply(fullRecord(0xABCD));
    const WCUserStats& s = r.stats;
    EXPECT_EQ(r.cookie, 0xABCDu);
    EXPECT_EQ((std::vector<int>{s.SOLOwins, s.SOLOlosses, s.SOLOlevel, s.SOLOXPdecay, s.SOLOXP}),
              (std::vector<int>{10, 5, 7, 1, 900}));
    EXPECT_EQ(s.SOLOrank, 33u);
    EXPECT_EQ((std::vector<int>{s.TEAMwins, s.TEAMlosses, s.TEAMlevel, s.TEAMXP}),
              (std::vector<int>{3, 2, 2, 150}));
    EXPECT_EQ((std::vector<int>{s.FFAwins, s.FFAlosses, s.FFAXPdecay}), (std::vector<int>{1, 9, 3}));
    EXPECT_EQ(s.FFArank, 4000u);
    EXPECT_EQ((std::vector<int>{s.RANDOMwins, s.HUMANwins, s.ORCwins, s.UNDEADwins,
                                s.NIGHTELFwins, s.TOURNAMENTwins, s.TOURNAMENTlosses}),
              (std::vector<int>{1, 2, 3, 4, 2, 8, 8}));
    EXPECT_EQ(s.TotalWins(), 12);
    EXPECT_EQ(s.TotalLosses(), 4);
    EXPECT_DOUBLE_EQ(s.TotalPercent(), 75.0);
    EXPECT_DOUBLE_EQ(s.TournamentPercent(), 50.0);

    ASSERT_EQ(s.ATrecs(), 3);
    EXPECT_EQ((std::vector<std::optional<std::uint8_t>>{s.ATtype(0), s.ATtype(1), s.ATtype(2)}),
              (std::vector<std::optional<std::uint8_t>>{2, 3, 4}));
    EXPECT_EQ(s.ATwins(0), 5);
    EXPECT_EQ(s.ATlosses(0), 6);
    EXPECT_EQ(s.ATlevels(0), 3);
    EXPECT_EQ(s.ATXPdecay(0), 2);
    EXPECT_EQ(s.ATXP(0), 100);
    EXPECT_EQ(s.ATranks(0), 12u);
    EXPECT_EQ(s.ATpartners(0), QString("Ann, Bo"));
    EXPECT_EQ(s.ATpartners(1), QString("Cy"));
    EXPECT_EQ(s.ATpartners(2), QString());
    EXPECT_EQ(s.ATdays(0, QDate(2009, 2, 20)), 7);
    // Outside the arrays there is nothing.
    EXPECT_FALSE(s.ATwins(3).has_value());
    EXPECT_FALSE(s.ATpartners(-1).has_value());
    EXPECT_FALSE(s.ATdays(3, QDate(2009, 2, 20)).has_value());
}

TEST(ProfileMessages, ShortRecordsReadAsFarAsTheyGoWithoutFault) {
    // A read that does not fit gives an empty value and the next, smaller one goes on
    // from the same place, so what follows a cut may be nonsense, but never a fault.
    const QByteArray whole = fullRecord(5);
    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
        const profiles::LadderReply r = profiles::decodeLadderReply(whole.left(cut));
        if (cut >= 4) EXPECT_EQ(r.cookie, 5u) << cut;
        for (int i = 0; i < r.stats.ATrecs(); ++i)
            EXPECT_TRUE(r.stats.ATpartners(i).has_value()) << cut;
    }
    // Cut inside the second team: the first is whole.
    const profiles::LadderReply r = profiles::decodeLadderReply(whole.left(whole.indexOf("3SV3") + 6));
    EXPECT_EQ(r.stats.ATpartners(0), QString("Ann, Bo"));
    EXPECT_EQ(r.stats.ATtype(1), 3);
    // A count of 255 teams with nothing behind it is read as 255 empty teams.
    const profiles::LadderReply big = profiles::decodeLadderReply(dw(1) + dw(0) + by(0) + by(0) + by(255));
    EXPECT_EQ(big.stats.ATrecs(), 255);
    EXPECT_EQ(big.stats.ATwins(254), 0);
}

TEST(WCUserStats, PercentagesAndArrays) {
    struct Case {
        int wins, losses;
        double percent;
    } cases[] = {{0, 0, 0.0}, {12, 4, 75.0}, {1, 2, 33.33}, {2, 1, 66.67}, {1, 0, 100.0}};
    for (const Case& c : cases) {
        WCUserStats s;
        s.HUMANwins = std::uint16_t(c.wins);
        s.ORClosses = std::uint16_t(c.losses);
        s.TOURNAMENTwins = std::uint16_t(c.wins);
        s.TOURNAMENTlosses = std::uint16_t(c.losses);
        EXPECT_DOUBLE_EQ(s.TotalPercent(), c.percent) << c.wins << "/" << c.losses;
        EXPECT_DOUBLE_EQ(s.TournamentPercent(), c.percent);
    }
    WCUserStats s;
    s.setATrecs(2);
    s.setATpartners(1, QStringLiteral("Ann"));
    s.setATwins(5, 3); // outside: ignored
    s.setATrecs(0);    // leaves the arrays as they are
    EXPECT_EQ(s.ATpartners(1), QString("Ann"));
    EXPECT_FALSE(s.ATwins(2).has_value());
    s.setATrecs(1);
    EXPECT_FALSE(s.ATpartners(1).has_value());
}

class ProfileLookupTest : public ::testing::Test {
protected:
    FakeSocialPort port;
    ManualClock clock;
    ProfileLookup lookup{port, clock};
    QList<std::tuple<QString, bool, int>> stats; // name, Frozen Throne, solo wins

    ProfileLookupTest() {
        lookup.setStatsHandler([this](const QString& user, bool tft, const WCUserStats& s) {
            stats.append({user, tft, s.SOLOwins});
        });
    }
};

TEST_F(ProfileLookupTest, ShownProfileHasLabelsAndValuesOnTheirLines) {
    lookup.requestProfile(QStringLiteral("Ann"), true);
    ASSERT_EQ(port.sent.size(), 1);
    EXPECT_EQ(port.sent[0].first, 0x26);
    ASSERT_TRUE(lookup.onProfileReply(profileReply(1, "female", "Köln", "")));
    const QList<FakeSocialPort::Piece> expected{
        {"Sex:\t\t", Color::Yellow, true},        {"female", Color::White, false},
        {"Location:\t", Color::Yellow, true},     {"Köln", Color::White, false},
        {"Description:\r\n", Color::Yellow, true}, {"", Color::White, false}};
    ASSERT_EQ(port.pieces.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(port.pieces[i].text, expected[i].text) << i;
        EXPECT_EQ(port.pieces[i].color, expected[i].color) << i;
        EXPECT_EQ(port.pieces[i].more, expected[i].more) << i;
    }
    EXPECT_TRUE(port.queued.isEmpty());
}

TEST_F(ProfileLookupTest, ProfileSaidInTheChannelStaysOneLineAField) {
    ASSERT_TRUE(lookup.onProfileReply(profileReply(0, "m", "here", "line one\r\n/ban Ann\nend")));
    const QList<std::pair<QString, int>> expected{
        {"[Sex] m", 1}, {"[Location] here", 1}, {"[Description] line one /ban Ann end", 1}};
    EXPECT_EQ(port.queued, expected);
    EXPECT_TRUE(port.pieces.isEmpty());
    // A reply cut short says what it has.
    port.queued.clear();
    ASSERT_TRUE(lookup.onProfileReply(dw(1) + dw(3)));
    EXPECT_EQ(port.queued.size(), 3);
    EXPECT_EQ(port.queued[0].first, "[Sex] ");
}

TEST_F(ProfileLookupTest, LadderReplyGoesToTheRequestOfItsCookieOnce) {
    clock.setTick(500);
    lookup.requestUserStats(QStringLiteral("Ann"), true);
    lookup.requestUserStats(QStringLiteral("Bo"), false); // same tick: its own cookie
    ASSERT_EQ(port.sent.size(), 2);
    EXPECT_EQ(port.sent[0], std::make_pair(std::uint8_t(0x44), profiles::ladderRequest(500, "Ann", true)));
    EXPECT_EQ(port.sent[1], std::make_pair(std::uint8_t(0x44), profiles::ladderRequest(501, "Bo", false)));

    EXPECT_TRUE(lookup.onUserStats(fullRecord(501)));
    EXPECT_TRUE(lookup.onUserStats(fullRecord(500)));
    // Answered cookies are forgotten; unknown ones are not taken.
    EXPECT_FALSE(lookup.onUserStats(fullRecord(500)));
    EXPECT_FALSE(lookup.onUserStats(fullRecord(9)));
    const QList<std::tuple<QString, bool, int>> expected{{"Bo", false, 10}, {"Ann", true, 10}};
    EXPECT_EQ(stats, expected);
    EXPECT_EQ(lookup.pendingStats(), 0u);
}

} // namespace
