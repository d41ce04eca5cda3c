#pragma once

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <map>

class Bot;
class Logon;
class Packet;

// Every whole Battle.net message passes through here: the header is checked, the
// message goes to its handler, and what nobody recognises is logged and shown. No
// error raised by a handler leaves this class: it is shown and logged with the message.
class BnetDispatcher {
public:
    // A handler reads the message from `p` (positioned after the header; reads past
    // the end raise) and answers whether it recognised it.
    using Handler = std::function<bool(Packet& p, const QByteArray& message)>;
    // Offered each unrecognised message while the clan object exists; answers whether
    // it took the message.
    using ClanParser = std::function<bool(const QByteArray& message)>;

    BnetDispatcher(Bot& bot, Logon& logon);

    void dispatch(const QByteArray& message, int length);

    // The handlers that other subsystems plug in by message id: chat events (0x0F),
    // profiles (0x26), the realm (0x3E, 0x40), friends (0x65 to 0x69). An id with no
    // handler is reported as unrecognised.
    void setHandler(std::uint8_t id, Handler handler);
    // The ladder statistics answer (SID_WARCRAFTGENERAL subcommand 4).
    void setLadderStatsHandler(Handler handler) { m_ladderStats = std::move(handler); }
    void setClanParser(ClanParser parser) { m_clanParser = std::move(parser); }

private:
    bool handle(std::uint8_t id, Packet& p, const QByteArray& message);
    void reportUnrecognised(const QByteArray& message);
    void reportError(std::int32_t number, const QString& description, const QByteArray& message);
    bool onPing(Packet& p);
    bool onMessageBox(Packet& p);
    bool onInvitation(Packet& p);
    bool onWarcraftGeneral(Packet& p, const QByteArray& message);

    Bot& m_bot;
    Logon& m_logon;
    std::map<std::uint8_t, Handler> m_handlers;
    Handler m_ladderStats;
    ClanParser m_clanParser;
};
