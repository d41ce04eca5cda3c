#pragma once

#include "testserver/chatworld.h"
#include "testserver/logonplay.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTcpServer>

namespace testserver {

class ChatSession;

// A Battle.net chat server for many clients at once, on loopback: every client logs on
// (any version and key, accounts made on first logon) and then chats in `world`.
class ChatServer : public QObject {
    Q_OBJECT
public:
    explicit ChatServer(ChatWorld& world, QObject* parent = nullptr);
    ~ChatServer() override;

    bool listen(quint16 port = 0, const QHostAddress& address = QHostAddress::LocalHost);
    quint16 port() const { return m_server.serverPort(); }
    QHostAddress address() const { return m_server.serverAddress(); }
    QString errorString() const { return m_server.errorString(); }

    ChatWorld& world() { return m_world; }
    AccountBook& accounts() { return m_accounts; }
    int connections() const { return int(m_sessions.size()); }

signals:
    void logLine(const QString& line);

private:
    void onNewConnection();

    ChatWorld& m_world;
    AccountBook m_accounts;
    QTcpServer m_server;
    QList<ChatSession*> m_sessions;
};

} // namespace testserver
