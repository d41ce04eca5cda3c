#pragma once

#include <QtGlobal>

// Tells, once the peer has ended a TCP connection, whether it closed it in order (FIN)
// or reset it (RST), which is how Battle.net turns away a banned address.
//
// Qt cannot tell: it takes recv's ECONNRESET for an end of stream, reports both as
// RemoteHostClosedError and closes its descriptor at once. A second descriptor of the
// socket, taken when the connection is made, keeps the kernel's socket alive past Qt's
// close, and the kernel still knows: the connection is in TCP_CLOSE after a reset and in
// TCP_CLOSE_WAIT after the peer's FIN.
//
// While it is held the connection cannot really close, so it is released whenever the
// connection ends, whichever side ends it.
class PeerEndProbe {
public:
    enum class End {
        Orderly,
        Reset,
        Unknown, // nothing watched, or the kernel could not be asked
    };

    PeerEndProbe() = default;
    ~PeerEndProbe() { release(); }
    PeerEndProbe(const PeerEndProbe&) = delete;
    PeerEndProbe& operator=(const PeerEndProbe&) = delete;

    // Starts watching the connected socket `descriptor`; the descriptor itself stays its
    // owner's.
    void watch(qintptr descriptor);
    // How the peer ended the connection; lets the socket go.
    End takeEnd();
    void release();
    bool watching() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
