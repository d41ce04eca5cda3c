#include "net/packet.h"
#include "net/packetbuffer.h"
#include "support/memoryconnection.h"

#include <gtest/gtest.h>

namespace {

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

Packet loaded(const QByteArray& data) {
    Packet packet;
    packet.SetData(data);
    return packet;
}

} // namespace

TEST(Packet, ReadsLittleEndianFieldsFromPositionOne) {
    Packet p = loaded(bytes({0xFF, 0x0F, 0x10, 0x00, 0x78, 0x56, 0x34, 0x12, 'h', 'i', 0, 0}));
    EXPECT_EQ(p.Position, 1);
    EXPECT_EQ(p.GetByte(), 0xFF);
    EXPECT_EQ(p.GetByte(), 0x0F);
    EXPECT_EQ(p.GetWORD(), 16);
    EXPECT_EQ(p.GetDWORD(), 0x12345678);
    EXPECT_EQ(p.GetString(), QByteArray("hi"));
    EXPECT_EQ(p.Position, 12);
    EXPECT_EQ(p.GetString(), QByteArray()); // an empty string advances by one
    EXPECT_EQ(p.Position, 13);
}

TEST(Packet, NumbersAreSigned) {
    Packet p = loaded(bytes({0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(p.GetWORD(), -1);
    EXPECT_EQ(p.GetDWORD(), -2);
}

// Each read that does not fit: its empty value, Position where it was; or EOPError.
TEST(Packet, ReadsPastTheEndAreQuietOrRaise) {
    struct Case {
        const char* name;
        QByteArray data;
        std::function<bool(Packet&)> readGivesEmpty;
    };
    const Case cases[] = {
        {"byte", {}, [](Packet& p) { return p.GetByte() == 0; }},
        {"word", bytes({1}), [](Packet& p) { return p.GetWORD() == 0; }},
        {"dword", bytes({1, 2, 3}), [](Packet& p) { return p.GetDWORD() == 0; }},
        {"boolean", bytes({1}), [](Packet& p) { return !p.GetBoolean(2); }},
        {"unterminated string", QByteArray("abc"),
         [](Packet& p) { return p.GetString().isEmpty(); }},
        {"fixed string", QByteArray("abc"),
         [](Packet& p) { return p.GetFixedString(4).isEmpty(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Packet quiet = loaded(c.data);
        EXPECT_TRUE(c.readGivesEmpty(quiet));
        EXPECT_EQ(quiet.Position, 1);

        Packet strict = loaded(c.data);
        strict.RaiseOverflowErrors = true;
        try {
            c.readGivesEmpty(strict);
            ADD_FAILURE() << "no error raised";
        } catch (const PacketOverflowError& e) {
            EXPECT_EQ(e.number(), Packet::EOPError);
            EXPECT_EQ(std::uint32_t(e.number()), 0x800404B1u);
            EXPECT_STREQ(e.what(), "Trying to read past end of packet.");
        }
        EXPECT_EQ(strict.Position, 1);
    }
}

TEST(Packet, PositionOutsideTheDataNeverReadsOutside) {
    Packet p = loaded(QByteArray("abcd"));
    for (std::int32_t skip : {-1, -5, 4, 1000, INT32_MAX}) {
        SCOPED_TRACE(skip);
        p.Position = 1;
        p.Skip(skip);
        const std::int32_t at = p.Position;
        EXPECT_EQ(p.GetByte(), 0);
        EXPECT_TRUE(p.GetString().isEmpty());
        EXPECT_TRUE(p.GetFixedString(1).isEmpty());
        EXPECT_EQ(p.Position, at);
    }
}

TEST(Packet, BooleanAndFixedStrings) {
    Packet p = loaded(bytes({0, 0, 0, 1, 'R', 'A', 'T', 'S', 0, 0}));
    EXPECT_FALSE(p.GetBoolean(3));
    EXPECT_TRUE(p.GetBoolean(1));
    EXPECT_EQ(p.GetFixedString(4), QByteArray("RATS"));
    EXPECT_EQ(p.GetFixedString(0), QByteArray());
    EXPECT_FALSE(p.GetBoolean(2));
    EXPECT_EQ(p.Position, 11);
}

TEST(Packet, ArraysAndLists) {
    Packet p = loaded(bytes({1, 0, 2, 0, 3, 0, 0, 0, 'a', 0, 'b', 'c', 0, 0, 'x', 0, 'y', 0, 0}));
    EXPECT_EQ(p.GetWORDArray(2), (QList<std::int16_t>{1, 2}));
    EXPECT_EQ(p.GetDWORDArray(1), (QList<std::int32_t>{3}));
    EXPECT_TRUE(p.GetDWORDArray(0).isEmpty());
    EXPECT_EQ(p.GetStringList(), (QList<QByteArray>{"a", "bc"}));
    EXPECT_EQ(p.Position, 14); // the closing empty string is left unread
    p.Skip(1);
    EXPECT_EQ(p.GetStringArray(2), (QList<QByteArray>{"x", "y"}));

    Packet empty = loaded(bytes({0, 'a', 0}));
    EXPECT_TRUE(empty.GetStringList().isEmpty());
    EXPECT_EQ(empty.Position, 1);
}

TEST(Packet, ArraysPastTheEndArePaddedButHugeCountsAreNot) {
    Packet p = loaded(bytes({5, 0, 0, 0}));
    EXPECT_EQ(p.GetDWORDArray(3), (QList<std::int32_t>{5, 0, 0}));

    Packet hostile = loaded(bytes({5, 0, 0, 0, 6, 0, 0, 0}));
    EXPECT_EQ(hostile.GetDWORDArray(INT32_MAX), (QList<std::int32_t>{5, 6}));
    Packet unterminated = loaded(QByteArray("abcdef"));
    EXPECT_TRUE(unterminated.GetStringArray(0x7FFFFFF).isEmpty());
    EXPECT_EQ(unterminated.GetStringArray(2), (QList<QByteArray>{"", ""}));
}

TEST(Packet, BuildsAndIgnoresInsertsOnceLoaded) {
    Packet p;
    p.InsertByte(0x01);
    p.InsertWORD(0x0302);
    p.InsertDWORD(0x07060504);
    p.InsertNTString("ab");
    p.InsertNonNTString("cd");
    p.InsertDWORDArray({1});
    p.InsertStringList({"x", "y"});
    EXPECT_EQ(p.GetData(),
              bytes({1, 2, 3, 4, 5, 6, 7, 'a', 'b', 0, 'c', 'd', 1, 0, 0, 0, 'x', 0, 'y', 0, 0}));
    EXPECT_EQ(Packet::MakeDWORD(0x0A0B0C0D), bytes({0x0D, 0x0C, 0x0B, 0x0A}));

    Packet read = loaded(QByteArray("data"));
    read.InsertByte(1);
    read.InsertNTString("more");
    read.InsertStringList({"z"});
    EXPECT_EQ(read.GetData(), QByteArray("data"));

    MemoryConnection socket;
    socket.connectToHost("h", 1);
    socket.accept();
    read.Send(socket, 0x0F, 0);
    EXPECT_TRUE(socket.written().isEmpty());
    EXPECT_EQ(read.GetData(), QByteArray("data"));
}

TEST(Packet, SendFramesByFormatAndResets) {
    struct Case {
        int format;
        QByteArray wire;
    };
    const Case cases[] = {
        {0, bytes({0xFF, 0x25, 6, 0, 'a', 'b'})},
        {1, bytes({5, 0, 0x25, 'a', 'b'})},
        {2, bytes({5, 0, 0x25, 'a', 'b'})},
        {4, bytes({0x25, 5, 'a', 'b'})},
        {3, QByteArray("ab")},
    };
    MemoryConnection socket;
    socket.connectToHost("h", 1);
    socket.accept();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        Packet p;
        p.InsertNonNTString("ab");
        p.Position = 3;
        p.Send(socket, 0x25, c.format);
        EXPECT_EQ(socket.takeWritten(), c.wire);
        EXPECT_TRUE(p.GetData().isEmpty());
        EXPECT_EQ(p.Position, 1);
    }
}

class PacketBufferTest : public ::testing::Test {
protected:
    PacketBufferTest() {
        for (MemoryConnection* s : {&bnet, &bnls, &mcp}) {
            s->connectToHost("h", 1);
            s->accept();
        }
    }
    MemoryConnection bnet, bnls, mcp;
    PacketBuffer pb{bnet, bnls, mcp};
};

TEST_F(PacketBufferTest, EmptyBattleNetMessage) {
    EXPECT_TRUE(pb.SendBNCSPacket(0x00));
    EXPECT_EQ(bnet.written(), bytes({0xFF, 0x00, 0x04, 0x00}));
}

TEST_F(PacketBufferTest, ThreeFramingsOnTheirOwnConnections) {
    pb.InsertByte(0x41);
    pb.InsertWORD(0x0201);
    pb.InsertDWORD(0xDDCCBBAA);
    pb.InsertNTString("n");
    pb.InsertNonNTString("RATS");
    pb.InsertNTStringArray({"a", "b"});
    pb.InsertByteArray({1, 255});
    const QByteArray body = bytes(
        {0x41, 1, 2, 0xAA, 0xBB, 0xCC, 0xDD, 'n', 0, 'R', 'A', 'T', 'S', 'a', 0, 'b', 0, 1, 0xFF});
    ASSERT_EQ(pb.body(), body);
    pb.SendBNCSPacket(0x50);
    EXPECT_EQ(bnet.takeWritten(), bytes({0xFF, 0x50, 23, 0}) + body);
    EXPECT_TRUE(pb.body().isEmpty());

    pb.InsertNonNTString(body);
    pb.SendBNLSPacket(0x1A);
    EXPECT_EQ(bnls.takeWritten(), bytes({22, 0, 0x1A}) + body);
    pb.InsertNonNTString(body);
    pb.SendMCPPacket(0x01);
    EXPECT_EQ(mcp.takeWritten(), bytes({22, 0, 0x01}) + body);
    EXPECT_TRUE(bnet.written().isEmpty());
}

TEST_F(PacketBufferTest, LengthFieldIsLittleEndianBeyond255) {
    pb.InsertNonNTString(QByteArray(300, 'x'));
    pb.SendBNCSPacket(0x0E);
    EXPECT_EQ(bnet.written().left(4), bytes({0xFF, 0x0E, 0x30, 0x01}));
    EXPECT_EQ(bnet.written().size(), 304);
}

TEST_F(PacketBufferTest, NothingWrittenWhileNotConnectedAndTheBodyIsCleared) {
    bnet.close();
    pb.InsertDWORD(7);
    EXPECT_FALSE(pb.SendBNCSPacket(0x25));
    EXPECT_TRUE(bnet.written().isEmpty());
    bnet.connectToHost("h", 1);
    bnet.accept();
    pb.SendBNCSPacket(0x00);
    EXPECT_EQ(bnet.written(), bytes({0xFF, 0x00, 0x04, 0x00})); // the 7 did not stay
}

TEST_F(PacketBufferTest, MessagesTooLongForTheLengthFieldAreNotSent) {
    pb.InsertNonNTString(QByteArray(0xFFFF - 3, 'x'));
    EXPECT_FALSE(pb.SendBNCSPacket(0x0E));
    EXPECT_TRUE(bnet.written().isEmpty());
    EXPECT_TRUE(pb.body().isEmpty());
    pb.InsertNonNTString(QByteArray(0xFFFF - 4, 'x'));
    EXPECT_TRUE(pb.SendBNCSPacket(0x0E));
    EXPECT_EQ(bnet.written().size(), 0xFFFF);
}

TEST(PacketBufferStatic, MakeWordAndDword) {
    EXPECT_EQ(PacketBuffer::MakeWORD(0x1234), bytes({0x34, 0x12}));
    EXPECT_EQ(PacketBuffer::MakeDWORD(0x80000001), bytes({1, 0, 0, 0x80}));
}
