#include "net/packetbuffer.h"

#include "net/connection.h"

void PacketBuffer::InsertNTStringArray(const QList<QByteArray>& sData) {
    for (const QByteArray& text : sData)
        InsertNTString(text);
}

void PacketBuffer::InsertByteArray(const QList<std::int16_t>& iData) {
    for (std::int16_t value : iData)
        InsertByte(value);
}

QByteArray PacketBuffer::MakeDWORD(std::uint32_t lData) {
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((lData >> (8 * i)) & 0xFF);
    return bytes;
}

QByteArray PacketBuffer::MakeWORD(std::uint16_t iData) {
    QByteArray bytes(2, '\0');
    bytes[0] = char(iData & 0xFF);
    bytes[1] = char(iData >> 8);
    return bytes;
}

QByteArray PacketBuffer::frameBNCS(std::uint8_t packetId, const QByteArray& body) {
    if (body.size() + 4 > kMaxMessage) return {};
    QByteArray message;
    message.reserve(body.size() + 4);
    message.append(char(0xFF));
    message.append(char(packetId));
    message.append(MakeWORD(std::uint16_t(body.size() + 4)));
    message.append(body);
    return message;
}

QByteArray PacketBuffer::frameBNLS(std::uint8_t packetId, const QByteArray& body) {
    if (body.size() + 3 > kMaxMessage) return {};
    QByteArray message;
    message.reserve(body.size() + 3);
    message.append(MakeWORD(std::uint16_t(body.size() + 3)));
    message.append(char(packetId));
    message.append(body);
    return message;
}

bool PacketBuffer::send(Connection& socket, const QByteArray& message) {
    m_body.clear();
    if (message.isEmpty() || !socket.isConnected()) return false;
    socket.write(message);
    return true;
}

bool PacketBuffer::SendBNCSPacket(std::uint8_t packetId) {
    return send(m_bnet, frameBNCS(packetId, m_body));
}

bool PacketBuffer::SendBNLSPacket(std::uint8_t packetId) {
    return send(m_bnls, frameBNLS(packetId, m_body));
}

bool PacketBuffer::SendMCPPacket(std::uint8_t packetId) {
    return send(m_mcp, frameBNLS(packetId, m_body));
}
