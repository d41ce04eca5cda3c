#include "net/productcode.h"

#include <algorithm>

ProductCode ProductCode::fromForward(const QString& forward) {
    QString reversed = forward;
    std::reverse(reversed.begin(), reversed.end());
    return ProductCode(reversed);
}

ProductCode ProductCode::fromWire(quint32 value) {
    QString reversed;
    for (int i = 0; i < 4; ++i)
        reversed += QChar::fromLatin1(char((value >> (8 * i)) & 0xFF));
    return ProductCode(reversed);
}

QString ProductCode::forward() const {
    QString forward = m_reversed;
    std::reverse(forward.begin(), forward.end());
    return forward;
}

quint32 ProductCode::toWire() const {
    const QByteArray bytes = m_reversed.toLatin1();
    quint32 value = 0;
    for (int i = 0; i < 4 && i < bytes.size(); ++i)
        value |= quint32(quint8(bytes[i])) << (8 * i);
    return value;
}
