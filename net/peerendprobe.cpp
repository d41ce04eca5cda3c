#include "net/peerendprobe.h"

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

void PeerEndProbe::watch(qintptr descriptor) {
    release();
#ifdef Q_OS_LINUX
    // Close-on-exec: a second instance started from this one must not hold the socket.
    if (descriptor >= 0) m_fd = ::fcntl(int(descriptor), F_DUPFD_CLOEXEC, 0);
#else
    Q_UNUSED(descriptor);
#endif
}

PeerEndProbe::End PeerEndProbe::takeEnd() {
    End end = End::Unknown;
#ifdef Q_OS_LINUX
    if (m_fd >= 0) {
        tcp_info info{};
        socklen_t size = sizeof info;
        if (::getsockopt(m_fd, IPPROTO_TCP, TCP_INFO, &info, &size) == 0) {
            if (info.tcpi_state == TCP_CLOSE)
                end = End::Reset;
            else if (info.tcpi_state == TCP_CLOSE_WAIT)
                end = End::Orderly;
        }
    }
#endif
    release();
    return end;
}

void PeerEndProbe::release() {
#ifdef Q_OS_LINUX
    if (m_fd >= 0) ::close(m_fd);
#endif
    m_fd = -1;
}
