#include "testserver/realmtestserver.h"
#include "testserver/wirebytes.h"

namespace testserver {

namespace {

constexpr int kHeaderSize = 3;
constexpr int kTicketSize = 4 + 4 + 8 + 48;

QByteArray word(std::uint16_t value) {
    return QByteArray(1, char(value & 0xFF)) + char(value >> 8);
}

} // namespace

QByteArray RealmTestServer::statstring(std::uint8_t level, std::uint8_t flags) {
    // Product and realm ahead of the character data, as a realm writes them; the
    // client reads only the two positions after them.
    QByteArray s = "PX2DRealm,Name,";
    s.append(QByteArray(25 - s.size(), '\x84'));
    // Neither byte is ever 0, or it would end the string: the flags byte always has its
    // top bit set.
    s.append(char(level == 0 ? 1 : level));
    s.append(char(flags | 0x80));
    s.append(QByteArray(6, '\xFF'));
    return s;
}

QByteArray RealmTestServer::characterList(const QList<Character>& characters, std::uint32_t total) {
    QByteArray body = word(8) + dword(total) + word(std::uint16_t(characters.size()));
    for (const Character& c : characters)
        body += dword(0x7FFFFFFF) + c.name + '\0' + c.statstring + '\0';
    return message(MCP_CHARLIST2, body);
}

void RealmTestServer::answer(const WordMessage& in) {
    const QByteArray body = in.bytes.mid(kHeaderSize);
    switch (in.id) {
    case MCP_STARTUP: {
        const QByteArray expected =
            dword(m_ticket.cookie) + dword(m_ticket.status) + m_ticket.block1 + m_ticket.block2;
        const bool ticketOk = body.size() > kTicketSize && body.startsWith(expected) &&
                              body.indexOf('\0', kTicketSize) == body.size() - 1;
        if (!ticketOk) ++m_ticketErrors;
        send(message(MCP_STARTUP, dword(m_startupResult.value_or(ticketOk ? 0 : kNoBattleNet))));
        return;
    }
    case MCP_CHARLIST2:
        send(characterList(m_characters, std::uint32_t(m_characters.size())));
        return;
    case MCP_CHARLOGON: {
        m_loggedOnAs = body.left(body.indexOf('\0'));
        bool known = false;
        for (const Character& c : m_characters)
            known = known || c.name == m_loggedOnAs;
        send(message(MCP_CHARLOGON, dword(m_charLogonResult.value_or(known ? 0 : kNotFound))));
        return;
    }
    default:
        return;
    }
}

} // namespace testserver
