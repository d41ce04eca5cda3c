#include "net/bnetstreamcutter.h"
#include "net/hexdump.h"

#include <QList>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

QByteArray message(int id, const QByteArray& body) {
    const int length = int(body.size()) + 4;
    QByteArray m;
    m.append(char(0xFF));
    m.append(char(id));
    m.append(char(length & 0xFF));
    m.append(char(length >> 8));
    return m + body;
}

// Feeds the pieces one by one and collects what is cut after each.
QList<QByteArray> cutAll(BnetStreamCutter& cutter, const QList<QByteArray>& pieces,
                         QList<int>* messagesAfterPiece = nullptr) {
    QList<QByteArray> out;
    for (const QByteArray& piece : pieces) {
        cutter.append(piece);
        QByteArray m;
        while (cutter.next(&m) == BnetStreamCutter::Result::Message)
            out.append(m);
        if (messagesAfterPiece) messagesAfterPiece->append(int(out.size()));
    }
    return out;
}

} // namespace

TEST(BnetStreamCutter, CutsByTheLengthFieldWhateverTheArrivals) {
    const QByteArray a = message(0x0F, QByteArray(300, 'a'));
    const QByteArray b = message(0x25, "\x01\x02\x03\x04");
    struct Case {
        const char* name;
        QList<QByteArray> pieces;
        QList<int> messagesAfterPiece;
    };
    const Case cases[] = {
        {"two in one arrival", {a + b}, {2}},
        {"one split over three", {a.left(2), a.mid(2, 100), a.mid(102) + b}, {0, 0, 2}},
        {"split inside the length field", {a.left(3), a.mid(3), b}, {0, 1, 2}},
        {"byte by byte", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QByteArray> pieces = c.pieces;
        QList<int> expectedCounts = c.messagesAfterPiece;
        if (pieces.isEmpty()) {
            const QByteArray all = a + b;
            for (char ch : all)
                pieces.append(QByteArray(1, ch));
            int seen = 0;
            for (int i = 0; i < all.size(); ++i) {
                if (i + 1 == a.size() || i + 1 == all.size()) ++seen;
                expectedCounts.append(seen);
            }
        }
        BnetStreamCutter cutter;
        QList<int> counts;
        EXPECT_EQ(cutAll(cutter, pieces, &counts), (QList<QByteArray>{a, b}));
        EXPECT_EQ(counts, expectedCounts);
        EXPECT_TRUE(cutter.buffered().isEmpty());
    }
}

TEST(BnetStreamCutter, HeaderOnlyMessageIsCutAtOnce) {
    BnetStreamCutter cutter;
    const QByteArray nullMessage = message(0x00, {});
    QByteArray m;
    // Three bytes are not a message yet; the fourth completes it.
    cutter.append(nullMessage.left(3));
    EXPECT_EQ(cutter.next(&m), BnetStreamCutter::Result::NeedMore);
    cutter.append(nullMessage.mid(3));
    ASSERT_EQ(cutter.next(&m), BnetStreamCutter::Result::Message);
    EXPECT_EQ(m, nullMessage);
    EXPECT_TRUE(cutter.buffered().isEmpty());
    EXPECT_EQ(cutter.next(&m), BnetStreamCutter::Result::NeedMore);
}

TEST(BnetStreamCutter, LengthBelowTheHeaderIsReportedNotLoopedOn) {
    for (int length : {0, 1, 3}) {
        SCOPED_TRACE(length);
        BnetStreamCutter cutter;
        QByteArray bad("\xFF\x0F");
        bad.append(char(length));
        bad.append('\0');
        bad.append("rest");
        cutter.append(bad);
        QByteArray m;
        EXPECT_EQ(cutter.next(&m), BnetStreamCutter::Result::BadLength);
        EXPECT_EQ(cutter.declaredLength(), length);
        EXPECT_EQ(cutter.next(&m), BnetStreamCutter::Result::BadLength); // stable, no spin
        EXPECT_EQ(cutter.buffered(), bad);
    }
}

TEST(HexDump, RowsOfSixteenWithTextColumn) {
    QByteArray data("\xFF\x0F\x1A\x00Hello\tWorld\r\n!!", 19);
    data.append("AB");
    const QString expected =
        QStringLiteral("0000:  FF 0F 1A 00 48 65 6C 6C 6F 09 57 6F 72 6C 64 0D   ") + QChar(0xFF) +
        QStringLiteral("\x0f\x1a.Hello.World.\r\n") +
        QStringLiteral("0010:  0A 21 21 41 42                                    .!!AB...........");
    EXPECT_EQ(hexDump(data).toStdString(), expected.toStdString());
    EXPECT_EQ(hexDump({}), QString());
}

TEST(HexDump, ColumnsLineUpAndOffsetsCount) {
    const QString dump = hexDump(QByteArray(40, 'z'));
    const QStringList rows = dump.split(QStringLiteral("\r\n"));
    ASSERT_EQ(rows.size(), 3);
    for (const QString& row : rows)
        EXPECT_EQ(row.size(), 4 + 3 + 48 + 2 + 16);
    EXPECT_TRUE(rows[1].startsWith(QStringLiteral("0010:  7A")));
    EXPECT_TRUE(rows[2].startsWith(QStringLiteral("0020:  7A 7A 7A 7A 7A 7A 7A 7A        ")));
    EXPECT_TRUE(rows[2].endsWith(QStringLiteral("zzzzzzzz........")));
}
