/*
 * Feeds text to AddChat and checks where it ends up: the coloured runs of the chat view, the day's
 * log file, or the buffer that fills while the view is locked. Settings choose between view and
 * log and decide how colour codes and stamps are treated. A third argument of true keeps the line
 * open, so the next call continues it without a stamp of its own. The test clock stands at
 * 10:30:15 on 14 December 2026 until a test moves it, and it supplies both stamps and log names.
 */
#include "support/testbot.h"

#include <gtest/gtest.h>

namespace {

const QString A = QString(QChar(0x00C1)); // colour-code mark
const QString Y = QString(QChar(0x00FF)); // first character of a game colour code

std::vector<std::pair<QString, Rgb>> runs(Bot& bot) {
    std::vector<std::pair<QString, Rgb>> out;
    for (const ChatRun& run : bot.chatView().runs())
        out.emplace_back(run.text, run.color);
    return out;
}

using Runs = std::vector<std::pair<QString, Rgb>>;

TEST(ChatOutput, ColourCodesFollowTheFilterMode) {
    // Q and R after the mark select silver and green. Mode 0 applies them over the cyan passed in,
    // mode 1 removes the codes and keeps cyan, and mode 2 shows them as text. In mode 1 the two
    // pieces stay separate runs although their colour is the same.
    const QString text = A + "QHello " + A + "Rworld";
    const struct {
        int filter;
        Runs expected;
    } cases[] = {
        {0, {{"[10:30:15]", Color::White}, {"Hello ", Color::Silver}, {"world", Color::Green}}},
        {1, {{"[10:30:15]", Color::White}, {"Hello ", Color::Cyan}, {"world", Color::Cyan}}},
        {2, {{"[10:30:15]", Color::White}, {text, Color::Cyan}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        TestBot t;
        t->settings().FilterColor = std::uint8_t(c.filter);
        t->AddChat(text, Color::Cyan);
        EXPECT_EQ(runs(t.bot()), c.expected);
    }
}

TEST(ChatOutput, UnknownCodeLetterIsDroppedAndTakesTheGivenColour) {
    TestBot t;
    t->AddChat("x" + A + "yz", Color::Yellow);
    EXPECT_EQ(runs(t.bot()),
              (Runs{{"[10:30:15]", Color::White}, {"x", Color::Yellow}, {"z", Color::Yellow}}));
}

TEST(ChatOutput, GameColourCodesAreRemovedOnlyInFilterModeOne) {
    // With 1, : or i as its third character, a code is removed whole. z is no such character, so
    // only the two before it go and z stays, which gives "red " + x + y + z.
    const QString text = Y + "c1red " + Y + "c:x" + Y + "ciy" + Y + "cz";
    TestBot shown;
    shown->AddChat(text, Color::White);
    EXPECT_TRUE(shown->chatView().plainText().endsWith(text));

    TestBot filtered;
    filtered->settings().FilterColor = 1;
    filtered->AddChat(text, Color::White);
    EXPECT_TRUE(filtered->chatView().plainText().endsWith("red xyz"));
}

TEST(ChatOutput, PiecesMakeOneLineWithOneStamp) {
    TestBot t;
    t->settings().Logging = true;
    t->AddChat("first", Color::White);
    t.clock().advance(2000);
    t->AddChat("Hello ", Color::Green, true);
    t->AddChat("world", Color::Yellow);
    // Only the piece that opens a line is stamped, here two seconds after the start. In the log,
    // unlike the view, the first line stands without a stamp.
    EXPECT_EQ(t.chatLines(), (QStringList{"[10:30:15]first", "[10:30:17]Hello world"}));
    EXPECT_EQ(t.readFile("logs/12-14-26.log"), "first\r\n[10:30:17]Hello world\r\n");
}

TEST(ChatOutput, MillisecondStamps) {
    TestBot t;
    t.clock().advance(42);
    t->settings().UseMilli = true;
    t->AddChat("x", Color::White);
    EXPECT_EQ(t.chatLines().first(), "[10:30:15:042]x");
}

TEST(ChatOutput, StampsAtTheEdgesOfTheDay) {
    // The rows pin down zero padding, with 9 ms shown as 009, and cutting instead of rounding:
    // 23:59:59.999 without milliseconds stays 23:59:59.
    const struct {
        QTime time;
        bool milli;
        const char* stamp;
    } cases[] = {
        {QTime(0, 0, 0, 0), false, "[00:00:00]"},     {QTime(0, 0, 0, 0), true, "[00:00:00:000]"},
        {QTime(9, 5, 7, 9), true, "[09:05:07:009]"},  {QTime(12, 0, 59, 90), true, "[12:00:59:090]"},
        {QTime(23, 59, 59, 999), false, "[23:59:59]"}, {QTime(23, 59, 59, 999), true, "[23:59:59:999]"},
    };
    for (const auto& c : cases) {
        TestBot t;
        t.clock().setNow(QDateTime(QDate(2026, 12, 14), c.time));
        t->settings().UseMilli = c.milli;
        t->AddChat("x", Color::White);
        EXPECT_EQ(t.chatLines().first(), QString(c.stamp) + "x") << c.stamp;
    }
}

TEST(ChatOutput, RichTextMarkupIsDefused) {
    TestBot t;
    t->AddChat("{\\rtf1\\ansi evil}", Color::White);
    EXPECT_TRUE(t->chatView().plainText().endsWith("{/rtf1/ansi evil}"));
}

TEST(ChatOutput, LongLinesAfterShortOnesKeepTheViewBounded) {
    TestBot t;
    // These lines take 13 characters each (10 + 1 + 2) and a long one takes 1012, so one long line
    // must push out about 78 short ones. Removing a single line per call would let the view grow
    // past the bound.
    for (int i = 0; i < 2000; ++i)
        t->AddChat("s", Color::White);
    const QString longLine(1000, 'y');
    for (int i = 0; i < 200; ++i) {
        t->AddChat(longLine, Color::White);
        ASSERT_LT(t->chatView().length(), ChatOutput::kViewLimit + 1100) << i;
    }
    EXPECT_TRUE(t->chatView().plainText().endsWith(longLine));
}

TEST(ChatOutput, ViewIsTrimmedAtTheLimit) {
    TestBot t;
    const QString line(100, 'x');
    for (int i = 0; i < 1000; ++i)
        t->AddChat(line + QString::number(i), Color::White);
    // Each line is 10 (stamp) + 100 + digits + 2 (break): the view stays within a line or
    // two of the limit.
    EXPECT_LT(t->chatView().length(), ChatOutput::kViewLimit + 250);
    EXPECT_GT(t->chatView().length(), ChatOutput::kViewLimit - 240);
    EXPECT_TRUE(t->chatView().plainText().endsWith(line + "999"));
    EXPECT_TRUE(t->chatView().plainText().startsWith("[10:30:15]"));
}

TEST(ChatOutput, OneHugeLineIsRemovedWholeWhenTheNextComes) {
    TestBot t;
    t->AddChat(QString(20000, 'x'), Color::White);
    t->AddChat("next", Color::White);
    EXPECT_EQ(t->chatView().plainText(), "[10:30:15]next");
}

TEST(ChatOutput, LockHoldsLinesBackAndCapsTheBuffer) {
    TestBot t;
    t->chat().toggleChatLock();
    EXPECT_TRUE(t->chatView().plainText().endsWith("Press Ctrl + L to unlock."));
    const qsizetype before = t->chatView().length();
    t->AddChat("held one", Color::Red);
    t->AddChat("held two", Color::Red);
    EXPECT_EQ(t->chatView().length(), before);
    // The first held line has no stamp in the buffer because it gets one when the buffer is
    // dumped; the later ones bring theirs.
    EXPECT_EQ(t->chat().lockBuffer(), "held one\r\n[10:30:15]held two\r\n");

    t->chat().toggleChatLock();
    EXPECT_TRUE(t->chat().lockBuffer().isEmpty());
    // The held text ends with its own line break, so an empty line follows it.
    const QStringList lines = t.chatLines();
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.mid(lines.size() - 4),
              (QStringList{"[10:30:15]Chat window unlocked, dumping buffer...",
                           "[10:30:15]held one", "[10:30:15]held two", ""}));
    // The buffer keeps plain text, so lines given in red come back white.
    EXPECT_EQ(t->chatView().runs().back().color, Color::White);

    t->chat().toggleChatLock();
    // 102 characters for the first held line, 112 for each after it: the 45th passes 5000.
    for (int i = 0; i < 45; ++i)
        t->AddChat(QString(100, 'a'), Color::White);
    // After 44 lines the buffer holds 102 + 43 * 112 = 4918 characters, and the 45th would make it
    // 5030. The notice takes the place of the text and has no line break, so the next held line
    // follows it directly.
    EXPECT_EQ(t->chat().lockBuffer(), "Buffer is too large and has been cleared.");
    t->AddChat("after", Color::White);
    EXPECT_EQ(t->chat().lockBuffer(),
              "Buffer is too large and has been cleared.[10:30:15]after\r\n");
}

TEST(ChatOutput, LogOnlyModeStampsEachLine) {
    TestBot t;
    t->settings().Logging = true;
    t->settings().ChatWindow = false;
    t->AddChat("one", Color::White);
    t->AddChat("two", Color::White, true);
    t->AddChat(" more", Color::White);
    EXPECT_TRUE(t->chatView().isEmpty());
    EXPECT_EQ(t.readFile("logs/12-14-26.log"), "one\r\n[10:30:15]two more\r\n");
}

TEST(ChatOutput, NothingHappensWithoutLogAndView) {
    TestBot t;
    t->settings().ChatWindow = false;
    t->AddChat("one", Color::White);
    EXPECT_TRUE(t->chatView().isEmpty());
    EXPECT_FALSE(t->chat().atLineStart());
}

TEST(ChatOutput, LineCompletedAfterMidnightGoesToTheNewDay) {
    TestBot t;
    t->settings().Logging = true;
    t.clock().setNow(QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59)));
    t->AddChat("late ", Color::White, true);
    t.clock().setNow(QDateTime(QDate(2026, 12, 15), QTime(0, 0, 1)));
    t->AddChat("and done", Color::White);
    // The log gets the line when it is completed and takes its file name from that moment, so the
    // part added before midnight goes to the new day too.
    EXPECT_EQ(t.readFile("logs/12-15-26.log"), "late and done\r\n");
    EXPECT_TRUE(t.readFile("logs/12-14-26.log").isEmpty());
}

TEST(ChatOutput, JoinLeaveToggle) {
    TestBot t;
    t->chat().toggleJoinLeaveMessages();
    t->chat().toggleJoinLeaveMessages();
    EXPECT_TRUE(t->settings().JoinLeaveMsg);
    const QStringList lines = t.chatLines();
    EXPECT_EQ(lines[0], "[10:30:15]-- Join/Leave Messages Disabled --");
    EXPECT_EQ(lines[1], "[10:30:15]-- Join/Leave Messages Enabled --");
    EXPECT_EQ(t->chatView().runs().back().color, Color::Magenta);
}

} // namespace
