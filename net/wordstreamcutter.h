#pragma once

#include <QByteArray>

// Cuts the BNLS and realm byte streams into messages by the WORD length that starts
// each header (WORD length, byte id, body). Arrivals are appended as they come, so a
// message split over several reads is taken whole once its last byte is in, and
// several messages in one read are taken one by one.
class WordStreamCutter {
public:
    // The smallest message: the length and the id.
    static constexpr int kHeaderSize = 3;

    enum class Result {
        Message,   // `message` holds the next whole message
        NeedMore,  // the buffer holds only part of a message (or nothing)
        BadLength, // the length field is below the header size: the stream cannot be
                   // cut any further
    };

    void append(const QByteArray& bytes) { m_buffer.append(bytes); }
    Result next(QByteArray* message);
    // The length field of the message at the front; -1 until two bytes are buffered.
    int declaredLength() const;

    void clear() { m_buffer.clear(); }
    const QByteArray& buffered() const { return m_buffer; }

private:
    QByteArray m_buffer;
};
