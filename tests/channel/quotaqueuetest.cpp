#include "channel/events.h"
#include "net/tcpconnection.h"
#include "support/testbot.h"
#include "testserver/floodrule.h"

#include <gtest/gtest.h>

#include <utility>

using testserver::FloodVerdict;
using testserver::QuotaFloodAccount;

namespace {

// The bot's queue against the emulator's quota, in memory and on virtual time: what the
// bot sends is charged at once, and the server's errors come back 10 ms later.
struct QuotaServerFixture : ::testing::Test {
    static constexpr int kStepMs = 10;

    TestBot t;
    QuotaFloodAccount server;
    QStringList passed; // what the server took, in order
    int dropped = 0;
    int tooLong = 0;
    bool disconnected = false;
    QStringList replies; // errors on their way back
    // Some builds of the emulator send bytes of freed memory in place of their texts.
    bool unreadableErrors = false;
    QString unreadableText = QString::fromLatin1("\nTr\xa2\xebU");

    QuotaServerFixture() {
        t->connection().setOnline(true);
        t->setBotName("TarrowBot");
        t->queue().setChatSender([this](const QByteArray& bytes) {
            if (disconnected) return;
            const auto outcome = server.charge(bytes, t.clock().tickCount(), true);
            for (const QByteArray& error : outcome.errors)
                replies << (unreadableErrors ? unreadableText : QString::fromUtf8(error));
            switch (outcome.verdict) {
            case FloodVerdict::Pass:
                passed << QString::fromUtf8(bytes);
                break;
            case FloodVerdict::Drop:
                ++dropped;
                break;
            case FloodVerdict::TooLong:
            case FloodVerdict::Ignored:
                ++tooLong;
                break;
            case FloodVerdict::Disconnect:
                disconnected = true;
                break;
            }
        });
    }

    SendQueue& q() { return t->queue(); }

    // Timers go first, then the errors collected so far are delivered. The list is swapped out
    // before the loop because handling an error may send a line, whose own error would be added to
    // the list being walked. It waits for the next step instead.
    void run(std::int64_t ms) {
        for (std::int64_t spent = 0; spent < ms; spent += kStepMs) {
            t.timers().advance(kStepMs);
            for (const QString& text : std::exchange(replies, {})) {
                ChatEvent e;
                e.id = Events::Error;
                e.text = text;
                t->events().handle(e);
            }
        }
    }

    // Shows the quota with one line sent twice at once; both end up taken.
    void meetTheQuota() {
        q().SendChatLine(QString(150, 'a'), false);
        q().SendChatLine(QString(150, 'b'), false);
        run(20000);
        ASSERT_TRUE(q().quotaGuard().active());
        ASSERT_EQ(passed, (QStringList{QString(150, 'a'), QString(150, 'b')}));
        passed.clear();
        dropped = 0;
    }

    // Exactly one drop is allowed: the line that reveals the quota. From then on pacing must hold
    // the rest back. The sum of both waiting lists is checked so that no line is left behind in
    // either.
    void sixLongLinesAllArrive() {
        QStringList lines;
        for (int i = 0; i < 6; ++i) {
            lines << numbered(i, 140);
            q().QueueAdd(lines.last(), 1);
        }
        run(60000);
        EXPECT_EQ(passed, lines);
        EXPECT_EQ(dropped, 1);
        EXPECT_FALSE(disconnected);
        EXPECT_EQ(q().QueueCount() + q().quotaGuard().pendingCount(), 0);
        EXPECT_TRUE(t.chatLines().join('\n').contains("limits chat by a quota"));
    }

