#include "testserver/floodrule.h"

#include <gtest/gtest.h>

#include <vector>

using namespace testserver;

namespace testserver {
void PrintTo(FloodVerdict v, std::ostream* os) {
    static const char* const names[] = {"Pass", "Drop", "DropSilent", "Disconnect"};
    *os << names[int(v)];
}
} // namespace testserver

namespace {

struct Line {
    std::int64_t at;
    int bytes;
    const char* prefix = ""; // "/me " for emotes
};

std::vector<FloodVerdict> run(FloodAccount& account, const std::vector<Line>& lines) {
    std::vector<FloodVerdict> out;
    for (const Line& l : lines) {
        QByteArray text(l.prefix);
        text += QByteArray(std::max<int>(0, l.bytes - int(text.size())), 'x');
        out.push_back(account.charge(text, l.at));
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
constexpr auto S = FloodVerdict::DropSilent;
constexpr auto X = FloodVerdict::Disconnect;

TEST(QuotaFloodAccount, UnitsDropsAndDisconnects) {
    struct Case {
        const char* what;
        std::vector<Line> lines;
        std::vector<FloodVerdict> expected;
    };
    const Case cases[] = {
        {"a line a second loses every line after the fourth",
         steady(8, 1000, 20),
         {P, P, P, P, D, D, D, D}},
        {"a line every 1.3 s is fine", steady(12, 1300, 20), std::vector<FloodVerdict>(12, P)},
        {"a line costs ceil(bytes / 40): 41 bytes are two units", steady(3, 0, 41), {P, P, D}},
        {"40 bytes are one unit", steady(5, 0, 40), {P, P, P, P, D}},
        {"lines over 200 bytes are dropped unseen and uncharged",
         {{0, 201}, {0, 200}, {0, 1}},
         {S, D, D}},
        {"/me costs two units", {{0, 60, "/me "}, {0, 4, "/me "}, {0, 1}}, {P, P, D}},
        {"dropped lines count: ten units in the window close",
         steady(10, 0, 10),
         {P, P, P, P, D, D, D, D, D, X}},
        {"units expire five seconds after their line",
         {{0, 160}, {4999, 1}, {5000, 120}},
         {P, D, P}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuotaFloodAccount account;
        EXPECT_EQ(run(account, c.lines), c.expected);
    }
}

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
        DrainingFloodAccount account;
        EXPECT_EQ(run(account, c.lines), c.expected);
    }
}

TEST(FloodRuleNames, RoundTripAndRejectUnknown) {
    for (FloodRuleKind kind : {FloodRuleKind::Off, FloodRuleKind::Own, FloodRuleKind::Quota})
        EXPECT_EQ(floodRuleFromName(floodRuleName(kind)), kind);
    EXPECT_EQ(floodRuleFromName(" QUOTA "), FloodRuleKind::Quota);
    EXPECT_EQ(floodRuleFromName("fast"), std::nullopt);
}

} // namespace
