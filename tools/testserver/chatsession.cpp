/*
 * Carries the chat protocol over one TCP socket. Arriving bytes are buffered, cut into messages
 * and passed to the logon, then to the chat cases, which act on the world through m_member. A
 * connection ends either by closeSoon, which lets written data go out, or by the socket's
 * disconnect; both set m_closing, and onDisconnected reports the end to the owner through closed.
 */
#include "testserver/chatsession.h"

#include "testserver/chatworld.h"

#include <QTimer>

namespace testserver {

namespace {

constexpr int kHeaderSize = 4;
constexpr std::uint8_t kProtocolChat = 0x01;

// Builds FF, id, length and body; a body of 10 bytes has length 14, sent as 0E 00.
QByteArray wire(std::uint8_t id, const QByteArray& body) {
    const auto length = std::uint16_t(body.size() + kHeaderSize);
    QByteArray bytes;
    bytes.append(char(0xFF));
    bytes.append(char(id));
    bytes.append(char(length & 0xFF));
    bytes.append(char(length >> 8));
    return bytes + body;
}

// Reads up to the next zero byte from `at` and gives an empty result if there is none, so
// unterminated text is not passed on.
QByteArray firstString(const QByteArray& body, qsizetype at = 0) {
    const qsizetype end = body.indexOf('\0', at);
    return end < 0 ? QByteArray() : body.mid(at, end - at);
}

} // namespace

ChatSession::ChatSession(QTcpSocket* socket, ChatWorld& world, AccountBook& book, QObject* parent)
    : QObject(parent), m_socket(socket), m_world(world),
      m_logon(book, [this](std::uint8_t id, const QByteArray& body) { send(id, body); }) {
    // The session takes over the socket, so deleting the session deletes it too.
    socket->setParent(this);
    // Turns off the delay that gathers small writes, so short chat messages leave at once.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket, &QTcpSocket::readyRead, this, &ChatSession::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, &ChatSession::onDisconnected);
}

ChatSession::~ChatSession() {
    if (m_socket) {
        // Disconnected before the abort, which would otherwise run onDisconnected and emit closed
        // from a half-destroyed session.
        m_socket->disconnect(this);
        m_socket->abort();
    }
    if (m_member) m_world.remove(m_member);
}

bool ChatSession::isOpen() const {
    // Turns false as soon as a close is asked for, even while the socket is still connected.
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState && !m_closing;
}

void ChatSession::send(std::uint8_t id, const QByteArray& body) {
    if (!isOpen()) return;
    m_socket->write(wire(id, body));
}

void ChatSession::closeSoon() {
    if (m_closing) return;
    m_closing = true;
    // The close waits for the event loop, so the socket's disconnected signal cannot arrive in the
    // middle of message handling. With this as context the call is dropped if the session is
    // deleted first, and disconnectFromHost still sends pending data.
    QTimer::singleShot(0, this, [this] {
        if (m_socket) m_socket->disconnectFromHost();
    });
}

void ChatSession::onDisconnected() {
    if (m_member) {
        m_world.remove(m_member);
        // Cleared so that the destructor does not remove the member again.
        m_member = nullptr;
    }
    m_closing = true;
    // Comes last, because the receiver may arrange the session's deletion.
    emit closed(this);
}

void ChatSession::onReadyRead() {
    if (!m_socket) return;
    m_buffer.append(m_socket->readAll());
    // The first byte of a connection is taken off once, before any framing, even if it arrives
    // alone.
    if (m_awaitingProtocolByte && !m_buffer.isEmpty()) {
        m_awaitingProtocolByte = false;
        const auto protocol = std::uint8_t(m_buffer.at(0));
        m_buffer.remove(0, 1);
        if (protocol != kProtocolChat) {
            emit logLine(QStringLiteral("connection with protocol byte %1 closed").arg(protocol));
            closeSoon();
            return;
        }
    }
    while (!m_closing && m_buffer.size() >= kHeaderSize) {
        const int length = int(std::uint8_t(m_buffer.at(2))) | int(std::uint8_t(m_buffer.at(3)))
                                                                   << 8;
        // The stream cannot be brought back in step after a bad start byte or a length under 4, so
        // the rest is discarded.
        if (std::uint8_t(m_buffer.at(0)) != 0xFF || length < kHeaderSize) {
            emit logLine(QStringLiteral("framing error; connection closed"));
            m_buffer.clear();
            closeSoon();
            return;
        }
        // An incomplete message stays in the buffer until the next readyRead.
        if (m_buffer.size() < length) return;
        const auto id = std::uint8_t(m_buffer.at(1));
        const QByteArray body = m_buffer.mid(kHeaderSize, length - kHeaderSize);
        m_buffer.remove(0, length);
        handle(id, body);
    }
}

void ChatSession::handle(std::uint8_t id, const QByteArray& body) {
    // Chat cases see only what the logon did not claim; those that need a chat member do nothing
    // before SID_ENTERCHAT.
    if (m_logon.handle(id, body)) return;
    switch (id) {
    case 0x00: // SID_NULL: a keep-alive, not answered
        return;
    case 0x0A: // SID_ENTERCHAT
        enterChat(body);
        return;
    case 0x0B: { // SID_GETCHANNELLIST
        QByteArray list;
        for (const QByteArray& name : m_world.channels())
            list += name + '\0';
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
    case 0x65: // SID_FRIENDSLIST: nobody
        if (m_member) send(0x65, QByteArray(1, '\0'));
        return;
    default:
        emit logLine(QStringLiteral("message 0x%1 not handled").arg(id, 2, 16, QLatin1Char('0')));
        return;
    }
}

void ChatSession::enterChat(const QByteArray& body) {
    // Requires a finished logon, and a repeated request does not create a second member.
    if (!m_logon.loggedOn() || m_member) return;
    // Chat goes under the account's name, whatever name the client asks for.
    m_member = m_world.enter(
        m_logon.account(), m_logon.product(),
        [this](const QByteArray& message) {
            if (isOpen()) m_socket->write(message);
        },
        [this](bool floodNotice) {
            // The flood cut: SID_FLOODDETECTED when the rule announces it, then the
            // connection ends.
            if (floodNotice) send(0x13, {});
            closeSoon();
        });
    // Sent before greet, so the client learns its chat name, which may carry a suffix such as
    // "#2", before the first welcome line.
    send(0x0A, m_member->name + '\0' + m_member->statstring + '\0' + m_logon.account() + '\0');
    m_world.greet(m_member);
    (void)body;
}

} // namespace testserver
