#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdint>

namespace testserver {

// One Battle.net message as the server received it, header included.
struct ReceivedMessage {
    std::uint8_t id = 0;
    QByteArray bytes;
};

// A Battle.net chat server for tests, on loopback. It takes the protocol byte, cuts
// what the client sends into messages and records them, answers messages with
// scripted replies, and can write in pieces, merge its writes, close or reset.
// One client at a time: a new client replaces the previous one.
class BnetTestServer : public QObject {
    Q_OBJECT
public:
    // How scripted replies to one message are written.
    enum class ReplyWrites {
        Separate, // one write per reply
        Merged,   // all replies to one message in a single write
    };

    explicit BnetTestServer(QObject* parent = nullptr);
    ~BnetTestServer() override;

    // Listens on 127.0.0.1; port 0 picks a free one.
    bool listen(quint16 port = 0, const QHostAddress& address = QHostAddress::LocalHost);
    quint16 port() const { return m_server.serverPort(); }

    // Wire form of a Battle.net message: FF, id, WORD length (body + 4), body.
    static QByteArray message(std::uint8_t id, const QByteArray& body = {});

    // Replies: whenever a message with `id` arrives, `reply` (raw bytes) is sent.
    void addReply(std::uint8_t id, const QByteArray& reply);
    void clearReplies() { m_replies.clear(); }
    void setReplyWrites(ReplyWrites writes) { m_replyWrites = writes; }

    // Sending to the current client.
    void send(const QByteArray& bytes);
    // Separate writes, each flushed and `gapMs` after the previous one, so that the
    // client sees them as separate arrivals.
    void sendPieces(const QList<QByteArray>& pieces, int gapMs = 30);
    // Ends the connection in order (FIN), or resets it (RST).
    void closeClient();
    void resetClient();

    bool hasClient() const;
    int clientsAccepted() const { return m_clientsAccepted; }
    // The first byte of each connection, in order (the protocol selection, 0x01).
    const QByteArray& protocolBytes() const { return m_protocolBytes; }
    const QList<ReceivedMessage>& received() const { return m_received; }
    void clearReceived() { m_received.clear(); }
    // Connections closed by the server because the client broke the framing.
    int framingErrors() const { return m_framingErrors; }

signals:
    void clientConnected();
    void messageReceived(std::uint8_t id, const QByteArray& message);
    void clientDisconnected();

private:
    void onNewConnection();
    void onReadyRead();

    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    bool m_awaitingProtocolByte = false;
    QByteArray m_buffer;
    QByteArray m_protocolBytes;
    QList<ReceivedMessage> m_received;
    QMap<std::uint8_t, QList<QByteArray>> m_replies;
    ReplyWrites m_replyWrites = ReplyWrites::Separate;
    int m_clientsAccepted = 0;
    int m_framingErrors = 0;
};

} // namespace testserver
