/*
 * Feeds timed lines to the flood accounts and compares the verdict on each with a table. run()
 * builds the text of every line and charges it to one account, whose state carries over from line
 * to line, so a case is a history and its order matters. Times are plain numbers given by the
 * tables, so no test waits. The sender's error texts and the rule names are checked apart from the
 * verdicts.
 */
#include "testserver/floodrule.h"

#include <gtest/gtest.h>

#include <vector>

using namespace testserver;

namespace testserver {
// Stands in the enum's namespace so that GoogleTest finds it by argument-dependent lookup. The
// names are indexed by the enum's value and must keep its order.
void PrintTo(FloodVerdict v, std::ostream* os) {
    static const char* const names[] = {"Pass", "Drop", "TooLong", "Ignored", "Disconnect"};
    *os << names[int(v)];
}
} // namespace testserver

namespace {

struct Line {
    std::int64_t at;
    int bytes;
    const char* prefix = ""; // "/me " for emotes
    bool inChannel = true;
};

std::vector<FloodVerdict> run(FloodAccount& account, const std::vector<Line>& lines) {
    std::vector<FloodVerdict> out;
    for (const Line& l : lines) {
        QByteArray text(l.prefix);
        // `bytes` is the length of the whole line, prefix included: 8 with "/me " gives "/me
        // xxxx". A prefix longer than `bytes` stays uncut.
        text += QByteArray(std::max<int>(0, l.bytes - int(text.size())), 'x');
        out.push_back(account.charge(text, l.at, l.inChannel).verdict);
    }
    return out;
}

// Lines of `bytes` every `gapMs`, `count` of them.
std::vector<Line> steady(int count, std::int64_t gapMs, int bytes) {
    std::vector<Line> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back({i * gapMs, bytes});
    return lines;
}

constexpr auto P = FloodVerdict::Pass;
constexpr auto D = FloodVerdict::Drop;
constexpr auto L = FloodVerdict::TooLong;
constexpr auto I = FloodVerdict::Ignored;
constexpr auto X = FloodVerdict::Disconnect;

TEST(QuotaFloodAccount, UnitsDropsAndDisconnects) {
    struct Case {
        const char* what;
        std::vector<Line> lines;
        std::vector<FloodVerdict> expected;
    };
    // Five units in the window drop a line and ten disconnect. At one line a second, the fifth
    // line makes five units; at 5000 ms the first has expired, but the dropped one still counts,
    // so it is five again. Windows go by whole seconds: 160 bytes at 999 ms are four units of
    // second 0 and gone at 5000, while those sent at 1000 last until 6000. After a 201-byte line,
    // 200 bytes give Drop and not Disconnect, which shows that the first cost nothing.
    const Case cases[] = {
        {"a line a second loses every line after the fourth",
         steady(8, 1000, 20),
         {P, P, P, P, D, D, D, D}},
        {"a line every 1.3 s is fine", steady(12, 1300, 20), std::vector<FloodVerdict>(12, P)},
        {"a line costs ceil(bytes / 40): 41 bytes are two units", steady(3, 0, 41), {P, P, D}},
        {"40 bytes are one unit", steady(5, 0, 40), {P, P, P, P, D}},
        {"lines over 200 bytes are dropped uncharged", {{0, 201}, {0, 200}, {0, 1}}, {L, D, D}},
        {"messages over 255 bytes are not read", {{0, 256}, {0, 255}, {0, 160}}, {I, L, P}},
        {"an empty line is one unit", steady(5, 0, 0), {P, P, P, P, D}},
        {"/me costs its whole line and again its message",
         {{0, 8, "/me "}, {0, 8, "/me "}, {0, 1}},
         {P, P, D}},
        {"a long /me is charged twice by length", {{0, 100, "/me "}}, {D}},
        {"talk outside a channel costs nothing", {{0, 160, "", false}, {0, 160}}, {P, P}},
        {"dropped lines count: ten units in the window close",
         steady(10, 0, 10),
         {P, P, P, P, D, D, D, D, D, X}},
        {"units expire at the fifth whole second after their line",
         {{0, 160}, {4999, 1}, {5000, 120}},
         {P, D, P}},
        {"a line late in a second leaves the window early", {{999, 160}, {5000, 160}}, {P, P}},
        {"a line early in a second stays five seconds", {{1000, 160}, {5999, 1}}, {P, D}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuotaFloodAccount account;
        EXPECT_EQ(run(account, c.lines), c.expected);
    }
}

// What the sender is told: the quota and length texts, and for commands a warning after.
TEST(QuotaFloodAccount, TellsTheSenderAsTheEmulatorDoes) {
    const QByteArray quota = QuotaFloodAccount::kQuotaText;
    const QByteArray length = QuotaFloodAccount::kLineTooLongText;
    const QByteArray tooFast = QuotaFloodAccount::kCommandTooFastText;
    struct Case {
        const char* what;
        QByteArray line;
        QList<QByteArray> errors;
    };
    // The errors are compared in order, so the warning has to follow the quota or length text. The
    // emote is 104 bytes, three units, and would pass with the one already charged; its 100-byte
    // message adds three more and makes seven.
    const Case cases[] = {
        {"talk over the quota", QByteArray(160, 'x'), {quota}},
        {"a whisper over the quota", "/w someone " + QByteArray(149, 'x'), {quota, tooFast}},
        {"an emote dropped for its message", "/me " + QByteArray(100, 'x'), {quota}},
        {"talk over 200 bytes", QByteArray(201, 'x'), {length}},
        {"a command over 200 bytes", "/w someone " + QByteArray(190, 'x'), {length, tooFast}},
        {"over 255 bytes", QByteArray(256, 'x'), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuotaFloodAccount account;
        // This one unit is what lifts the 160-byte lines, four units each, to the limit of five.
        ASSERT_EQ(account.charge("one unit", 0, true).verdict, FloodVerdict::Pass);
        EXPECT_EQ(account.charge(c.line, 0, true).errors, c.errors);
    }
}

// The expected verdicts fit a drain of one per millisecond. Six 20-byte lines at once charge 6 *
// 1400 = 8400, over the limit. A 250-byte line charges 3700, which 3.7 s just drains; at 3 s each
// line leaves 700 more, so the seventh reaches 7900 and the eighth 8600.
TEST(DrainingFloodAccount, ChargeDrainsWithTime) {
    struct Case {
        const char* what;
        std::vector<Line> lines;
        std::vector<FloodVerdict> expected;
    };
    // A short line charges 1200 + 10 per byte; above 8000 the client is cut.
    const Case cases[] = {
        {"five 20-byte lines at once pass, the sixth cuts", steady(6, 0, 20), {P, P, P, P, P, X}},
        {"a 40-byte line every two seconds goes on forever", steady(200, 2000, 40),
         std::vector<FloodVerdict>(200, P)},
        {"250-byte lines every 3.7 s go on forever", steady(100, 3700, 250),
         std::vector<FloodVerdict>(100, P)},
        {"250-byte lines every 3 s are cut at the eighth",
         steady(8, 3000, 250),
         {P, P, P, P, P, P, P, X}},
        {"a pause empties the charge",
         {{0, 200}, {0, 200}, {8000, 200}, {8000, 200}},
         {P, P, P, P}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new account for each case, so no charge carries over from the one before.
        DrainingFloodAccount account;
        EXPECT_EQ(run(account, c.lines), c.expected);
    }
}

TEST(FloodRuleNames, RoundTripAndRejectUnknown) {
    for (FloodRuleKind kind : {FloodRuleKind::Off, FloodRuleKind::Own, FloodRuleKind::Quota})
        EXPECT_EQ(floodRuleFromName(floodRuleName(kind)), kind);
    // Reading a name ignores case and surrounding blanks; an unknown name gives no rule instead of
    // a default.
    EXPECT_EQ(floodRuleFromName(" QUOTA "), FloodRuleKind::Quota);
    EXPECT_EQ(floodRuleFromName("fast"), std::nullopt);
}

} // namespace
