#include "testserver/socks4testproxy.h"

namespace testserver {

namespace {
// Version, command, port (2), address (4): the user id follows, closed by 0x00.
constexpr int kFixedRequestPart = 8;

QByteArray reply(std::uint8_t code) {
    QByteArray bytes(8, '\0');
    bytes[1] = char(code);
    return bytes;
}
} // namespace

Socks4TestProxy::Socks4TestProxy(QObject* parent) : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &Socks4TestProxy::onNewConnection);
}

Socks4TestProxy::~Socks4TestProxy() {
    for (Session* session : m_sessions) {
        if (session->client) session->client->abort();
        if (session->upstream) session->upstream->abort();
        delete session;
    }
}

bool Socks4TestProxy::listen(quint16 port, const QHostAddress& address) {
    return m_server.listen(address, port);
}

void Socks4TestProxy::onNewConnection() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        auto* session = new Session;
        session->client = socket;
        m_sessions.append(session);
        connect(socket, &QTcpSocket::readyRead, this, [this, session] { onClientData(session); });
        connect(socket, &QTcpSocket::disconnected, this, [session] {
            if (session->upstream) session->upstream->disconnectFromHost();
        });
    }
}

void Socks4TestProxy::onClientData(Session* session) {
    QTcpSocket* client = session->client;
    if (!client) return;
    if (session->relaying) {
        if (session->upstream) session->upstream->write(client->readAll());
        return;
    }
    session->request.append(client->readAll());
    if (session->request.size() <= kFixedRequestPart ||
        session->request.indexOf('\0', kFixedRequestPart) < 0)
        return; // the user id is not complete yet
    const qsizetype end = session->request.indexOf('\0', kFixedRequestPart) + 1;
    const QByteArray extra = session->request.mid(end);
    session->request.truncate(end);
    m_requests.append(session->request);
    emit requestReceived(session->request);
    if (m_answer != Answer::Grant) {
        client->write(reply(std::uint8_t(m_answer)));
        return; // the client is expected to close
    }
    auto* upstream = new QTcpSocket(this);
    session->upstream = upstream;
    connect(upstream, &QTcpSocket::connected, this, [session, extra] {
        session->relaying = true;
        if (session->client) {
            session->client->write(reply(std::uint8_t(Answer::Grant)));
            if (!extra.isEmpty()) session->upstream->write(extra);
        }
    });
    connect(upstream, &QTcpSocket::readyRead, this, [session] {
        if (session->client && session->upstream)
            session->client->write(session->upstream->readAll());
    });
    connect(upstream, &QTcpSocket::disconnected, this, [session] {
        if (session->client) session->client->disconnectFromHost();
    });
    connect(upstream, &QTcpSocket::errorOccurred, this, [session](QAbstractSocket::SocketError) {
        if (session->client && !session->relaying) session->client->write(reply(0x5B));
    });
    upstream->connectToHost(m_targetHost, m_targetPort);
}

} // namespace testserver
