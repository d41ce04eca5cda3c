#include "net/tcpsocketconnection.h"

TcpSocketConnection::TcpSocketConnection() {
    connect(&m_socket, &QTcpSocket::connected, this, [this] {
        // Logon messages are small and answered one by one: do not let them wait.
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        emit connected();
    });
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

int TcpSocketConnection::winsockNumber(QAbstractSocket::SocketError error) {
    switch (error) {
    case QAbstractSocket::HostNotFoundError:
        return 11001;
    case QAbstractSocket::ConnectionRefusedError:
        return 10061;
    case QAbstractSocket::RemoteHostClosedError:
        return 10054;
    case QAbstractSocket::SocketTimeoutError:
        return 10060;
    case QAbstractSocket::NetworkError:
        return 10065;
    case QAbstractSocket::SocketAddressNotAvailableError:
        return 10049;
    case QAbstractSocket::SocketAccessError:
        return 10013;
    case QAbstractSocket::SocketResourceError:
        return 10055;
    case QAbstractSocket::UnsupportedSocketOperationError:
        return 10045;
    case QAbstractSocket::ProxyConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionClosedError:
    case QAbstractSocket::ProxyConnectionTimeoutError:
    case QAbstractSocket::ProxyNotFoundError:
    case QAbstractSocket::ProxyProtocolError:
    case QAbstractSocket::ProxyAuthenticationRequiredError:
        return 10053;
    default:
        return 10053;
    }
}

void TcpSocketConnection::onReadyRead() {
    const QByteArray bytes = m_socket.readAll();
    if (!bytes.isEmpty()) emit dataArrived(bytes);
}

void TcpSocketConnection::onErrorOccurred(QAbstractSocket::SocketError error) {
    if (m_closing) return;
    if (error == QAbstractSocket::RemoteHostClosedError) {
        // The peer ended the stream: reported once as a close, when Qt says disconnected.
        return;
    }
    const QString description = m_socket.errorString();
    m_closing = true;
    m_socket.abort();
    m_closing = false;
    emit errorOccurred(winsockNumber(error), description);
}

void TcpSocketConnection::onDisconnected() {
    if (m_closing || m_peerCloseReported) return;
    m_peerCloseReported = true;
    if (m_socket.bytesAvailable() > 0)
        onReadyRead(); // what the peer sent before closing still counts
    emit closedByPeer();
}
