#pragma once

#include "net/wordstreamcutter.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>

class Bot;
class Packet;

// The Diablo II realm logon between "Login passed!" and entering chat: the realm list
// and the realm logon through Battle.net, then the realm connection `sckMCP` with its
// startup, character list and character logon. Every failure on the way enters chat
// without a realm character, so the bot is never left logged on outside chat, except
// for errors of the realm connection itself.
class RealmLogon : public QObject {
    Q_OBJECT
public:
    static constexpr std::uint8_t SID_LOGONREALMEX = 0x3E;
    static constexpr std::uint8_t SID_QUERYREALMS2 = 0x40;
    static constexpr std::uint8_t MCP_STARTUP = 0x01;
    static constexpr std::uint8_t MCP_GAMELIST = 0x05;
    static constexpr std::uint8_t MCP_CHARLOGON = 0x07;
    static constexpr std::uint8_t MCP_CHARLIST2 = 0x19;
    // Characters asked for in MCP_CHARLIST2.
    static constexpr std::uint32_t kCharactersAsked = 8;
    // Every account logs on to a realm with this same word: the realm checks that the
    // client can hash with the tokens of its Battle.net logon, not a secret.
    static constexpr char kRealmPassword[] = "password";

    // What Battle.net hands over for the realm server.
    struct Ticket {
        std::uint32_t cookie = 0;
        std::uint32_t status = 0;
        QByteArray block1; // 8 bytes
        QByteArray block2; // 48 bytes
        QString uniqueName;
        QString host;
        quint16 port = 0;
    };

    explicit RealmLogon(Bot& bot);

    // SID_QUERYREALMS2 has been sent: a realm attempt begins.
    void start();
    // Battle.net replies (dispatcher handlers).
    bool onQueryRealms(Packet& p);
    bool onLogonRealmEx(Packet& p);
    // sckMCP events.
    void onMcpConnected();
    void onMcpData(const QByteArray& bytes);
    // The realm server closed the connection: an attempt still under way falls back.
    void onMcpClosed();
    // The connection is gone: no attempt continues.
    void reset();
    // Back to the state of a new realm logon: the last ticket is forgotten too.
    void resetState();

    // Whether chat is still to be entered when this attempt ends.
    bool active() const { return m_active; }
    const Ticket& ticket() const { return m_ticket; }
    const QByteArray& buffered() const { return m_cutter.buffered(); }

private:
    // Answers false when the rest of the stream is to be left alone.
    bool handleMcp(const QByteArray& message);
    void onStartup(Packet& p);
    void onCharacterList(Packet& p);
    void onCharacterLogon(Packet& p);
    void onGameList(Packet& p);
    void sendCharacterLogon(const QByteArray& name);
    // The fallback: a short explanation, then chat without a realm character.
    void fallBack(const QString& reason);
    void enterChat();

    Bot& m_bot;
    WordStreamCutter m_cutter;
    Ticket m_ticket;
    bool m_active = false;
};
