#pragma once

#include <QByteArray>

#include <optional>

// Cuts the Battle.net byte stream into messages by the WORD length at offsets 2 and 3
// of each header. Arrivals are appended as they come; whole messages are taken from
// the front.
class BnetStreamCutter {
public:
    // The smallest message: the four header bytes.
    static constexpr int kHeaderSize = 4;

    enum class Result {
        Message,   // `message` holds the next whole message
        NeedMore,  // the buffer holds only part of a message
        BadLength, // the length field is below the header size: the stream is out of
                   // step and cannot be cut any further
    };

    void append(const QByteArray& bytes) { m_buffer.append(bytes); }
    // Takes the next whole message from the front of the buffer.
    Result next(QByteArray* message);
    // The length field of the message at the front; valid once 4 bytes are buffered.
    int declaredLength() const;

    void clear() { m_buffer.clear(); }
    const QByteArray& buffered() const { return m_buffer; }

private:
    QByteArray m_buffer;
};
