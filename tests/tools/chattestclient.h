/*
 * Speaks the framed binary protocol over a loopback socket, so that a test can log on, talk and
 * inspect what the server sent back. Sending writes a frame straight to the socket. Receiving
 * happens in read(), which runs on readyRead while an event loop turns, cuts the stream into
 * messages and decodes chat events. The wait methods turn that loop and search the lists read()
 * fills, so they also find what came before the call.
 */
#pragma once

#include "net/bncs/passwordhash.h"

#include <QByteArray>
#include <QList>
#include <QTcpSocket>
#include <QTest>

#include <cstdint>
#include <functional>

// A bare Battle.net client for driving the chat server from tests: it logs on with the
// older logon (StarCraft) and records every message and chat event it receives.
class ChatTestClient {
public:
    struct Event {
        std::uint32_t id = 0;
        std::uint32_t flags = 0;
        QByteArray name;
        QByteArray text;
    };
    static constexpr int kWaitMs = 5000;

    // A failed connect is not reported here; isConnected() shows it. The single byte must go out
    // ahead of the first frame, because it selects the protocol for the connection.
    explicit ChatTestClient(quint16 port) {
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { read(); });
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        m_socket.waitForConnected(kWaitMs);
        m_socket.write(QByteArray(1, '\x01'));
    }

    static QByteArray dword(std::uint32_t v) {
        QByteArray b;
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
        return b;
    }
    // The cast keeps a byte of 0x80 or more from being sign-extended over the higher ones. The
    // caller makes sure that four bytes exist from `at` on.
    static std::uint32_t readDword(const QByteArray& b, qsizetype at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | std::uint8_t(b.at(at + i));
        return v;
    }
    template <std::size_t N> static QByteArray bytes(const std::array<std::uint8_t, N>& a) {
        return QByteArray(reinterpret_cast<const char*>(a.data()), qsizetype(N));
    }

    // The length counts the four header bytes and goes low byte first: say("hi") has a body of 3
    // bytes with its zero, so the frame is FF 0E 07 00 68 69 00.
    void send(std::uint8_t id, const QByteArray& body) {
        const int length = int(body.size()) + 4;
        QByteArray m;
        m.append(char(0xFF));
        m.append(char(id));
        m.append(char(length & 0xFF));
        m.append(char(length >> 8));
        m_socket.write(m + body);
        m_socket.flush();
    }
    void say(const QByteArray& line) { send(0x0E, line + '\0'); }
    void join(const QByteArray& channel) { send(0x0C, dword(2) + channel + '\0'); }

    // The body of the next message `id` that arrived after `from` (an index into
    // messages()), waiting for it.
    std::optional<QByteArray> waitMessage(std::uint8_t id, qsizetype from = 0) {
        std::optional<QByteArray> found;
        (void)QTest::qWaitFor(
            [&] {
                // Each poll searches again from `from`, and the oldest match wins. On a timeout
                // `found` stays empty.
                for (qsizetype i = from; i < m_messages.size(); ++i) {
                    if (m_messages[i].first == id) {
                        found = m_messages[i].second;
                        return true;
                    }
                }
                return false;
            },
            kWaitMs);
        return found;
    }

    // Logs on as `name` (creating the account) and joins `channel`; false on any failure.
    bool logOn(const QByteArray& name, const QByteArray& channel,
               const QByteArray& password = "pw") {
        QByteArray info = dword(0) + "68XI" + "RATS" + dword(0xD3) + QByteArray(20, '\0');
        send(0x50, info + "USA" + '\0' + "United States" + '\0');
        const auto challenge = waitMessage(0x50);
        if (!challenge) return false;
        // The server picks this token. The logon hash below mixes it with the client's, and both
        // travel beside the hash so that the server can recompute it.
        const std::uint32_t serverToken = readDword(*challenge, 4);
        const std::uint32_t clientToken = 0x1234;
        QByteArray key = dword(13) + dword(1) + dword(0x1111) + dword(0) + QByteArray(20, 'k');
        send(0x51, dword(clientToken) + dword(1) + dword(2) + dword(1) + dword(0) + key + "exe" +
                       '\0' + "owner" + '\0');
        const auto checked = waitMessage(0x51);
        if (!checked || readDword(*checked, 0) != 0) return false;
        // Taken before sending, so that the wait accepts only an answer that came afterwards, not
        // one left from an earlier logon on this connection.
        const qsizetype beforeCreate = m_messages.size();
        // Only the arrival of the answer counts, not its result: a name that already exists goes
        // on to the logon, where the password decides.
        send(0x3D, bytes(bncs::hashPassword(password.toStdString())) + name + '\0');
        if (!waitMessage(0x3D, beforeCreate)) return false;
        const qsizetype beforeLogon = m_messages.size();
        send(0x3A,
             dword(clientToken) + dword(serverToken) +
                 bytes(bncs::doubleHashPassword(password.toStdString(), clientToken, serverToken)) +
                 name + '\0');
        const auto logon = waitMessage(0x3A, beforeLogon);
        if (!logon || readDword(*logon, 0) != 0) return false;
        send(0x0A, name + '\0' + '\0');
        const auto entered = waitMessage(0x0A);
        if (!entered) return false;
        m_uniqueName = entered->left(entered->indexOf('\0'));
        join(channel);
        return waitFor([&](const Event& e) { return e.id == 0x07; });
    }

    const QByteArray& uniqueName() const { return m_uniqueName; }
    const QList<Event>& events() const { return m_events; }
    const QList<std::pair<std::uint8_t, QByteArray>>& messages() const { return m_messages; }
    // Leaves messages() alone, so indexes held for waitMessage() stay valid.
    void clearEvents() { m_events.clear(); }
    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    void close() { m_socket.disconnectFromHost(); }

    // Waits until an event that matches arrives (or has arrived since the last clear).
    bool waitFor(const std::function<bool(const Event&)>& match, int ms = kWaitMs) {
        return QTest::qWaitFor(
            [&] { return std::any_of(m_events.cbegin(), m_events.cend(), match); }, ms);
    }
    bool waitForEvent(std::uint32_t id, const QByteArray& name, const QByteArray& text) {
        return waitFor(
            [&](const Event& e) { return e.id == id && e.name == name && e.text == text; });
    }
    bool waitForText(std::uint32_t id, const QByteArray& text) {
        return waitFor([&](const Event& e) { return e.id == id && e.text == text; });
    }
    // Looks once without turning the event loop, so it sees just what read() has handled so far.
    bool has(std::uint32_t id, const QByteArray& name) const {
        return std::any_of(m_events.cbegin(), m_events.cend(),
                           [&](const Event& e) { return e.id == id && e.name == name; });
    }

