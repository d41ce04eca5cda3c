#include "net/bnetdispatcher.h"

#include "core/bot.h"
#include "net/hexdump.h"
#include "net/logon.h"
#include "net/packet.h"
#include "net/tcpconnection.h"

#include <QHostAddress>

#include <exception>

namespace {

// Errors that are not a read past the end of a message.
constexpr std::int32_t kOtherError = 5;

} // namespace

BnetDispatcher::BnetDispatcher(Bot& bot, Logon& logon) : m_bot(bot), m_logon(logon) {}

void BnetDispatcher::setHandler(std::uint8_t id, Handler handler) {
    if (handler)
        m_handlers[id] = std::move(handler);
    else
        m_handlers.erase(id);
}

void BnetDispatcher::dispatch(const QByteArray& message, int length) {
    const QByteArray data = message.left(length);
    if (data.isEmpty() || std::uint8_t(data.at(0)) != 0xFF) {
        m_bot.AddChat(QStringLiteral("Error: Invalid Battle.Net packet received, ignoring..."),
                      Color::Orange);
        return;
    }
    try {
        Packet p;
        p.SetData(data);
        p.RaiseOverflowErrors = true;
        p.Skip(1);
        const std::uint8_t id = p.GetByte();
        p.GetWORD(); // length: the transport has cut the message by it
        if (!handle(id, p, data)) reportUnrecognised(data);
    } catch (const PacketOverflowError& e) {
        reportError(e.number(), QString::fromUtf8(e.what()), data);
    } catch (const std::exception& e) {
        reportError(kOtherError, QString::fromUtf8(e.what()), data);
    }
}

bool BnetDispatcher::handle(std::uint8_t id, Packet& p, const QByteArray& message) {
    TCPConnection& net = m_bot.connection();
    switch (id) {
    case 0x00: // SID_NULL
        net.answerServerNull();
        return true;
    case 0x0A:
        return m_logon.onEnterChat(p);
    case 0x0B: // SID_GETCHANNELLIST
        while (!p.GetString().isEmpty()) {
        }
        return true;
    case 0x13: // SID_FLOODDETECTED
        m_bot.AddChat(QStringLiteral("BNET: You have been disconnected for flooding"),
                      Color::Orange);
        net.setIpBanned(true);
        return true;
    case 0x15: // SID_CHECKAD
        p.Skip(16);
        p.GetString();
        p.GetString();
        return true;
    case 0x19:
        return onMessageBox(p);
    case 0x25:
        return onPing(p);
    case 0x2D: // SID_GETICONDATA
        p.Skip(8);
        p.GetString();
        return true;
    case 0x3A:
        return m_logon.onLogonResponse2(p);
    case 0x3D:
        return m_logon.onCreateAccount2(p);
    case 0x44:
        return onWarcraftGeneral(p, message);
    case 0x4A: // SID_OPTIONALWORK
    case 0x4C: // SID_REQUIREDWORK
        p.GetString();
        return true;
    case 0x50:
        return m_logon.onAuthInfo(p);
    case 0x51:
        return m_logon.onAuthCheck(p, message);
    case 0x52:
        return m_logon.onAccountCreate(p);
    case 0x53:
        return m_logon.onAccountLogon(p);
    case 0x54:
        return m_logon.onAccountLogonProof(p);
    case 0x59: // SID_SETEMAIL
        m_logon.RegisterEmail(m_bot.profile().Email);
        return true;
    case 0x63:
        return onInvitation(p);
    case 0x82: // SID_CLANMEMBERINFORMATION
        p.Skip(4);
        if (p.GetByte() != 0) {
            p.GetString();
            p.GetByte();
            p.GetFixedString(8);
        }
        return true;
    default: {
        const auto found = m_handlers.find(id);
        return found != m_handlers.end() && found->second(p, message);
    }
    }
}

bool BnetDispatcher::onPing(Packet& p) {
    const std::uint32_t value = std::uint32_t(p.GetDWORD());
    TCPConnection& net = m_bot.connection();
    if (net.pingSpoof()) return true;
    net.packetBuffer().InsertDWORD(value);
    net.packetBuffer().SendBNCSPacket(0x25);
    return true;
}

bool BnetDispatcher::onMessageBox(Packet& p) {
    p.Skip(4); // style
    const QByteArray text = p.GetString();
    const QByteArray caption = p.GetString();
    m_bot.AddChat("BNET [Message Box]: " + QString::fromUtf8(caption) + ": " +
                      QString::fromUtf8(text),
                  Color::White);
    return true;
}

bool BnetDispatcher::onInvitation(Packet& p) {
    p.Skip(8);
    const std::uint32_t address = std::uint32_t(p.GetDWORD());
    const std::int16_t port = p.GetWORD();
    const int count = p.GetByte();
    QList<QByteArray> names;
    for (int i = 0; i < count; ++i)
        names.append(p.GetString());
    // The address is in network order: its first byte is the first number.
    const QString dotted = QStringLiteral("%1.%2.%3.%4")
                               .arg(address & 0xFF)
                               .arg((address >> 8) & 0xFF)
                               .arg((address >> 16) & 0xFF)
                               .arg(address >> 24);
    m_bot.AddChat(dotted + ':', Color::Cyan, true);
    m_bot.AddChat(QString::number(port), Color::Cyan, true);
    m_bot.AddChat(" is inviting " + QString::number(count) + " users: ", Color::White,
                  !names.isEmpty());
    for (qsizetype i = 0; i < names.size(); ++i) {
        const bool last = i + 1 == names.size();
        m_bot.AddChat(QString::fromUtf8(names[i]), Color::Magenta, !last);
        if (!last) m_bot.AddChat(QStringLiteral(", "), Color::White, true);
    }
    return true;
}

bool BnetDispatcher::onWarcraftGeneral(Packet& p, const QByteArray& message) {
    if (p.GetByte() == 4) return m_ladderStats && m_ladderStats(p, message);
    m_bot.AddChat(QStringLiteral("Unhandled Warcraft III command."), Color::Orange);
    return false;
}

void BnetDispatcher::reportUnrecognised(const QByteArray& message) {
    if (m_clanParser && m_clanParser(message)) return;
    m_bot.connection().reportUnknownMessage(message);
}

void BnetDispatcher::reportError(std::int32_t number, const QString& description,
                                 const QByteArray& message) {
    const QString line = "Error #" + QString::number(number) + ": " + description + "\r\n";
    m_bot.AddChat(line, Color::Orange);
    m_bot.errors().DebugLog(line);
    m_bot.errors().DebugLog(hexDump(message));
}
