#pragma once

#include "testserver/logonplay.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>

#include <memory>

namespace testserver {

class ChatWorld;
struct ChatMember;

// One client connection of the chat server: protocol byte, framing, the logon, then
// chat through the world.
class ChatSession : public QObject {
    Q_OBJECT
public:
    ChatSession(QTcpSocket* socket, ChatWorld& world, AccountBook& book, QObject* parent);
    ~ChatSession() override;

    ChatMember* member() const { return m_member; }
    bool isOpen() const;

signals:
    void closed(ChatSession* session);
    void logLine(const QString& line);

private:
    void onReadyRead();
    void onDisconnected();
    void handle(std::uint8_t id, const QByteArray& body);
    void send(std::uint8_t id, const QByteArray& body);
    void enterChat(const QByteArray& body);
    // Closes the connection once what was written has gone out.
    void closeSoon();

    QPointer<QTcpSocket> m_socket;
    ChatWorld& m_world;
    LogonPlay m_logon;
    QByteArray m_buffer;
    bool m_awaitingProtocolByte = true;
    bool m_closing = false;
    ChatMember* m_member = nullptr;
};

} // namespace testserver
