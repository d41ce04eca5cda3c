/*
 * Takes at most one message per call off the front of the buffer, so a caller repeats next while
 * it returns Message.
 */
#include "net/wordstreamcutter.h"

#include <cstdint>

int WordStreamCutter::declaredLength() const {
    if (m_buffer.size() < 2) return -1;
    // Low byte first: 0x04 0x01 gives 4 + 256 = 260. The unsigned casts keep bytes from 0x80 up
    // from turning negative.
    return int(std::uint8_t(m_buffer.at(0))) | (int(std::uint8_t(m_buffer.at(1))) << 8);
}

WordStreamCutter::Result WordStreamCutter::next(QByteArray* message) {
    if (m_buffer.size() < kHeaderSize) return Result::NeedMore;
    const int length = declaredLength();
    // Nothing is removed here, so further calls give the same result until clear.
    if (length < kHeaderSize) return Result::BadLength;
    if (m_buffer.size() < length) return Result::NeedMore;
    *message = m_buffer.left(length);
    m_buffer.remove(0, length);
    return Result::Message;
}
