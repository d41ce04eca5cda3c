#pragma once

#include "net/connection.h"

#include <QAbstractSocket>
#include <QTcpSocket>

// Connection on a QTcpSocket. Socket errors are reported with the Winsock numbers the
// rest of the bot (and its messages) speak.
//
// Linux delivers a reset by the peer to Qt as an ordinary end of stream, so a reset
// of an open connection arrives here as closedByPeer, not as error 10054.
class TcpSocketConnection final : public Connection {
    Q_OBJECT
public:
    TcpSocketConnection();

    void connectToHost(const QString& host, quint16 port) override;
    void close() override;
    void write(const QByteArray& bytes) override;
    State state() const override;

    static int winsockNumber(QAbstractSocket::SocketError error);

private:
    void onReadyRead();
    void onErrorOccurred(QAbstractSocket::SocketError error);
    void onDisconnected();

    QTcpSocket m_socket;
    // Set while we close the socket ourselves, so its own close events are not
    // mistaken for the peer's.
    bool m_closing = false;
    bool m_peerCloseReported = false;
};
