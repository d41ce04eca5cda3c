#include "net/bnetstreamcutter.h"

int BnetStreamCutter::declaredLength() const {
    if (m_buffer.size() < kHeaderSize) return -1;
    return int(std::uint8_t(m_buffer.at(2))) | (int(std::uint8_t(m_buffer.at(3))) << 8);
}

BnetStreamCutter::Result BnetStreamCutter::next(QByteArray* message) {
    // A header-only message (SID_NULL, SID_FLOODDETECTED) is whole at four bytes: cut it
    // now, not when the next arrival comes (a flood notice is followed by a close).
    if (m_buffer.size() < kHeaderSize) return Result::NeedMore;
    const int length = declaredLength();
    if (length < kHeaderSize) return Result::BadLength;
    if (m_buffer.size() < length) return Result::NeedMore;
    *message = m_buffer.left(length);
    m_buffer.remove(0, length);
    return Result::Message;
}
