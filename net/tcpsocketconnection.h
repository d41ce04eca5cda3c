#pragma once

#include "net/connection.h"
#include "net/peerendprobe.h"

#include <QAbstractSocket>
#include <QTcpSocket>

// Connection on a QTcpSocket. Socket errors are reported with the Winsock numbers the
// rest of the bot (and its messages) speak.
//
// Linux delivers a reset by the peer to Qt as an ordinary end of stream; the
// PeerEndProbe tells the two apart, so that a reset is reported as error 10054 and an
// orderly close as closedByPeer.
class TcpSocketConnection final : public Connection {
    Q_OBJECT
public:
    // The error number of a connection reset by the peer.
    static constexpr int kResetNumber = 10054;

    TcpSocketConnection();

    void connectToHost(const QString& host, quint16 port) override;
    void close() override;
    void write(const QByteArray& bytes) override;
    State state() const override;

    // The Winsock number of a socket error, by its cause. Qt folds several causes into
    // one error (NetworkError stands for time-outs and unreachable hosts alike); its
    // `description` tells them apart.
    static int winsockNumber(QAbstractSocket::SocketError error,
                             const QString& description = QString());
    // The platform's text for a connection reset by the peer.
    static QString resetDescription();

private:
    void onConnected();
    void onReadyRead();
    void onErrorOccurred(QAbstractSocket::SocketError error);
    void onDisconnected();

    QTcpSocket m_socket;
    PeerEndProbe m_peerEnd;
    // Set while we close the socket ourselves, so its own close events are not
    // mistaken for the peer's.
    bool m_closing = false;
    bool m_peerCloseReported = false;
    // Counts our own closes: a close made while the last data is handed on ends the
    // connection, and nothing more of it is reported.
    quint64 m_closes = 0;
};
