/*
 * Accepts chat clients and gives each a ChatSession, all sharing one world and one account book. A
 * session stays in m_sessions until it reports closed.
 */
#include "testserver/chatserver.h"

#include "testserver/chatsession.h"

namespace testserver {

ChatServer::ChatServer(ChatWorld& world, QObject* parent) : QObject(parent), m_world(world) {
    connect(&m_server, &QTcpServer::newConnection, this, &ChatServer::onNewConnection);
}

ChatServer::~ChatServer() {
    // Sessions leave the world before it may go.
    const QList<ChatSession*> sessions = m_sessions;
    // Deleted here, not as QObject children, because children go only after m_accounts is
    // destroyed. The list is emptied first and a copy is walked.
    m_sessions.clear();
    qDeleteAll(sessions);
}

bool ChatServer::listen(quint16 port, const QHostAddress& address) {
    return m_server.listen(address, port);
}

void ChatServer::onNewConnection() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        const QString peer =
            socket->peerAddress().toString() + ':' + QString::number(socket->peerPort());
        auto* session = new ChatSession(socket, m_world, m_accounts, this);
        m_sessions.append(session);
        connect(session, &ChatSession::logLine, this, &ChatServer::logLine);
        connect(session, &ChatSession::closed, this, [this, peer](ChatSession* s) {
            m_sessions.removeOne(s);
            // The signal comes from the session's own code, so deletion has to wait for the event
            // loop.
            s->deleteLater();
            emit logLine(QStringLiteral("connection from %1 closed").arg(peer));
        });
        emit logLine(QStringLiteral("connection from %1").arg(peer));
    }
}

} // namespace testserver
