#pragma once

#include <QByteArray>

#include <cstdint>

// Pieces of the Battle.net messages that the friends, clan and profile tests build by hand.

// A text with its terminating zero.
inline QByteArray nt(const QByteArray& s) { return s + '\0'; }

// A DWORD, little-endian.
inline QByteArray dw(std::uint32_t v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (8 * i));
    return b;
}

inline QByteArray by(int v) { return QByteArray(1, char(v)); }

// One friend's description after its name: status, location, product, location name.
inline QByteArray state(int status, int location, const QByteArray& wireProduct,
                        const QByteArray& where) {
    return by(status) + by(location) + wireProduct + nt(where);
}
