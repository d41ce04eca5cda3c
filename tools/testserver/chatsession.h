#pragma once

#include "testserver/chatprotocol.h"
#include "testserver/logonplay.h"

#include <QObject>
#include <QPointer>
#include <QTcpSocket>

namespace testserver {

class ChatWorld;
struct ChatMember;

// One client connection of the chat server: the chat protocol on a TCP socket.
class ChatSession : public QObject {
    Q_OBJECT
public:
    ChatSession(QTcpSocket* socket, ChatWorld& world, AccountBook& book, QObject* parent);
    ~ChatSession() override;

    ChatMember* member() const { return m_protocol.member(); }
    bool isOpen() const;

signals:
    void closed(ChatSession* session);
    void logLine(const QString& line);

private:
    void onDisconnected();
    // Closes the connection once what was written has gone out.
    void closeSoon();

    QPointer<QTcpSocket> m_socket;
    ChatProtocol m_protocol;
};

} // namespace testserver
