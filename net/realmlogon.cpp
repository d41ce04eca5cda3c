#include "net/realmlogon.h"

#include "core/bot.h"
#include "core/text.h"
#include "net/bncs/passwordhash.h"
#include "net/hexdump.h"
#include "net/logon.h"
#include "net/packet.h"
#include "net/tcpconnection.h"
#include "core/colors.h"

#include <optional>

namespace {


constexpr std::uint32_t kRealmUnavailable = 0x80000001;
constexpr std::uint32_t kRealmLogonFailed = 0x80000002;

constexpr int kBlock1Size = 8;
constexpr int kBlock2Size = 48;

// Positions in a Diablo II statstring (from 0): the level and the character flags.
constexpr int kLevelAt = 25;
constexpr int kFlagsAt = 26;
constexpr std::uint8_t kHardcore = 0x04;
constexpr std::uint8_t kExpansion = 0x20;
constexpr std::uint8_t kLadder = 0x40;

const QString kContinuing = QStringLiteral("Continuing with regular login...");

std::uint8_t byteAt(const QByteArray& bytes, int at) {
    return at < bytes.size() ? std::uint8_t(bytes.at(at)) : 0;
}

struct Character {
    QByteArray name;
    QByteArray statstring;
};

} // namespace

RealmLogon::RealmLogon(Bot& bot) : m_bot(bot) {}

void RealmLogon::start() {
    m_active = true;
    m_cutter.clear();
    m_ticket = {};
}

void RealmLogon::reset() {
    m_active = false;
    m_cutter.clear();
}

void RealmLogon::resetState() {
    reset();
    m_ticket = Ticket();
}

void RealmLogon::enterChat() {
    if (!m_active) return;
    m_active = false;
    m_bot.logon().enterChat(true);
}

void RealmLogon::fallBack(const QString& reason) {
    m_bot.AddChat(reason, Color::Orange);
    if (m_active) m_bot.AddChat(kContinuing, Color::Yellow);
    enterChat();
}

// Battle.net ---

bool RealmLogon::onQueryRealms(Packet& p) {
    std::optional<QByteArray> title;
    try {
        p.Skip(4);
        const std::uint32_t count = std::uint32_t(p.GetDWORD());
        if (count > 0) {
            p.Skip(4); // the first realm's leading DWORD
            title = p.GetString();
            p.GetString(); // description
        }
    } catch (const PacketOverflowError&) {
        fallBack(QStringLiteral("The realm list from Battle.net is incomplete."));
        return true;
    }
    if (!title) {
        fallBack(QStringLiteral("Battle.net lists no realm."));
        return true;
    }
    m_bot.AddChat("Found realm " + decodeText(*title) + ", ", Color::Green, true);
    Logon& logon = m_bot.logon();
    const bncs::Digest hash =
        bncs::doubleHashPassword(kRealmPassword, logon.clientToken(), logon.serverToken());
    PacketBuffer& pb = m_bot.connection().packetBuffer();
    pb.InsertDWORD(logon.clientToken());
    pb.InsertNonNTString(
        QByteArray(reinterpret_cast<const char*>(hash.data()), qsizetype(hash.size())));
    pb.InsertNTString(*title);
    pb.SendBNCSPacket(SID_LOGONREALMEX);
    m_bot.AddChat(QStringLiteral("logging in..."), Color::Yellow);
    return true;
}

