#include "net/packet.h"

#include "net/connection.h"
#include "net/packetbuffer.h"

std::int32_t PacketOverflowError::number() const {
    return Packet::EOPError;
}

// Reading ---

void Packet::SetData(const QByteArray& data) {
    m_data = data;
    m_state = State::Loaded;
}

bool Packet::fits(std::int64_t width) const {
    return Position >= 1 && remaining() >= width;
}

void Packet::overflow() const {
    if (RaiseOverflowErrors) throw PacketOverflowError();
}

std::uint32_t Packet::readLittleEndian(int width) {
    std::uint32_t value = 0;
    for (int i = 0; i < width; ++i)
        value |= std::uint32_t(std::uint8_t(m_data.at(Position - 1 + i))) << (8 * i);
    Position += width;
    return value;
}

std::uint8_t Packet::GetByte() {
    if (!fits(1)) {
        overflow();
        return 0;
    }
    return std::uint8_t(readLittleEndian(1));
}

std::int16_t Packet::GetWORD() {
    if (!fits(2)) {
        overflow();
        return 0;
    }
    return std::int16_t(std::uint16_t(readLittleEndian(2)));
}

std::int32_t Packet::GetDWORD() {
    if (!fits(4)) {
        overflow();
        return 0;
    }
    return std::int32_t(readLittleEndian(4));
}

bool Packet::GetBoolean(int bytes) {
    if (bytes < 1 || bytes > 4 || !fits(bytes)) {
        overflow();
        return false;
    }
    return readLittleEndian(bytes) != 0;
}

QByteArray Packet::GetString() {
    if (!fits(1)) {
        overflow();
        return {};
    }
    const qsizetype start = Position - 1;
    const qsizetype end = m_data.indexOf('\0', start);
    if (end < 0) {
        overflow();
        return {};
    }
    Position = std::int32_t(end + 2);
    return m_data.mid(start, end - start);
}

QByteArray Packet::GetFixedString(std::int32_t length) {
    if (length < 0 || !fits(length)) {
        overflow();
        return {};
    }
    const QByteArray text = m_data.mid(Position - 1, length);
    Position += length;
    return text;
}

namespace {

// Reads `length` elements; past the end, elements are the reader's empty value, but a
// huge count stops at the first element that could not be read.
template <typename T, typename Read>
QList<T> readArray(std::int32_t length, Read read, const Packet& packet) {
    QList<T> out;
    if (length <= 0) return out;
    const bool pad = length <= Packet::kMaxPaddedArray;
    for (std::int32_t i = 0; i < length; ++i) {
        const std::int32_t before = packet.Position;
        T value = read();
        if (!pad && packet.Position == before) break;
        out.append(std::move(value));
    }
    return out;
}

} // namespace

QList<std::int16_t> Packet::GetWORDArray(std::int32_t length) {
    return readArray<std::int16_t>(
        length, [this] { return GetWORD(); }, *this);
}

QList<std::int32_t> Packet::GetDWORDArray(std::int32_t length) {
    return readArray<std::int32_t>(
        length, [this] { return GetDWORD(); }, *this);
}

QList<QByteArray> Packet::GetStringArray(std::int32_t length) {
    return readArray<QByteArray>(
        length, [this] { return GetString(); }, *this);
}

QList<QByteArray> Packet::GetStringList() {
    QList<QByteArray> out;
    for (;;) {
        const std::int32_t before = Position;
        QByteArray item = GetString();
        if (item.isEmpty()) {
            // The closing empty string stays unread; so does an unterminated tail.
            Position = before;
            return out;
        }
        out.append(std::move(item));
    }
}

// Building ---

bool Packet::canBuild() {
    if (m_state == State::Loaded) return false;
    m_state = State::Building;
    return true;
}

void Packet::InsertByte(std::uint8_t data) {
    if (canBuild()) m_data.append(char(data));
}

void Packet::InsertWORD(std::uint16_t data) {
    if (canBuild()) m_data.append(PacketBuffer::MakeWORD(data));
}

void Packet::InsertDWORD(std::uint32_t data) {
    if (canBuild()) m_data.append(MakeDWORD(data));
}

void Packet::InsertNTString(const QByteArray& data) {
    if (!canBuild()) return;
    m_data.append(data);
    m_data.append('\0');
}

void Packet::InsertNonNTString(const QByteArray& data) {
    if (canBuild()) m_data.append(data);
}

void Packet::InsertDWORDArray(const QList<std::uint32_t>& data) {
    for (std::uint32_t value : data)
        InsertDWORD(value);
}

void Packet::InsertStringArray(const QList<QByteArray>& data) {
    for (const QByteArray& text : data)
        InsertNTString(text);
}

void Packet::InsertStringList(const QList<QByteArray>& data) {
    if (m_state == State::Loaded) return;
    InsertStringArray(data);
    InsertByte(0);
}

QByteArray Packet::MakeDWORD(std::uint32_t data) {
    return PacketBuffer::MakeDWORD(data);
}

void Packet::Send(Connection& socket, std::uint8_t packetId, int format) {
    if (m_state == State::Loaded) return;
    QByteArray message;
    switch (format) {
    case 0:
        message = PacketBuffer::frameBNCS(packetId, m_data);
        break;
    case 1:
    case 2:
        message = PacketBuffer::frameBNLS(packetId, m_data);
        break;
    case 4:
        if (m_data.size() + 3 <= 0xFF) {
            message.append(char(packetId));
            message.append(char(std::uint8_t(m_data.size() + 3)));
            message.append(m_data);
        }
        break;
    default:
        message = m_data;
        break;
    }
    if (!message.isEmpty() && socket.isConnected()) socket.write(message);
    Reset();
}

void Packet::Reset() {
    m_data.clear();
    Position = 1;
    m_state = State::Empty;
}
