#include "net/hexdump.h"

namespace {
constexpr int kRowBytes = 16;
const char kHexDigits[] = "0123456789ABCDEF";

QChar shownAs(std::uint8_t byte) {
    // Bytes that would break the row or vanish are shown as dots.
    if (byte == 0x00 || byte == 0x09 || byte == 0x0A || byte == 0x0D) return u'.';
    return QChar(byte);
}
} // namespace

QString hexDump(const QByteArray& data) {
    QString out;
    const qsizetype rows = (data.size() + kRowBytes - 1) / kRowBytes;
    out.reserve(rows * (4 + 3 + 48 + 2 + 16 + 2));
    for (qsizetype row = 0; row < rows; ++row) {
        if (row > 0) out += QStringLiteral("\r\n");
        const qsizetype offset = row * kRowBytes;
        out += QStringLiteral("%1:  ").arg(offset, 4, 16, QChar(u'0')).toUpper();
        QString text;
        for (int j = 0; j < kRowBytes; ++j) {
            if (offset + j < data.size()) {
                const auto byte = std::uint8_t(data.at(offset + j));
                out += QChar(kHexDigits[byte >> 4]);
                out += QChar(kHexDigits[byte & 0x0F]);
                out += u' ';
                text += shownAs(byte);
            } else {
                out += QStringLiteral("   ");
                text += u'.';
            }
        }
        out += QStringLiteral("  ");
        out += text;
    }
    return out;
}
