#include "net/tcpsocketconnection.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>

namespace {

// The causes a NetworkError can stand for, each with the Winsock number that names it.
// Connect failures carry Qt's own texts (looked up in Qt's translation context, so the
// match holds in any language); read and write failures carry the system's text of the
// errno.
struct NetworkCause {
    int number;
    const char* qtText; // nullptr: the system's text only
    int errnoValue;
};

const NetworkCause kNetworkCauses[] = {
    {10060, "Connection timed out", ETIMEDOUT},
    {10060, "Network operation timed out", ETIMEDOUT},
    {10065, "Host unreachable", EHOSTUNREACH},
    {10065, "Network unreachable", ENETUNREACH},
    {10050, nullptr, ENETDOWN},
    {10052, nullptr, ENETRESET},
    {10053, nullptr, ECONNABORTED},
    {10054, nullptr, ECONNRESET},
    {10048, "The bound address is already in use", EADDRINUSE},
};

QString systemText(int errnoValue) {
    return QString::fromLocal8Bit(std::strerror(errnoValue));
}

int networkErrorNumber(const QString& description) {
    for (const NetworkCause& cause : kNetworkCauses) {
        if (cause.qtText &&
            description == QCoreApplication::translate("QNativeSocketEngine", cause.qtText))
            return cause.number;
        if (description == systemText(cause.errnoValue)) return cause.number;
    }
    // A network error of no known cause.
    return 10065;
}

} // namespace

TcpSocketConnection::TcpSocketConnection() {
    connect(&m_socket, &QTcpSocket::connected, this, &TcpSocketConnection::onConnected);
    connect(&m_socket, &QTcpSocket::readyRead, this, &TcpSocketConnection::onReadyRead);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &TcpSocketConnection::onErrorOccurred);
    connect(&m_socket, &QTcpSocket::disconnected, this, &TcpSocketConnection::onDisconnected);
}

void TcpSocketConnection::connectToHost(const QString& host, quint16 port) {
    close();
    m_peerCloseReported = false;
    m_socket.connectToHost(host, port);
}

void TcpSocketConnection::close() {
    ++m_closes;
    // First, or the socket would outlive Qt's close.
    m_peerEnd.release();
    m_closing = true;
    m_socket.abort();
    m_closing = false;
}

void TcpSocketConnection::write(const QByteArray& bytes) {
    if (m_socket.state() == QAbstractSocket::ConnectedState) m_socket.write(bytes);
}

Connection::State TcpSocketConnection::state() const {
    switch (m_socket.state()) {
    case QAbstractSocket::ConnectedState:
        return State::Connected;
    case QAbstractSocket::HostLookupState:
    case QAbstractSocket::ConnectingState:
        return State::Connecting;
    default:
        return State::Closed;
    }
}

int TcpSocketConnection::winsockNumber(QAbstractSocket::SocketError error,
                                       const QString& description) {
    switch (error) {
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::ProxyNotFoundError:
        return 11001;
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionRefusedError:
        return 10061;
    case QAbstractSocket::RemoteHostClosedError:
        // Reported only when the peer is known to have reset the connection.
        return kResetNumber;
    case QAbstractSocket::SocketTimeoutError:
    case QAbstractSocket::ProxyConnectionTimeoutError:
        return 10060;
    case QAbstractSocket::NetworkError:
        return networkErrorNumber(description);
    case QAbstractSocket::SocketAddressNotAvailableError:
        return 10049;
    case QAbstractSocket::AddressInUseError:
        return 10048;
    case QAbstractSocket::SocketAccessError:
        return 10013;
    case QAbstractSocket::SocketResourceError:
        return 10055;
    case QAbstractSocket::UnsupportedSocketOperationError:
        return 10045;
    case QAbstractSocket::DatagramTooLargeError:
        return 10040;
    case QAbstractSocket::UnfinishedSocketOperationError:
        return 10036;
    case QAbstractSocket::TemporaryError:
        return 10035;
    default:
        // No cause to name. Not 10053 or 10054: those count toward a suspected ban.
        return -1;
    }
}

QString TcpSocketConnection::resetDescription() {
    return systemText(ECONNRESET);
}

void TcpSocketConnection::onConnected() {
    // Logon messages are small and answered one by one: do not let them wait.
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_peerEnd.watch(m_socket.socketDescriptor());
    emit connected();
}

void TcpSocketConnection::onReadyRead() {
    const QByteArray bytes = m_socket.readAll();
    if (!bytes.isEmpty()) emit dataArrived(bytes);
}

void TcpSocketConnection::onErrorOccurred(QAbstractSocket::SocketError error) {
    if (m_closing) return;
    if (error == QAbstractSocket::RemoteHostClosedError) {
        // The peer ended the stream, in order or by a reset: told apart and reported once,
        // when Qt says disconnected.
        return;
    }
    m_peerEnd.release();
    const QString description = m_socket.errorString();
    m_closing = true;
    m_socket.abort();
    m_closing = false;
    emit errorOccurred(winsockNumber(error, description), description);
}

void TcpSocketConnection::onDisconnected() {
    if (m_closing || m_peerCloseReported) return;
    m_peerCloseReported = true;
    const PeerEndProbe::End end = m_peerEnd.takeEnd();
    const quint64 closes = m_closes;
    if (m_socket.bytesAvailable() > 0)
        onReadyRead(); // what the peer sent before the end still counts
    if (m_closes != closes) return;
    if (end == PeerEndProbe::End::Reset)
        emit errorOccurred(kResetNumber, resetDescription());
    else
        emit closedByPeer();
}
