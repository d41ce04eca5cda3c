#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>

class Connection;

// The one builder of outgoing messages: callers append a body's fields in wire order,
// then one send operation frames the body and writes it to its connection. Every send
// empties the body, written or not, so the next message always starts clean.
class PacketBuffer {
public:
    // A length field is a WORD: larger messages cannot be framed.
    static constexpr qsizetype kMaxMessage = 0xFFFF;

    PacketBuffer(Connection& bnet, Connection& bnls, Connection& mcp)
        : m_bnet(bnet), m_bnls(bnls), m_mcp(mcp) {}

    void InsertByte(std::int16_t iData) { m_body.append(char(std::uint8_t(iData))); }
    void InsertWORD(std::uint16_t iData) { m_body.append(MakeWORD(iData)); }
    void InsertDWORD(std::uint32_t lData) { m_body.append(MakeDWORD(lData)); }
    void InsertNTString(const QByteArray& sData) {
        m_body.append(sData);
        m_body.append('\0');
    }
    void InsertNonNTString(const QByteArray& sData) { m_body.append(sData); }
    void InsertNTStringArray(const QList<QByteArray>& sData);
    void InsertByteArray(const QList<std::int16_t>& iData);
    static QByteArray MakeDWORD(std::uint32_t lData);
    static QByteArray MakeWORD(std::uint16_t iData);
    void Clear() { m_body.clear(); }
    const QByteArray& body() const { return m_body; }

    // Each returns whether the message was written: false when the connection is not
    // connected or the message would not fit its length field.
    bool SendBNCSPacket(std::uint8_t packetId);
    bool SendBNLSPacket(std::uint8_t packetId);
    bool SendMCPPacket(std::uint8_t packetId);

    // The wire forms: FF, id, WORD length, body; and WORD length, id, body.
    static QByteArray frameBNCS(std::uint8_t packetId, const QByteArray& body);
    static QByteArray frameBNLS(std::uint8_t packetId, const QByteArray& body);

private:
    bool send(Connection& socket, const QByteArray& message);

    Connection& m_bnet;
    Connection& m_bnls;
    Connection& m_mcp;
    QByteArray m_body;
};
