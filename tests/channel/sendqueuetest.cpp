/*
 * Checks the send queue and its flood model: order by priority, the size limit, holding and
 * dropping lines, rewriting names, UTF-8 encoding and the cost of each line. QueueAdd sends at
 * once when the flood budget allows and otherwise leaves the line for the timer, so tests that
 * need waiting lines charge the budget first. Virtual time then drains the budget and lets the
 * lines go. The FloodModel tests skip the bot and pass tick values in directly.
 */
#include "net/tcpconnection.h"
#include "support/testbot.h"

#include <gtest/gtest.h>

namespace {

// A bot that is online and records the chat lines it sends.
struct QueueFixture : ::testing::Test {
    TestBot t;
    QStringList sent;
    QueueFixture() {
        t->connection().setOnline(true);
        t->setBotName("TarrowBot");
        t->queue().setChatSender([this](const QByteArray& bytes) { sent << QString::fromUtf8(bytes); });
    }
    SendQueue& q() { return t->queue(); }
    // Reads the queue by index without removing anything, from the next line to leave to the last.
    QStringList waiting() {
        QStringList out;
        for (int i = 0; i < q().QueueCount(); ++i)
            out << q().text(i);
        return out;
    }
};

TEST_F(QueueFixture, HigherPrioritiesLeaveFirstAndEqualOnesKeepTheirOrder) {
    q().flood().charge(2000); // everything waits for the timer
    q().QueueAdd("one", 1);
    q().QueueAdd("three-a", 3);
    q().QueueAdd("three-b", 3);
    EXPECT_TRUE(sent.isEmpty());
    t.timers().advance(120000);
    EXPECT_EQ(sent, (QStringList{"three-a", "three-b", "one"}));
}

TEST_F(QueueFixture, TwentySixthLine) {
    q().flood().charge(100000);
    for (int i = 0; i < 25; ++i)
        q().QueueAdd(QString("line %1").arg(i), 1);
    q().QueueAdd("late", 1);
    EXPECT_EQ(q().QueueCount(), 25);
    EXPECT_EQ(q().text(24), "late");
    q().QueueAdd("urgent", 4);
    EXPECT_EQ(q().text(0), "urgent");
    EXPECT_EQ(q().text(24), "line 23"); // "late" fell off the end
    EXPECT_TRUE(q().text(25).isEmpty());
}

// In this mode priority 1 waits however much time passes, while priority 2 still goes at once. The
// held lines keep their order and leave once the mode is back to 0 and the queue is pumped.
TEST_F(QueueFixture, FloodModeTwoHoldsOrdinaryLines) {
    t->channel().FloodMode = 2;
    q().QueueAdd("hello", 1);
    q().QueueAdd("again", 1);
    t.timers().advance(60000);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(waiting(), (QStringList{"hello", "again"}));
    q().QueueAdd("/kick x", 2);
    EXPECT_EQ(sent, QStringList{"/kick x"});
    t->channel().FloodMode = 0;
    q().QueuePump();
    t.timers().advance(60000);
    EXPECT_EQ(sent, (QStringList{"/kick x", "hello", "again"}));
}

// Names in commands get a star on this product, but a name that has one is not given a second, and
// emotes and plain talk are left alone. The star goes right after the first blank, so "/kick  Bob"
// with two blanks becomes "/kick * Bob".
TEST_F(QueueFixture, DiabloTwoAddressing) {
    t->setLogonProduct("PX2D");
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"/w Bob hi", "/w *Bob hi"},     {"/ban *Bob x", "/ban *Bob x"}, {"/me waves", "/me waves"},
        {"/w", "/w"},                    {"hello Bob", "hello Bob"},     {"/kick  Bob", "/kick * Bob"},
        {"/whois Bob ", "/whois *Bob"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        sent.clear();
        // Lets the charge of the previous case drain, so that this line goes out inside QueueAdd
        // instead of waiting for the timer.
        t.clock().advance(60000);
        q().QueueAdd(c.in, 1);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0], c.out);
    }
}