private:
    void read() {
        m_buffer.append(m_socket.readAll());
        while (m_buffer.size() >= 4) {
            const int length = std::uint8_t(m_buffer.at(2)) | std::uint8_t(m_buffer.at(3)) << 8;
            // A TCP read may end inside a message or hold several: an incomplete one stays
            // buffered until the next readyRead.
            if (m_buffer.size() < length) return;
            const auto id = std::uint8_t(m_buffer.at(1));
            const QByteArray body = m_buffer.mid(4, length - 4);
            m_buffer.remove(0, length);
            m_messages.append({id, body});
            // 24 fixed bytes and the zeros that end two empty strings make 26. With the name "Al",
            // nameEnd is 26, the name is mid(24, 2) and the text starts at 27.
            if (id == 0x0F && body.size() >= 26) {
                Event e;
                e.id = readDword(body, 0);
                e.flags = readDword(body, 4);
                const qsizetype nameEnd = body.indexOf('\0', 24);
                e.name = body.mid(24, nameEnd - 24);
                const qsizetype textEnd = body.indexOf('\0', nameEnd + 1);
                e.text = body.mid(nameEnd + 1, textEnd - nameEnd - 1);
                m_events.append(e);
            }
        }
    }

    QTcpSocket m_socket;
    QByteArray m_buffer;
    QByteArray m_uniqueName;
    QList<std::pair<std::uint8_t, QByteArray>> m_messages;
    QList<Event> m_events;
};
