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

// A SOCKS 4 proxy for tests, on loopback. It records each connect request exactly as
// received and answers with the configured code; a granted connection is relayed to
// the configured target, whatever address the request named (tests cannot listen on
// the Battle.net port).
class Socks4TestProxy : public QObject {
    Q_OBJECT
public:
    enum class Answer : std::uint8_t {
        Grant = 0x5A,
        Reject = 0x5B,
        NoIdent = 0x5C,
        IdentMismatch = 0x5D,
    };

    explicit Socks4TestProxy(QObject* parent = nullptr);
    ~Socks4TestProxy() override;

    bool listen(quint16 port = 0, const QHostAddress& address = QHostAddress::LocalHost);
    quint16 port() const { return m_server.serverPort(); }

    void setAnswer(Answer answer) { m_answer = answer; }
    void setTarget(const QHostAddress& host, quint16 port) {
        m_targetHost = host;
        m_targetPort = port;
    }

    // Each request: version, command, port, address, user id and its 0x00.
    const QList<QByteArray>& requests() const { return m_requests; }

signals:
    void requestReceived(const QByteArray& request);

private:
    struct Session {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> upstream;
        QByteArray request;
        bool relaying = false;
    };

    void onNewConnection();
    void onClientData(Session* session);
    void answer(Session* session);

    QTcpServer m_server;
    Answer m_answer = Answer::Grant;
    QHostAddress m_targetHost = QHostAddress::LocalHost;
    quint16 m_targetPort = 0;
    QList<QByteArray> m_requests;
    QList<Session*> m_sessions;
};

} // namespace testserver