TEST(FloodModel, ChargesByLength) {
    FloodModel flood;
    EXPECT_EQ(flood.FloodDelay(415, 100000, 0), 0);
    FloodModel other;
    // One character more than 415 is over the limit by a single unit, and a unit takes 14 ms to
    // drain.
    EXPECT_EQ(other.FloodDelay(416, 100000, 0), 14);
    EXPECT_EQ(other.budget(), 0); // nothing charged when the line must wait

    FloodModel drains;
    EXPECT_EQ(drains.FloodDelay(100, 100000, 0), 0);
    EXPECT_EQ(drains.budget(), 285);
    // The budget of 285 needs 285 * 14 = 3990 ms to drain. One step of 14 ms before that, a single
    // unit is left, and just after it none is.
    drains.DrainFloodBudget(100000 + 3990 - 14, 0);
    EXPECT_EQ(drains.budget(), 1);
    drains.DrainFloodBudget(100000 + 3990 + 1, 0);
    EXPECT_EQ(drains.budget(), 0);
}

TEST(FloodModel, DrainWorksAcrossTheTickWrap) {
    FloodModel flood;
    EXPECT_EQ(flood.FloodDelay(100, 0xFFFFFF00u, 0), 0);
    // 1400 ms drain 100 units, 285 - 100 = 185. The wrap comes 256 ms in, so the elapsed time has
    // to be taken as an unsigned 32-bit difference.
    flood.DrainFloodBudget(0xFFFFFF00u + 1400, 0); // 1400 ms later, past the wrap
    EXPECT_EQ(flood.budget(), 185);
    // Weeks without a line bring the count round to "before" the clock: nothing is owed.
    flood.DrainFloodBudget(0xFFFFFF00u + 1400 + 0x90000000u, 0);
    EXPECT_EQ(flood.budget(), 0);
    EXPECT_EQ(flood.FloodDelay(415, 0xFFFFFF00u + 1400 + 0x90000000u + 10, 0), 0);
}

// An empty line is never sent. It acts as a reset: the send queue ends up empty and the ban
// queue's clear hook is called once.
TEST_F(QueueFixture, BlankLineTakesATurnAndEmptiesTheQueues) {
    int banQueueClears = 0;
    q().setBanQueueHooks({{}, [&] { ++banQueueClears; }, {}});
    q().QueueAdd("", 1);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(q().QueueCount(), 0);
    EXPECT_EQ(banQueueClears, 1);
}

// Without a known quota the text past 250 characters is discarded, not sent as a second line.
TEST_F(QueueFixture, LongLinesAreCut) {
    q().QueueAdd(QString(300, 'x'), 1);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0], QString(250, 'x'));
}

// The name is lower-cased into "/ban bob" and compared without regard to case. No blank follows
// the name, so "/ban Bobby" matches as well, while "hello Bob" stays because it is not a ban. The
// same text is passed to the ban queue's hook.
TEST_F(QueueFixture, SmartBanDropsQueuedBansOfALeavingUser) {
    QStringList droppedFromBanQueue;
    q().setBanQueueHooks({{}, {}, [&](const QString& needle) { droppedFromBanQueue << needle; }});
    q().flood().charge(100000);
    q().QueueAdd("/ban Bob flooding", 3);
    q().QueueAdd("/ban Bobby", 3);
    q().QueueAdd("/ban Alice", 3);
    q().QueueAdd("hello Bob", 1);
    q().QueueDropBans("BOB");
    EXPECT_EQ(waiting(), (QStringList{"/ban Alice", "hello Bob"}));
    EXPECT_EQ(droppedFromBanQueue, QStringList{"/ban bob"});

    // With the setting off the call leaves the queue as it was, so both remaining lines are still
    // there.
    t->settings().SmartBan = false;
    q().QueueDropBans("Alice");
    EXPECT_EQ(q().QueueCount(), 2);
}