bool RealmLogon::onLogonRealmEx(Packet& p) {
    Ticket t;
    std::uint32_t address = 0;
    try {
        t.cookie = std::uint32_t(p.GetDWORD());
        t.status = std::uint32_t(p.GetDWORD());
        if (t.status == kRealmUnavailable) {
            m_bot.AddChat(QStringLiteral("Realm is unavailible."), Color::Orange);
            m_bot.AddChat(kContinuing, Color::Yellow);
            enterChat();
            return true;
        }
        if (t.status == kRealmLogonFailed) {
            m_bot.AddChat(QStringLiteral("Realm logon failed."), Color::Orange, true);
            m_bot.AddChat(kContinuing, Color::Yellow);
            enterChat();
            return true;
        }
        t.block1 = p.GetFixedString(kBlock1Size);
        address = std::uint32_t(p.GetDWORD());
        const std::uint8_t portHigh = p.GetByte();
        const std::uint8_t portLow = p.GetByte();
        t.port = quint16((portHigh << 8) | portLow);
        p.Skip(2);
        t.block2 = p.GetFixedString(kBlock2Size);
        t.uniqueName = decodeText(p.GetString());
        // Two more bytes follow; nothing depends on them.
    } catch (const PacketOverflowError&) {
        fallBack(QStringLiteral("The realm logon reply from Battle.net is incomplete."));
        return true;
    }
    // The address is in network order: its first byte is the first number.
    t.host = QStringLiteral("%1.%2.%3.%4")
                 .arg(address & 0xFF)
                 .arg((address >> 8) & 0xFF)
                 .arg((address >> 16) & 0xFF)
                 .arg(address >> 24);
    m_ticket = t;
    m_bot.setBotName(t.uniqueName);
    m_cutter.clear();
    Connection& mcp = m_bot.connection().sckMCP();
    mcp.close();
    m_bot.AddChat("MCP Connecting (" + t.host + ':' + QString::number(t.port) + ")...",
                  Color::Cyan);
    mcp.connectToHost(t.host, t.port);
    return true;
}

// Realm connection ---

void RealmLogon::onMcpConnected() {
    m_cutter.clear();
    m_bot.AddChat(QStringLiteral("MCP: Connected!"), Color::LightGreen);
    TCPConnection& net = m_bot.connection();
    net.sckMCP().write(QByteArray(1, '\x01'));
    PacketBuffer& pb = net.packetBuffer();
    pb.InsertDWORD(m_ticket.cookie);
    pb.InsertDWORD(m_ticket.status);
    pb.InsertNonNTString(m_ticket.block1);
    pb.InsertNonNTString(m_ticket.block2);
    pb.InsertNTString(m_bot.botName().toUtf8());
    pb.SendMCPPacket(MCP_STARTUP);
    m_bot.AddChat(QStringLiteral("MCP: Sending startup authentication..."), Color::Yellow);
}

void RealmLogon::onMcpData(const QByteArray& bytes) {
    m_cutter.append(bytes);
    QByteArray message;
    while (m_bot.connection().sckMCP().isConnected()) {
        switch (m_cutter.next(&message)) {
        case WordStreamCutter::Result::NeedMore:
            return;
        case WordStreamCutter::Result::Message:
            if (!handleMcp(message)) return;
            break;
        case WordStreamCutter::Result::BadLength: {
            const int length = m_cutter.declaredLength();
            m_bot.errors().DebugLog("MCP: Invalid message length " + QString::number(length) + ":");
            m_bot.errors().DebugLog(hexDump(m_cutter.buffered().left(64)));
            m_cutter.clear();
            m_bot.connection().sckMCP().close();
            fallBack("MCP: Invalid message length (" + QString::number(length) +
                     ") received; the realm connection is dropped.");
            return;
        }
        }
    }
}

void RealmLogon::onMcpClosed() {
    m_cutter.clear();
    if (m_active) fallBack(QStringLiteral("MCP: The realm server closed the connection."));
}

