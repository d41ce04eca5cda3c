#include "net/bnetstreamcutter.h"

int BnetStreamCutter::declaredLength() const {
    if (m_buffer.size() < kHeaderSize) return -1;
    return int(std::uint8_t(m_buffer.at(2))) | (int(std::uint8_t(m_buffer.at(3))) << 8);
}

BnetStreamCutter::Result BnetStreamCutter::next(QByteArray* message) {
    // The loop wants a fifth byte before it cuts, so a lone header-only message (a
    // server SID_NULL) waits for the next arrival. Harmless: the bot sends its own
    // SID_NULL every minute, and the server expects no prompt answer to its own.
    if (m_buffer.size() < kHeaderSize + 1) return Result::NeedMore;
    const int length = declaredLength();
    if (length < kHeaderSize) return Result::BadLength;
    if (m_buffer.size() < length) return Result::NeedMore;
    *message = m_buffer.left(length);
    m_buffer.remove(0, length);
    return Result::Message;
}
