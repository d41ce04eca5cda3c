/*
 * Turns the bytes of one client into Battle.net messages and the answers back into bytes. What
 * arrives is buffered and cut into messages; each is offered to the logon first and, if not taken
 * there, drives the chat world or is answered from it. Chat requests have an effect only once
 * entering chat has created the member, which needs a finished logon. All output, including what
 * the logon and the world send, passes through one write that falls silent once the connection is
 * closing.
 */
#include "testserver/chatprotocol.h"

#include "testserver/chatworld.h"

namespace testserver {

namespace {

constexpr int kHeaderSize = 4;
constexpr std::uint8_t kProtocolChat = 0x01;

// The length counts the header and goes low byte first: a body of 3 bytes gives 07 00. A body over
// 65531 bytes would not fit the WORD.
QByteArray wire(std::uint8_t id, const QByteArray& body) {
    const auto length = std::uint16_t(body.size() + kHeaderSize);
    QByteArray bytes;
    bytes.append(char(0xFF));
    bytes.append(char(id));
    bytes.append(char(length & 0xFF));
    bytes.append(char(length >> 8));
    return bytes + body;
}

// Text without a terminating zero, or a start past the end of the body, yields an empty string.
QByteArray firstString(const QByteArray& body, qsizetype at = 0) {
    const qsizetype end = body.indexOf('\0', at);
    return end < 0 ? QByteArray() : body.mid(at, end - at);
}

} // namespace

ChatProtocol::ChatProtocol(ChatWorld& world, AccountBook& book, Carrier carrier)
    : m_world(world), m_carrier(std::move(carrier)),
      m_logon(book, [this](std::uint8_t id, const QByteArray& body) { send(id, body); }) {}

ChatProtocol::~ChatProtocol() {
    if (m_member) m_world.remove(m_member);
}

// Closing is set before the member is removed, so anything sent to this client meanwhile is
// dropped. Clearing the pointer keeps the destructor from removing the member twice.
void ChatProtocol::disconnected() {
    m_closing = true;
    if (m_member) {
        m_world.remove(m_member);
        m_member = nullptr;
    }
}

void ChatProtocol::log(const QString& line) {
    if (m_carrier.log) m_carrier.log(line);
}

void ChatProtocol::write(const QByteArray& bytes) {
    if (!m_closing) m_carrier.write(bytes);
}

void ChatProtocol::send(std::uint8_t id, const QByteArray& body) {
    write(wire(id, body));
}

// Asks the carrier to close at most once. The member stays in the world until the carrier reports
// the disconnect or this object is destroyed.
void ChatProtocol::closeSoon() {
    if (m_closing) return;
    m_closing = true;
    m_carrier.close();
}

// Takes pieces of any size: 01 FF 00 04 00 in one call selects the protocol and yields message
// 0x00 with an empty body.
void ChatProtocol::receive(const QByteArray& bytes) {
    if (m_closing) return;
    m_buffer.append(bytes);
    if (m_awaitingProtocolByte && !m_buffer.isEmpty()) {
        m_awaitingProtocolByte = false;
        const auto protocol = std::uint8_t(m_buffer.at(0));
        m_buffer.remove(0, 1);
        if (protocol != kProtocolChat) {
            log(QStringLiteral("connection with protocol byte %1 closed").arg(protocol));
            closeSoon();
            return;
        }
    }
    // One call may carry several messages, and handling one may close the connection, so closing
    // is checked before each.
    while (!m_closing && m_buffer.size() >= kHeaderSize) {
        const int length = int(std::uint8_t(m_buffer.at(2))) | int(std::uint8_t(m_buffer.at(3)))
                                                                   << 8;
        // A length below 4 cannot cover its own header; with 0 nothing would be consumed and the
        // loop would never end.
        if (std::uint8_t(m_buffer.at(0)) != 0xFF || length < kHeaderSize) {
            log(QStringLiteral("framing error; connection closed"));
            m_buffer.clear();
            closeSoon();
            return;
        }
        // The incomplete message stays buffered until later bytes finish it.
        if (m_buffer.size() < length) return;
        const auto id = std::uint8_t(m_buffer.at(1));
        const QByteArray body = m_buffer.mid(kHeaderSize, length - kHeaderSize);
        m_buffer.remove(0, length);
        handle(id, body);
    }
}

void ChatProtocol::handle(std::uint8_t id, const QByteArray& body) {
    if (m_logon.handle(id, body)) return;
    switch (id) {
    case 0x00: // SID_NULL: answered with one, as the emulator answers every keep-alive
        send(0x00, {});
        return;
    case 0x0A: // SID_ENTERCHAT
        enterChat();
        return;
    case 0x0B: { // SID_GETCHANNELLIST
        QByteArray list;
        for (const QByteArray& name : m_world.channels())
            list += name + '\0';
        // An empty string ends the list: channels A and B give A 0 B 0 0, no channels a single 0.
        send(0x0B, list + '\0');
        return;
    }
    case 0x0C: // SID_JOINCHANNEL: DWORD flags, channel name
        if (m_member) m_world.join(m_member, firstString(body, 4));
        return;
    case 0x0E: // SID_CHATCOMMAND
        if (m_member) m_world.chatLine(m_member, firstString(body));
        return;
    case 0x10: // SID_LEAVECHAT
        if (m_member) m_world.leaveChannel(m_member);
        return;
    case 0x65: // SID_FRIENDSLIST
        if (!m_member) return;
        m_member->friendsAsked = true;
        send(0x65, m_world.friendsListBody());
        return;
    case 0x66: // SID_FRIENDSUPDATE: BYTE entry
        if (m_member && !body.isEmpty()) {
            const QByteArray update = m_world.friendUpdateBody(std::uint8_t(body.at(0)));
            if (!update.isEmpty()) send(0x66, update);
        }
        return;
    case 0x26: // SID_READUSERDATA
        if (const QByteArray reply = profileanswers::readUserData(body, knows()); !reply.isEmpty())
            send(0x26, reply);
        return;
    case 0x44: // SID_WARCRAFTGENERAL: only the user statistics are served
        if (const QByteArray reply = profileanswers::userStats(body, knows(), m_world.friends());
            !reply.isEmpty())
            send(0x44, reply);
        else
            log(QStringLiteral("Warcraft III request not handled"));
        return;
    case 0x7A: // clan messages of a Warcraft III client
    case 0x7C:
    case 0x7D:
        if (PracticeClan* clan = m_world.clan(); clan && m_member) {
            // The returned reply goes to the asking client alone; the second callback is for
            // messages to the whole clan.
            const auto reply = clan->answer(
                m_logon.account(), id, body,
                [this](const QByteArray& name) { return m_world.presence(name); },
                [this](std::uint8_t what, const QByteArray& message) {
                    m_world.clanBroadcast(what, message);
                });
            if (reply) send(id, *reply);
        }
        return;
    default:
        log(QStringLiteral("message 0x%1 not handled").arg(id, 2, 16, QLatin1Char('0')));
        return;
    }
}

// The returned function captures this object, so it must not outlive it.
profileanswers::Knows ChatProtocol::knows() const {
    return [this](const QByteArray& name) {
        if (m_world.find(name)) return true;
        for (const QByteArray& f : m_world.friends())
            if (f.compare(name, Qt::CaseInsensitive) == 0) return true;
        return false;
    };
}

// Does nothing before the logon is complete or when the client is already in chat, so a connection
// never owns two members.
void ChatProtocol::enterChat() {
    if (!m_logon.loggedOn() || m_member) return;
    // Chat goes under the account's name, whatever name the client asks for.
    m_member = m_world.enter(
        m_logon.account(), m_logon.product(), [this](const QByteArray& message) { write(message); },
        [this](bool floodNotice) {
            // The flood cut: SID_FLOODDETECTED when the rule announces it, then the
            // connection ends.
            if (floodNotice) send(0x13, {});
            closeSoon();
        });
    // The first name is the one the world gave, the last the account's: if Bob is taken, they are
    // Bob#2 and Bob.
    send(0x0A, m_member->name + '\0' + m_member->statstring + '\0' + m_logon.account() + '\0');
    const bool war3 = m_logon.product() == "3RAW" || m_logon.product() == "PX3W";
    if (war3 && m_world.clan()) send(0x75, m_world.clan()->join(m_logon.account()));
    m_world.greet(m_member);
}

} // namespace testserver
