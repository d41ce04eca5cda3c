#pragma once

#include "testserver/wordframedtestserver.h"

#include <optional>

namespace testserver {

// A Diablo II realm server for tests. MCP_STARTUP is accepted when it carries the
// ticket that Battle.net handed out (cookie, status and both data blocks); the
// character list comes from the characters set here; MCP_CHARLOGON succeeds for a
// character of that list (exact letter case) and answers "not found" otherwise.
class RealmTestServer : public WordFramedTestServer {
    Q_OBJECT
public:
    static constexpr std::uint8_t MCP_STARTUP = 0x01;
    static constexpr std::uint8_t MCP_GAMELIST = 0x05;
    static constexpr std::uint8_t MCP_CHARLOGON = 0x07;
    static constexpr std::uint8_t MCP_CHARLIST2 = 0x19;
    static constexpr std::uint32_t kNoBattleNet = 12;
    static constexpr std::uint32_t kNotFound = 0x46;

    struct Ticket {
        std::uint32_t cookie = 0;
        std::uint32_t status = 0;
        QByteArray block1; // 8 bytes
        QByteArray block2; // 48 bytes
    };
    struct Character {
        QByteArray name;
        QByteArray statstring;
    };

    explicit RealmTestServer(QObject* parent = nullptr) : WordFramedTestServer(true, parent) {}

    void setTicket(const Ticket& ticket) { m_ticket = ticket; }
    void setCharacters(const QList<Character>& characters) { m_characters = characters; }
    // Replace the results the server would give.
    void setStartupResult(std::optional<std::uint32_t> result) { m_startupResult = result; }
    void setCharLogonResult(std::optional<std::uint32_t> result) { m_charLogonResult = result; }

    // A Diablo II statstring with `level` and `flags` where the client reads them.
    // A level of 0 is written as 1.
    static QByteArray statstring(std::uint8_t level, std::uint8_t flags);
    // MCP_CHARLIST2 as this server writes it.
    static QByteArray characterList(const QList<Character>& characters, std::uint32_t total);
    // MCP_STARTUP messages whose ticket did not match.
    int ticketErrors() const { return m_ticketErrors; }
    // The name asked for in the last MCP_CHARLOGON.
    const QByteArray& loggedOnAs() const { return m_loggedOnAs; }

protected:
    void answer(const WordMessage& in) override;

private:
    Ticket m_ticket;
    QList<Character> m_characters;
    std::optional<std::uint32_t> m_startupResult;
    std::optional<std::uint32_t> m_charLogonResult;
    int m_ticketErrors = 0;
    QByteArray m_loggedOnAs;
};

} // namespace testserver
