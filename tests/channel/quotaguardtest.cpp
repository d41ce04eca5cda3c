/*
 * Drives the guard that keeps chat lines inside a server's quota, with no server, socket or timer:
 * ticks, sent lines and error texts are all passed in by hand. The first tests cover the stateless
 * part, what a line costs and how a long one is divided. The rest follow one cycle: a line is
 * noted as sent, a server error puts it back as pending, and it is taken out and noted again.
 * Order matters there, because an error is matched against the lines noted before it and delays
 * count from the ticks they were noted with.
 */
#include "channel/quotaguard.h"
#include "channel/sendqueue.h"

#include <gtest/gtest.h>

namespace {

// Builds repeatable talk of unequal words, each of one repeated letter. With seed 0 it starts with
// "a", eight times "b" and six times "c". Another seed gives other words.
QString words(int length, int seed = 0) {
    QString text;
    for (int i = 0; text.size() < length; ++i) {
        if (!text.isEmpty()) text += ' ';
        text += QString(1 + (i * 7 + seed) % 9, QChar(u'a' + (i + seed) % 26));
    }
    text.truncate(length);
    // The cut can land right behind a blank. Dropping that blank leaves the text one short of
    // `length`, but no piece then ends in a blank that a join could not account for.
    while (text.endsWith(' '))
        text.chop(1);
    return text;
}

// The limits are in encoded bytes, so QString's size would be too small for anything beyond ASCII:
// 100 letters of two bytes are 200 bytes.
int bytesOf(const QString& text) {
    return int(SendQueue::EncodeUtf8(text).size());
}

// A unit is a started block of 40 bytes, at least one per line. An emote pays for the whole line
// and again for its message: "/me " with 100 letters is 104 bytes, three units, plus three for the
// message, six in all.
TEST(QuotaGuardUnits, CountedAsTheServerCountsThem) {
    struct Case {
        const char* what;
        QString line;
        int units;
    };
    const Case cases[] = {
        {"an empty line is one unit", "", 1},
        {"40 bytes are one unit", QString(40, 'x'), 1},
        {"41 bytes are two", QString(41, 'x'), 2},
        {"160 bytes are four", QString(160, 'x'), 4},
        {"200 bytes are five", QString(200, 'x'), 5},
        {"a whisper is one line", "/w bob " + QString(40, 'x'), 2},
        {"an emote is charged whole and for its message", "/me waves", 2},
        {"a long emote twice by length", "/me " + QString(100, 'x'), 6},
        {"the emote's message as the server joins it", "/ME   a    b", 2},
        {"/emote is an emote too", "/emote " + QString(40, 'x'), 3},
        {"/meat is not an emote", "/meat x", 1},
        {"bytes, not characters: 20 two-byte letters", QString(20, QChar(0xE9)), 1},
        {"21 two-byte letters are 42 bytes", QString(21, QChar(0xE9)), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(QuotaGuard::unitsOf(SendQueue::EncodeUtf8(c.line)), c.units);
    }
}

// Every piece fits the quota, and the pieces hold all of the line again.
TEST(QuotaGuardSplit, PiecesFitAndHoldTheWholeLine) {
    const QString talk = words(250);
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    struct Case {
        const char* what;
        QString line;
        QString prefix; // repeated before each piece
        QString joiner; // what the cuts took out
        bool whole;
    };
    // The 160 letters cost four units and stay whole. The emote is no longer than that, yet its
    // 154 bytes or fewer are charged twice, so it has to be cut where plain talk would not be.
    const Case cases[] = {
        {"talk that fits stays whole", QString(160, 'x'), "", "", true},
        {"talk is cut at blanks", talk, "", " ", false},
        {"talk without blanks is cut anywhere", QString(250, 'x'), "", "", false},
        {"two-byte letters", QString(100, QChar(0xE9)), "", "", false},
        {"a surrogate pair is never cut", emoji.repeated(60), "", "", false},
        {"a whisper keeps its command and name", "/w Someone " + talk, "/w Someone ", " ", false},
        {"an emote keeps its command", "/me " + words(150), "/me ", " ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QuotaGuard::Split split = QuotaGuard::split(c.line);
        // Talk, whispers and emotes lose nothing to a split; only the blanks at the cuts
        // disappear, which the joiner puts back below.
        EXPECT_TRUE(split.cutAway.isEmpty());
        if (c.whole)
            EXPECT_EQ(split.pieces, QStringList{c.line});
        else
            EXPECT_GE(split.pieces.size(), 2);
        QStringList bodies;
        for (const QString& piece : split.pieces) {
            EXPECT_TRUE(QuotaGuard::fits(piece)) << piece.toStdString();
            EXPECT_LE(bytesOf(piece), QuotaGuard::kMaxPieceBytes);
            // Fatal, because the next line strips the prefix by its length alone and would cut
            // into the text of a piece that lacks it.
            ASSERT_TRUE(piece.startsWith(c.prefix));
            bodies << piece.mid(c.prefix.size());
        }
        EXPECT_EQ(c.prefix + bodies.join(c.joiner), c.line);
    }
}

// A command such as a ban yields a single piece, and what did not fit is handed back in `cutAway`
// so the caller can show it. The blank at the cut belongs to neither part.
TEST(QuotaGuardSplit, OtherCommandsAreCutShortAndSaySo) {
    const QString reason = words(200, 3);
    const QuotaGuard::Split split = QuotaGuard::split("/ban Someone " + reason);
    ASSERT_EQ(split.pieces.size(), 1);
    EXPECT_TRUE(split.pieces[0].startsWith("/ban Someone "));
    EXPECT_TRUE(QuotaGuard::fits(split.pieces[0]));
    EXPECT_FALSE(split.cutAway.isEmpty());
    EXPECT_EQ(split.pieces[0] + ' ' + split.cutAway, "/ban Someone " + reason);
}

// A guard that has met the quota, on a clock the test moves.
struct ActiveGuard : ::testing::Test {
    QuotaGuard guard;
    std::uint32_t now = 5000;

    // Brings the guard to the state the tests start from: active, nothing pending, window empty.
    // "first" is taken out but not noted again, so no later error can be matched to it, and ten
    // windows pass so its unit no longer counts. The checks are non-fatal because ASSERT macros
    // cannot be used in a constructor.
    ActiveGuard() {
        guard.startConnection("quota.example");
        send("first");
        EXPECT_TRUE(guard.onServerError(QuotaGuard::kQuotaText, now));
        EXPECT_EQ(guard.takePending().text, "first");
        now += 10 * QuotaGuard::kWindowMs;
    }
    // Only records the line as gone at `now`; it does not ask for the delay first, so a test can
    // overfill the window on purpose. The `true` is the line's echo flag.
    QuotaGuard::Line send(const QString& text) {
        const QuotaGuard::Line line{text, true, guard.nextOrder()};
        guard.noteSent(line, SendQueue::EncodeUtf8(text), now);
        return line;
    }
    std::int64_t delay(const QString& text) const {
        return guard.delay(SendQueue::EncodeUtf8(text), now);
    }
    // Empties the guard while reading it, so a count or a look at the next line has to come before
    // this call.
    QStringList pending() {
        QStringList out;
        while (guard.hasPending())
            out << guard.takePending().text;
        return out;
    }
    // How long a sent line keeps counting. Worked out afresh on each call, since a drop can widen
    // the margin.
    std::int64_t hold() const { return QuotaGuard::kWindowMs + guard.marginMs(); }
};

// Ten lines of four units each go within ten ticks, 40 units in all, and still nothing is delayed:
// pacing starts with a quota error, not with the amount sent.
TEST(QuotaGuard, PacesNothingUntilTheServerShowsAQuota) {
    QuotaGuard guard;
    guard.startConnection("bnet.example");
    for (int i = 0; i < 10; ++i)
        guard.noteSent({QString(150, 'x'), true, guard.nextOrder()}, QByteArray(150, 'x'),
                       std::uint32_t(i));
    EXPECT_EQ(guard.delay(QByteArray(150, 'x'), 10), 0);
    EXPECT_FALSE(guard.onServerError("That user is not logged on.", 10));
    EXPECT_FALSE(guard.active());
    EXPECT_FALSE(guard.hasPending());
}

TEST_F(ActiveGuard, KeepsTheUnitsInTheWindowBelowFive) {
    // The total climbs from one to four units, so each of these may go at once. A fifth would make
    // five.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(delay("short"), 0);
        send("short");
        now += 100;
    }
    // The first of the four leaves the window `hold` after it went, 400 ms ago.
    EXPECT_EQ(delay("short"), hold() - 400);
    // A four-unit line waits for all four.
    EXPECT_EQ(delay(QString(160, 'x')), hold() - 100);
    now += std::uint32_t(hold());
    EXPECT_EQ(delay(QString(160, 'x')), 0);
}

TEST(QuotaGuard, CountsAcrossTheTickWrap) {
    QuotaGuard guard;
    // 256 ms before the 32-bit tick wraps to zero, so the step of 0x200 below ends at tick 0x100.
    std::uint32_t now = 0xFFFFFF00u;
    guard.noteSent({"x", true, guard.nextOrder()}, "x", now);
    guard.onServerError(QuotaGuard::kQuotaText, now);
    // The charge comes from the bytes passed in, not from the line's text: 120 bytes are three
    // units, and the earlier "x" makes four.
    guard.noteSent(guard.takePending(), QByteArray(120, 'x'), now); // four units with "x"
    now += 0x200;                                                   // wrapped
    const std::int64_t hold = QuotaGuard::kWindowMs + guard.marginMs();
    EXPECT_EQ(guard.delay("short", now), hold - 0x200);
    now += std::uint32_t(hold - 0x200);
    EXPECT_EQ(guard.delay("short", now), 0);
    // Weeks later the old ticks read as if from the future: long gone all the same.
    now += 0x90000000u;
    // The step is more than half the 32-bit range, where a signed difference of ticks turns
    // negative. A four-unit line is asked for because it needs the window wholly empty.
    EXPECT_EQ(guard.delay(QByteArray(160, 'x'), now), 0);
}

TEST_F(ActiveGuard, EachQuotaErrorSendsTheNewestUnansweredLineAgainInOrder) {
    const QStringList lines = {"one", "two", "three"};
    for (const QString& text : lines)
        send(text);
    // The first error takes back "three", the second "two", as each is matched to the newest line
    // not yet answered for.
    guard.onServerError(QuotaGuard::kQuotaText, now);
    guard.onServerError(QuotaGuard::kQuotaText, now);
    EXPECT_EQ(guard.pendingCount(), 2);
    EXPECT_EQ(guard.nextPending().text, "two"); // in their order, not the errors'
    EXPECT_FALSE(guard.nextPending().echo);     // shown when it first went
    guard.onServerError(QuotaGuard::kQuotaText, now);
    guard.onServerError(QuotaGuard::kQuotaText, now); // nothing left to answer it
    EXPECT_EQ(pending(), lines);
}

TEST_F(ActiveGuard, ALineDroppedAgainGoesAgain) {
    send("again");
    guard.onServerError(QuotaGuard::kQuotaText, now);
    const QuotaGuard::Line line = guard.takePending();
    // Noting the same line again makes it open to an error once more, so a second drop is not
    // lost.
    guard.noteSent(line, SendQueue::EncodeUtf8(line.text), now);
    guard.onServerError(QuotaGuard::kQuotaText, now);
    EXPECT_EQ(pending(), QStringList{"again"});
}

TEST_F(ActiveGuard, ErrorsDoNotReachBackPastTheMemory) {
    send("long ago");
    now += std::uint32_t(QuotaGuard::kMemoryMs + 1);
    guard.onServerError(QuotaGuard::kQuotaText, now);
    EXPECT_FALSE(guard.hasPending());
}

TEST_F(ActiveGuard, ADropWhilePacingWidensTheMarginAndWaitsForAnEmptyWindow) {
    const std::int64_t margin = guard.marginMs();
    send("dropped");
    // The guard is already pacing here, so this error means the margin was too small, unlike the
    // one in the fixture that merely revealed the quota.
    guard.onServerError(QuotaGuard::kQuotaText, now);
    EXPECT_EQ(guard.marginMs(), 2 * margin);
    // One unit in the window would leave room for another, yet the line waits the full hold, with
    // the doubled margin already in it.
    EXPECT_EQ(delay("dropped"), hold());
    now += std::uint32_t(hold());
    EXPECT_EQ(delay("dropped"), 0);
}

// Bytes of freed memory where the emulator's text should be, as some of its builds send.
const QString kGarbled = QString::fromLatin1("rVr\xa2\xebU");

// Empty and blank texts count as unreadable. A letter outside ASCII is not enough by itself: the
// German message has one and must still pass as a server message.
TEST(QuotaGuard, TellsUnreadableErrorsFromServerMessages) {
    const struct {
        QString text;
        bool unreadable;
    } cases[] = {
        {"", true},
        {" ", true},
        {"  \t", true},
        {kGarbled, true},
        {QString::fromLatin1("\nTr\xa2\xebU"), true},
        {QString(1, QChar::ReplacementCharacter) + "abc", true},
        {"That user is not logged on.", false},
        {"Invalid user.", false},
        {QString::fromUtf8("Ung\xc3\xbcltiger Benutzer."), false},
        {"Hello", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(QuotaGuard::isUnreadable(c.text), c.unreadable);
    }
}

TEST(QuotaGuard, AnUnreadableErrorIsADropOnlyWhereTheQuotaMayHaveDroppedALine) {
    QuotaGuard guard;
    guard.startConnection("quota.example");
    std::uint32_t now = 1000;
    const auto send = [&](const QString& text) {
        guard.noteSent({text, true, guard.nextOrder()}, SendQueue::EncodeUtf8(text), now);
    };
    send("light");
    // With one unit in the window the quota cannot have dropped anything, so the garbled text is
    // left as an ordinary error.
    EXPECT_FALSE(guard.onServerError(kGarbled, now));
    EXPECT_FALSE(guard.onServerError("That user is not logged on.", now));
    EXPECT_FALSE(guard.active());
    // Four units on top of the one for "light". The error then takes back only this newest line,
    // and `first` reports that it was the one that switched pacing on.
    send(QString(160, 'x')); // five units in the window
    bool first = false;
    EXPECT_TRUE(guard.onServerError(kGarbled, now, &first));
    EXPECT_TRUE(first);
    EXPECT_TRUE(guard.active());
    ASSERT_EQ(guard.pendingCount(), 1);
    EXPECT_EQ(guard.takePending().text, QString(160, 'x'));
}

TEST_F(ActiveGuard, ADroppedCommandsUnreadableWarningIsNotADropOfItsOwn) {
    send("short");
    send(QString(160, 'a')); // five units: the quota may have dropped this one too
    send("/w Someone " + QString(40, 'x'));
    // The whisper is 51 bytes, two units, and as the newest line it is taken back. Without it five
    // units remain, enough for the second error to pass as another drop, so it must be recognised
    // as the same drop's echo. It still returns true, but puts nothing aside.
    EXPECT_TRUE(guard.onServerError(kGarbled, now));     // the drop
    EXPECT_TRUE(guard.onServerError(kGarbled, now + 1)); // its warning
    EXPECT_EQ(pending(), QStringList{"/w Someone " + QString(40, 'x')});
}

TEST_F(ActiveGuard, AnUnreadableErrorAnswersALineOverTwoHundredBytesFirst) {
    const QString longLine = words(230);
    send(longLine);
    send(QString(160, 'x'));
    // The newest line would normally be taken back, but one over 200 bytes is the likelier cause
    // and goes first. It returns as two pieces, cut at a blank.
    EXPECT_TRUE(guard.onServerError(kGarbled, now));
    QStringList pieces = pending();
    ASSERT_EQ(pieces.size(), 2);
    EXPECT_EQ(pieces.join(' '), longLine);
}

TEST(QuotaGuard, TheLengthErrorSendsTheLongLineAgainInPieces) {
    QuotaGuard guard;
    guard.startConnection("quota.example");
    const QString longLine = words(230);
    const QString tooLongToRead = QString(130, QChar(0xE9)); // 260 bytes: never read
    std::uint32_t now = 1000;
    for (const QString& text : {QString("before"), longLine, tooLongToRead, QString("after")})
        guard.noteSent({text, true, guard.nextOrder()}, SendQueue::EncodeUtf8(text), now++);
    bool first = false;
    // One error brings back both long lines, including the 260-byte one that gets no error of its
    // own. "before" and "after" are short and stay as sent.
    EXPECT_TRUE(guard.onServerError(QuotaGuard::kLineTooLongText, now, &first));
    EXPECT_TRUE(first);
    EXPECT_TRUE(guard.active());
    QStringList pieces;
    while (guard.hasPending())
        pieces << guard.takePending().text;
    ASSERT_EQ(pieces.size(), 4);
    EXPECT_EQ(pieces[0] + ' ' + pieces[1], longLine);
    // Joined without a blank, since this line has none and was cut between letters.
    EXPECT_EQ(pieces[2] + pieces[3], tooLongToRead);
}

TEST(QuotaGuard, WhatWasLearntHoldsWhileTheServerStaysTheSame) {
    QuotaGuard guard;
    guard.startConnection("quota.example");
    guard.noteSent({"x", true, guard.nextOrder()}, "x", 0);
    guard.onServerError(QuotaGuard::kQuotaText, 0);
    // The same name in other case is the same server, so pacing stays on; a different name further
    // down switches it off.
    guard.startConnection("QUOTA.example");
    EXPECT_TRUE(guard.active());
    EXPECT_EQ(guard.delay("x", 1), 0); // a new connection starts with an empty window
    guard.startConnection("bnet.example");
    EXPECT_FALSE(guard.active());
}

// Both calls pass the same line with the same order number, and it must not be sent twice.
TEST(QuotaGuard, ALineIsPutAsideOnce) {
    QuotaGuard guard;
    const QuotaGuard::Line line{"once", true, guard.nextOrder()};
    guard.putAside(line);
    guard.putAside(line);
    EXPECT_EQ(guard.pendingCount(), 1);
}

} // namespace