// Trailing blanks are removed before sending and echoing, and a line of blanks alone sends
// nothing. Offline, the line is discarded rather than kept for later, so the count stays at two.
TEST_F(QueueFixture, EchoesChatButNotCommands) {
    q().SendChatLine("hi all   ", true);
    q().SendChatLine("/ban x", true);
    q().SendChatLine("   ", true);
    EXPECT_EQ(sent, (QStringList{"hi all", "/ban x"}));
    EXPECT_EQ(t.chatLines(), QStringList{"[10:30:15]<TarrowBot>hi all"});

    t->connection().setOnline(false);
    q().SendChatLine("lost", false);
    EXPECT_EQ(sent.size(), 2);
}

// A high and a low surrogate together make one four-byte character. Pairing is tried before the
// raw-byte rule: 0xDCA5 after a high half completes a character, but on its own it becomes the
// single byte A5.
TEST(SendQueue, EncodesUtf8WithSurrogatePairsAsOneCharacter) {
    struct Case {
        QString text;
        QByteArray bytes;
    };
    const QChar high(char16_t(0xD83D)), low(char16_t(0xDE00));
    const Case cases[] = {
        {"", {}},
        {"A", "A"},
        {QString::fromUtf8("\u00e9"), "\xc3\xa9"},
        {QString::fromUtf8("\u07ff\u0800"), "\xdf\xbf\xe0\xa0\x80"},
        {QString::fromUtf8("\u20ac\uffff"), "\xe2\x82\xac\xef\xbf\xbf"},
        {QString::fromUtf8("\U0001F600"), "\xf0\x9f\x98\x80"},
        {QString::fromUtf8("a\U00010000\U0010FFFFb"), "a\xf0\x90\x80\x80\xf4\x8f\xbf\xbf"
                                                      "b"},
        // Halves without a partner keep three bytes each.
        {QString(high), "\xed\xa0\xbd"},
        {QString(low) + high, "\xed\xb8\x80\xed\xa0\xbd"},
        {QString(high) + 'x' + low, "\xed\xa0\xbdx\xed\xb8\x80"},
        // A lone low surrogate of U+DC80..U+DCFF names one raw byte.
        {QString(QChar(char16_t(0xDCA5))) + "~" + QChar(char16_t(0xDC80)) + QChar(char16_t(0xDCFF)),
         "\xa5~\x80\xff"},
        {QString(high) + QChar(char16_t(0xDCA5)), "\xf0\x9f\x92\xa5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SendQueue::EncodeUtf8(c.text), c.bytes) << c.bytes.toHex(' ').toStdString();
    // What goes out decodes back to the typed text.
    const QString mixed = QString::fromUtf8("Gr\u00fc\u00dfe \u4f60\u597d \U0001F642");
    EXPECT_EQ(QString::fromUtf8(SendQueue::EncodeUtf8(mixed)), mixed);
}

// The lines go 30 seconds apart so that the ordinary flood budget does not hold them. The
// seventeenth brings up the delay notice and sets the counter back to zero, which starts the count
// afresh.
TEST_F(QueueFixture, LoadModePenaltyAfterSeventeenLines) {
    t->channel().LoadMode = true;
    for (int i = 0; i < 17; ++i) {
        q().QueueAdd(QString("l%1").arg(i), 1);
        t.timers().advance(30000);
    }
    EXPECT_EQ(sent.size(), 17);
    EXPECT_TRUE(t.chatLines().join('\n').contains("[Bot] (LoadMode):  Queue Delayed"));
    EXPECT_EQ(q().loadModeCount(), 0);
}

// All five lines are noted at the same tick, which makes them one burst. The total of 700 comes
// from the last two alone, so the first three add nothing.
TEST_F(QueueFixture, BurstsAddToTheCharge) {
    for (int i = 0; i < 5; ++i)
        q().flood().noteLineSent(t.clock().tickCount());
    EXPECT_EQ(q().flood().burstCount(), 5);
    // Lines four and five each moved the flood clock 3000 ms ahead and charged 100 and 600.
    EXPECT_EQ(q().flood().budget(), 100 + 600);
}

} // namespace