bool RealmLogon::handleMcp(const QByteArray& message) {
    Packet p;
    p.SetData(message);
    p.RaiseOverflowErrors = true;
    p.Skip(2); // length: the cutter has cut the message by it
    const std::uint8_t id = p.GetByte();
    const char* name = nullptr;
    try {
        switch (id) {
        case MCP_STARTUP:
            name = "MCP_STARTUP";
            onStartup(p);
            break;
        case MCP_CHARLIST2:
            name = "MCP_CHARLIST2";
            onCharacterList(p);
            break;
        case MCP_CHARLOGON:
            name = "MCP_CHARLOGON";
            onCharacterLogon(p);
            break;
        case MCP_GAMELIST:
            name = "MCP_GAMELIST";
            onGameList(p);
            break;
        default:
            m_bot.AddChat(QStringLiteral("MCP: Unknown packet received!"), Color::Orange);
            break;
        }
    } catch (const PacketOverflowError&) {
        m_bot.errors().DebugLog(QStringLiteral("MCP: Short %1 reply:").arg(QLatin1String(name)));
        m_bot.errors().DebugLog(hexDump(message));
        const QString reason = QStringLiteral("MCP: The %1 reply is too short (%2 bytes).")
                                   .arg(QLatin1String(name))
                                   .arg(message.size());
        // A short game list ends nothing; a short step of the logon ends the attempt.
        if (id == MCP_GAMELIST)
            m_bot.AddChat(reason, Color::Orange);
        else
            fallBack(reason);
    }
    return m_bot.connection().sckMCP().isConnected();
}

void RealmLogon::onStartup(Packet& p) {
    const std::uint32_t result = std::uint32_t(p.GetDWORD());
    switch (result) {
    case 0:
        m_bot.AddChat(QStringLiteral("MCP: Startup success;"), Color::Green, true);
        m_bot.AddChat(QStringLiteral(" requesting character list..."), Color::Yellow);
        m_bot.connection().packetBuffer().InsertDWORD(kCharactersAsked);
        m_bot.connection().packetBuffer().SendMCPPacket(MCP_CHARLIST2);
        return;
    case 12:
        m_bot.AddChat(QStringLiteral("MCP: No Battle.net connection detected."), Color::Orange);
        break;
    case 126:
        m_bot.AddChat(QStringLiteral("MCP: Your CD-key has been disabled from realm play."),
                      Color::Orange);
        break;
    case 127:
        m_bot.AddChat(QStringLiteral("MCP: Temporary IP ban (Your connection has been temporarily "
                                     "restricted from this realm. Please try to log in at "
                                     "another time.)"),
                      Color::Orange);
        break;
    default:
        m_bot.AddChat(QStringLiteral("MCP: Unknown MCP_STARTUP response."), Color::Orange);
        m_active = false;
        m_bot.connection().Disconnect();
        return;
    }
    enterChat();
}

