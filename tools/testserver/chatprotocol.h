#pragma once

#include "testserver/logonplay.h"
#include "testserver/profileanswers.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

namespace testserver {

class ChatWorld;
struct ChatMember;

// One client of the chat server, whatever carries its bytes: the protocol byte, framing,
// the logon, then chat through the world. The carrier hands in what the client sent and
// delivers what `write` gives it; `close` asks it to end the connection once what was
// written has gone out. A socket carries it in the chat server; tests carry it in memory.
class ChatProtocol {
public:
    struct Carrier {
        std::function<void(const QByteArray& bytes)> write;
        std::function<void()> close;
        std::function<void(const QString& line)> log;
    };

    ChatProtocol(ChatWorld& world, AccountBook& book, Carrier carrier);
    // The member, if any, leaves the world.
    ~ChatProtocol();

    // Bytes the client sent.
    void receive(const QByteArray& bytes);
    // The connection is gone: the member leaves the world, nothing more is written.
    void disconnected();

    ChatMember* member() const { return m_member; }
    // A close was asked for or the connection is gone; nothing more is written.
    bool closing() const { return m_closing; }

private:
    void handle(std::uint8_t id, const QByteArray& body);
    void send(std::uint8_t id, const QByteArray& body);
    void write(const QByteArray& bytes);
    void enterChat();
    // Whether the world has an account of that name, for profile and ladder answers.
    profileanswers::Knows knows() const;
    void closeSoon();
    void log(const QString& line);

    ChatWorld& m_world;
    Carrier m_carrier;
    LogonPlay m_logon;
    QByteArray m_buffer;
    bool m_awaitingProtocolByte = true;
    bool m_closing = false;
    ChatMember* m_member = nullptr;
};

} // namespace testserver