    static QString numbered(int i, int length) {
        QString text = QStringLiteral("line %1 ").arg(i);
        while (text.size() < length)
            text += QChar(char16_t(u'a' + text.size() % 26));
        return text;
    }
};

// Six lines of four units each, typed at once: the second shows the quota.
TEST_F(QuotaServerFixture, SixLongLinesTypedAtOnceAllArriveInOrder) {
    sixLongLinesAllArrive();
}

// The first two lines make eight units, enough for an unreadable error to be taken as a drop, so
// the outcome must be the same as with readable texts.
TEST_F(QuotaServerFixture, SixLongLinesAllArriveWhenTheServersErrorsAreUnreadable) {
    unreadableErrors = true;
    sixLongLinesAllArrive();
}

// Two lines of five units each (more than 160 bytes) typed at once: the first is dropped
// on an empty window, and a second drop would reach the ten units that end the
// connection. The emulator's unreadable error text can be a lone blank.
TEST_F(QuotaServerFixture, LinesOfFiveUnitsGoInPiecesAfterTheFirstDrop) {
    unreadableErrors = true;
    unreadableText = " ";
    const QStringList lines{numbered(1, 161), numbered(2, 199), "after"};
    for (const QString& line : lines)
        q().QueueAdd(line, 1);
    run(60000);
    EXPECT_FALSE(disconnected);
    EXPECT_EQ(dropped, 1);
    EXPECT_GT(passed.size(), lines.size()); // the long ones in pieces
    EXPECT_EQ(passed.join("").remove(' '), lines.join("").remove(' '));
    EXPECT_EQ(passed.last(), "after");
}

// Each ban is 14 + 60 = 74 bytes, two units, so two fit below five and the others are put aside.
// The queued line must not overtake them although it would fit sooner. No drop is allowed, since
// pacing is already on.
TEST_F(QuotaServerFixture, LinesSentPastTheQueueWaitForTheQuota) {
    meetTheQuota();
    QStringList bans;
    for (int i = 0; i < 8; ++i) {
        bans << QStringLiteral("/ban flooder%1 %2").arg(i).arg(QString(60, 'x'));
        q().SendChatLine(bans.last(), false);
    }
    q().QueueAdd("after the bans", 1);
    run(60000);
    EXPECT_EQ(passed, bans + QStringList{"after the bans"});
    EXPECT_EQ(dropped, 0);
    EXPECT_FALSE(disconnected);
}

// The words add up to 241 bytes once trimmed: over the server's limit, but under the queue's own
// cut at 250, so the whole text reaches the server. "next" must stay behind the pieces.
TEST_F(QuotaServerFixture, ALineTooLongForTheServerGoesInPieces) {
    QString line;
    for (int i = 0; line.size() < 240; ++i)
        line += QStringLiteral("word%1 ").arg(i);
    line = line.trimmed();
    q().QueueAdd(line, 1);
    q().QueueAdd("next", 1);
    run(30000);
    EXPECT_EQ(tooLong, 1); // the first, which showed the limit
    ASSERT_GE(passed.size(), 3);
    EXPECT_EQ(passed.mid(0, passed.size() - 1).join(' '), line);
    EXPECT_EQ(passed.last(), "next");
}

// The command is 13 + 199 = 212 bytes. The part that was sent and the part shown in the notice
// must together give the full command, so the user can see exactly what was left out.
TEST_F(QuotaServerFixture, ACommandTooLongIsCutShortAndTheRestShown) {
    meetTheQuota();
    const QString reason = QStringLiteral("spam ").repeated(40).trimmed();
    q().QueueAdd("/ban flooder " + reason, 3);
    run(20000);
    ASSERT_EQ(passed.size(), 1);
    EXPECT_TRUE(passed[0].startsWith("/ban flooder spam"));
    const QString shown = t.chatLines().join('\n');
    EXPECT_TRUE(shown.contains("[Bot] Too long for this server's quota; not sent: spam"));
    EXPECT_EQ(passed[0] + ' ' + shown.section("not sent: ", 1).section('\n', 0, 0),
              "/ban flooder " + reason);
}

// Each line is three units, so the second would bring the window to six and is put aside with the
// rest. Clearing has to reach those lines too, or they would still go out later.
TEST_F(QuotaServerFixture, ClearingTheQueueDropsWhatWasPutAside) {
    meetTheQuota();
    for (int i = 0; i < 6; ++i)
        q().SendChatLine(numbered(i, 100), false);
    EXPECT_GT(q().quotaGuard().pendingCount(), 0);
    q().QueueClear();
    run(20000);
    EXPECT_EQ(passed.size(), 1); // the one that went at once
}

} // namespace