void RealmLogon::onCharacterList(Packet& p) {
    p.Skip(2); // characters asked for
    const std::uint32_t total = std::uint32_t(p.GetDWORD());
    const std::uint16_t returned = std::uint16_t(p.GetWORD());
    // The whole list is read before anything is shown: a short list shows nothing twice.
    QList<Character> characters;
    for (int i = 0; i < returned; ++i) {
        p.Skip(4); // expiry
        Character c;
        c.name = p.GetString();
        c.statstring = p.GetString();
        characters.append(c);
    }

    QString wanted = m_bot.ReadIni(QStringLiteral("Options"), QStringLiteral("RealmChar"),
                                   QStringLiteral("settings.ini"));
    m_bot.settings().RealmChar = wanted;
    if (characters.isEmpty()) {
        m_bot.AddChat(QStringLiteral("MCP: No realm characters found."), Color::Orange);
        if (wanted.isEmpty())
            m_bot.AddChat(QStringLiteral("[Bot] No realm character specified."), Color::White);
        enterChat();
        return;
    }

    m_bot.AddChat("MCP: " + QString::number(returned) + '/' + QString::number(total) +
                      " characters returned: ",
                  Color::Yellow);
    const bool classicOnly = m_bot.connection().values().varProduct == u"VD2D";
    std::optional<qsizetype> chosen;
    std::optional<qsizetype> fallback;
    for (qsizetype index = 0; index < characters.size(); ++index) {
        const Character& c = characters[index];
        const QString name = decodeText(c.name);
        const std::uint8_t level = byteAt(c.statstring, kLevelAt);
        const std::uint8_t flags = byteAt(c.statstring, kFlagsAt);
        m_bot.AddChat(name, Color::Magenta, true);
        QList<std::pair<QString, Rgb>> details{{" level " + QString::number(level), Color::White}};
        if (flags & kHardcore) details.append({QStringLiteral(", Hardcore"), Color::Silver});
        if (flags & kExpansion) details.append({QStringLiteral(", Expansion"), Color::Silver});
        if (flags & kLadder) details.append({QStringLiteral(", Ladder"), Color::Silver});
        for (qsizetype i = 0; i < details.size(); ++i)
            m_bot.AddChat(details[i].first, details[i].second, i + 1 < details.size());

        const bool acceptable = !(classicOnly && (flags & kExpansion));
        if (!acceptable) continue;
        if (!fallback) fallback = index;
        if (!chosen && !wanted.isEmpty() && name.compare(wanted, Qt::CaseInsensitive) == 0)
            chosen = index;
    }

    if (chosen) {
        m_bot.settings().RealmChar = decodeText(characters[*chosen].name);
        sendCharacterLogon(characters[*chosen].name);
    } else if (fallback) {
        m_bot.AddChat(QStringLiteral("[Bot]"), Color::Yellow, true);
        m_bot.AddChat(QStringLiteral(" No realm character specified or specified character not "
                                     "found;"),
                      Color::Orange, true);
        m_bot.AddChat(QStringLiteral(" defaulting to "), Color::Yellow, true);
        m_bot.AddChat(decodeText(characters[*fallback].name), Color::Magenta, true);
        m_bot.AddChat(QStringLiteral("."), Color::Yellow);
        sendCharacterLogon(characters[*fallback].name);
    } else {
        m_bot.AddChat(QStringLiteral("[Bot] No realm character specified or specified character "
                                     "not found and no acceptable character could be found."),
                      Color::Orange);
        enterChat();
    }
}

void RealmLogon::sendCharacterLogon(const QByteArray& name) {
    // The name goes back in the bytes the realm sent it in.
    PacketBuffer& pb = m_bot.connection().packetBuffer();
    pb.InsertNTString(name);
    pb.SendMCPPacket(MCP_CHARLOGON);
    m_bot.AddChat(QStringLiteral("MCP: Logging on as character "), Color::Yellow, true);
    m_bot.AddChat(decodeText(name), Color::Magenta, true);
    m_bot.AddChat(QStringLiteral("..."), Color::Yellow);
}

void RealmLogon::onCharacterLogon(Packet& p) {
    const std::uint32_t result = std::uint32_t(p.GetDWORD());
    switch (result) {
    case 0:
        m_bot.AddChat(QStringLiteral("MCP: Realm logon success!"), Color::Green);
        break;
    case 0x46:
        m_bot.AddChat(QStringLiteral("MCP: Player not found."), Color::Orange);
        break;
    case 0x7A:
        m_bot.AddChat(QStringLiteral("MCP: Logon failed."), Color::Orange);
        break;
    case 0x7B:
        m_bot.AddChat(QStringLiteral("MCP: Character expired."), Color::Orange);
        break;
    default:
        m_bot.AddChat(QStringLiteral("MCP: Unknown MCP_CHARLOGON response."), Color::Orange);
        break;
    }
    enterChat();
}

void RealmLogon::onGameList(Packet& p) {
    p.Skip(2 + 4); // request id, index
    const std::uint8_t players = p.GetByte();
    p.Skip(4); // status
    const QByteArray name = p.GetString();
    const QByteArray description = p.GetString();
    m_bot.AddChat(decodeText(name), Color::White, true);
    if (!description.isEmpty()) {
        m_bot.AddChat(QStringLiteral(" ("), Color::Silver, true);
        m_bot.AddChat(decodeText(description), Color::Yellow, true);
        m_bot.AddChat(QStringLiteral(")"), Color::Silver, true);
    }
    m_bot.AddChat(QStringLiteral(" - "), Color::Silver, true);
    m_bot.AddChat(QString::number(players), Color::Cyan);
}
