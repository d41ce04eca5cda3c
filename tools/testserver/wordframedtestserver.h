#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdint>

namespace testserver {

// One message of the BNLS or realm protocol as the server received it.
struct WordMessage {
    std::uint8_t id = 0;
    QByteArray bytes; // header included
};

// The common ground of the BNLS and realm test servers, on loopback: one client at a
// time (a new one replaces the previous), an optional protocol byte first, messages
// framed as WORD length (body + 3), byte id, body. Each whole message is recorded and
// handed to answer().
class WordFramedTestServer : public QObject {
    Q_OBJECT
public:
    explicit WordFramedTestServer(bool protocolByteFirst, QObject* parent = nullptr);
    ~WordFramedTestServer() override;

    bool listen(quint16 port = 0, const QHostAddress& address = QHostAddress::LocalHost);
    quint16 port() const { return m_server.serverPort(); }

    // Wire form: WORD length (body + 3), id, body.
    static QByteArray message(std::uint8_t id, const QByteArray& body = {});

    void send(const QByteArray& bytes);
    // Separate writes `gapMs` apart, so that the client sees separate arrivals.
    void sendPieces(const QList<QByteArray>& pieces, int gapMs = 30);
    void closeClient();

    bool hasClient() const;
    int clientsAccepted() const { return m_clientsAccepted; }
    const QByteArray& protocolBytes() const { return m_protocolBytes; }
    const QList<WordMessage>& received() const { return m_received; }
    // Connections closed because the client broke the framing.
    int framingErrors() const { return m_framingErrors; }

signals:
    void messageReceived(std::uint8_t id, const QByteArray& message);

protected:
    virtual void answer(const WordMessage& in) = 0;

private:
    void onNewConnection();
    void onReadyRead();

    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    bool m_protocolByteFirst;
    bool m_awaitingProtocolByte = false;
    QByteArray m_buffer;
    QByteArray m_protocolBytes;
    QList<WordMessage> m_received;
    int m_clientsAccepted = 0;
    int m_framingErrors = 0;
};

} // namespace testserver
