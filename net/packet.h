#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <stdexcept>

class Connection;

// Raised by a Packet read past the end of its data while RaiseOverflowErrors is on.
class PacketOverflowError : public std::runtime_error {
public:
    PacketOverflowError() : std::runtime_error("Trying to read past end of packet.") {}
    std::int32_t number() const;
};

// One message being read (after SetData) or built. Positions count from 1, as the
// message formats are documented byte by byte from the first byte of the header.
//
// Reads never leave the data: a read that does not fit returns the empty value of its
// kind and leaves Position alone, or raises PacketOverflowError when
// RaiseOverflowErrors is on.
class Packet {
public:
    // The error number of a read past the end.
    static constexpr std::int32_t EOPError = std::int32_t(0x800404B1u);

    // Arrays of more elements than this are never padded with empty values: a count
    // taken from a hostile message must not allocate gigabytes of nothing.
    static constexpr std::int32_t kMaxPaddedArray = 0x10000;

    std::int32_t Position = 1;
    bool RaiseOverflowErrors = false;

    // Reading ---
    void SetData(const QByteArray& data);
    const QByteArray& GetData() const { return m_data; }
    std::int32_t LenData() const { return std::int32_t(m_data.size()); }
    // Unchecked, as documented; wraps instead of overflowing, and reads check Position.
    void Skip(std::int32_t bytes) {
        Position = std::int32_t(std::uint32_t(Position) + std::uint32_t(bytes));
    }

    std::uint8_t GetByte();
    std::int16_t GetWORD();
    std::int32_t GetDWORD();
    bool GetBoolean(int bytes);
    QByteArray GetString();
    QByteArray GetFixedString(std::int32_t length);
    QList<std::int16_t> GetWORDArray(std::int32_t length);
    QList<std::int32_t> GetDWORDArray(std::int32_t length);
    QList<QByteArray> GetStringArray(std::int32_t length);
    QList<QByteArray> GetStringList();

    // Building ---
    void InsertByte(std::uint8_t data);
    void InsertWORD(std::uint16_t data);
    void InsertDWORD(std::uint32_t data);
    void InsertString(const QByteArray& data) { InsertNTString(data); }
    void InsertNTString(const QByteArray& data);
    void InsertNonNTString(const QByteArray& data);
    void InsertDWORDArray(const QList<std::uint32_t>& data);
    void InsertStringArray(const QList<QByteArray>& data);
    void InsertStringList(const QList<QByteArray>& data);
    static QByteArray MakeDWORD(std::uint32_t data);

    // Frames the built data (format 0 Battle.net, 1 and 2 BNLS/realm, 4 short header,
    // anything else none), writes it when `socket` is connected, then Resets.
    void Send(Connection& socket, std::uint8_t packetId, int format);
    void Reset();

private:
    enum class State { Empty, Building, Loaded };

    // Bytes left from Position to the end; negative or zero when Position is outside.
    std::int64_t remaining() const { return std::int64_t(m_data.size()) - Position + 1; }
    bool fits(std::int64_t width) const;
    // The overflow answer: raises when asked to, else lets the caller return empty.
    void overflow() const;
    bool canBuild();
    std::uint32_t readLittleEndian(int width);

    QByteArray m_data;
    State m_state = State::Empty;
};
