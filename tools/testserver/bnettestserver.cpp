#include "testserver/bnettestserver.h"
#include "testserver/wirebytes.h"

#include "net/bncs/nls.h"
#include "net/bncs/passwordhash.h"
#include "net/bncs/sha1.h"

#include <QTimer>

#include <algorithm>
#include <optional>
#include <span>

#include <sys/socket.h>

namespace testserver {

namespace {
constexpr int kHeaderSize = 4;
}

BnetTestServer::BnetTestServer(QObject* parent) : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &BnetTestServer::onNewConnection);
}

BnetTestServer::~BnetTestServer() {
    if (m_client) m_client->abort();
}

bool BnetTestServer::listen(quint16 port, const QHostAddress& address) {
    return m_server.listen(address, port);
}

QByteArray BnetTestServer::message(std::uint8_t id, const QByteArray& body) {
    const auto length = std::uint16_t(body.size() + kHeaderSize);
    QByteArray bytes;
    bytes.append(char(0xFF));
    bytes.append(char(id));
    bytes.append(char(length & 0xFF));
    bytes.append(char(length >> 8));
    bytes.append(body);
    return bytes;
}

void BnetTestServer::addReply(std::uint8_t id, const QByteArray& reply) {
    m_replies[id].append(reply);
}

bool BnetTestServer::hasClient() const {
    return m_client && m_client->state() == QAbstractSocket::ConnectedState;
}

void BnetTestServer::send(const QByteArray& bytes) {
    if (!hasClient()) return;
    m_client->write(bytes);
    m_client->flush();
}

void BnetTestServer::sendPieces(const QList<QByteArray>& pieces, int gapMs) {
    for (int i = 0; i < pieces.size(); ++i) {
        QTimer::singleShot(gapMs * i, this, [this, piece = pieces[i]] { send(piece); });
    }
}

void BnetTestServer::closeClient() {
    if (m_client) {
        m_client->flush();
        m_client->disconnectFromHost();
    }
}

void BnetTestServer::resetClient() {
    if (!m_client) return;
    // A zero linger time makes close() send RST instead of FIN.
    const struct linger hard { 1, 0 };
    ::setsockopt(int(m_client->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    m_client->abort();
}

void BnetTestServer::onNewConnection() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        if (m_client) {
            m_client->abort();
            m_client->deleteLater();
        }
        m_client = socket;
        socket->setParent(this);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_awaitingProtocolByte = true;
        m_buffer.clear();
        ++m_clientsAccepted;
        connect(socket, &QTcpSocket::readyRead, this, &BnetTestServer::onReadyRead);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (socket == m_client) emit clientDisconnected();
        });
        emit clientConnected();
    }
}

void BnetTestServer::onReadyRead() {
    auto* socket = qobject_cast<QTcpSocket*>(sender());
    if (!socket || socket != m_client) return;
    m_buffer.append(socket->readAll());
    if (m_awaitingProtocolByte && !m_buffer.isEmpty()) {
        m_protocolBytes.append(m_buffer.at(0));
        m_buffer.remove(0, 1);
        m_awaitingProtocolByte = false;
    }
    while (m_buffer.size() >= kHeaderSize) {
        const int length = int(std::uint8_t(m_buffer.at(2))) | int(std::uint8_t(m_buffer.at(3)))
                                                                   << 8;
        if (std::uint8_t(m_buffer.at(0)) != 0xFF || length < kHeaderSize) {
            ++m_framingErrors;
            m_buffer.clear();
            socket->abort();
            return;
        }
        if (m_buffer.size() < length) return;
        ReceivedMessage received{std::uint8_t(m_buffer.at(1)), m_buffer.left(length)};
        m_buffer.remove(0, length);
        m_received.append(received);
        emit messageReceived(received.id, received.bytes);
        const QList<QByteArray> replies = m_replies.value(received.id);
        if (m_replyWrites == ReplyWrites::Merged) {
            QByteArray all;
            for (const QByteArray& reply : replies)
                all.append(reply);
            if (!all.isEmpty()) send(all);
        } else {
            for (const QByteArray& reply : replies)
                send(reply);
        }
        if (m_logonPlay) playLogon(received);
        if (!m_client) return;
    }
}

} // namespace testserver

// Logon play ---

namespace testserver {

namespace {

constexpr int kCdKeyBlockSize = 36;
constexpr int kValueSize = 32;
constexpr int kDigestSize = 20;

QByteArray nt(const QByteArray& text) {
    return text + '\0';
}

// The string that starts at `at`, and where the next field starts; nothing when no
// terminator follows.
std::optional<std::pair<QByteArray, qsizetype>> readString(const QByteArray& bytes, qsizetype at) {
    const qsizetype end = bytes.indexOf('\0', at);
    if (at > bytes.size() || end < 0) return std::nullopt;
    return std::pair{bytes.mid(at, end - at), end + 1};
}

template <std::size_t N> std::array<std::uint8_t, N> toArray(const QByteArray& bytes) {
    std::array<std::uint8_t, N> a{};
    std::copy_n(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                std::min<std::size_t>(N, std::size_t(bytes.size())), a.begin());
    return a;
}

template <std::size_t N> QByteArray fromArray(const std::array<std::uint8_t, N>& a) {
    return QByteArray(reinterpret_cast<const char*>(a.data()), qsizetype(N));
}

bool isNlsProduct(const QByteArray& product) {
    return product == "3RAW" || product == "PX3W";
}

} // namespace

const QByteArray BnetTestServer::kArchiveName = "ver-IX86-1.mpq";
const QByteArray BnetTestServer::kFormula =
    "A=3845581634 B=880823580 C=1363937103 4 A=A^S B=B-C C=C^A A=A+B";

void BnetTestServer::addAccount(const QString& name, const QByteArray& password) {
    Account a;
    a.passwordHash = fromArray(bncs::hashPassword(password.toLower().toStdString()));
    const auto salt = toArray<32>(QByteArray(kValueSize, '\x5A'));
    a.salt = fromArray(salt);
    a.verifier = fromArray(
        bncs::nls_make_verifier(name.toUtf8().toStdString(), password.toStdString(), salt));
    m_accounts.insert(name.toLower(), a);
}

bool BnetTestServer::authCheckLayoutOk(const QByteArray& body) const {
    // client token, version, checksum, key count, spawn flag, key blocks, two strings.
    if (body.size() < 20) return false;
    const std::uint32_t keys = readDword(body, 12);
    const std::uint32_t wanted = m_product == "PX2D" || m_product == "PX3W" ? 2 : 1;
    if (keys != wanted || readDword(body, 16) != 0) return false;
    qsizetype at = 20 + qsizetype(keys) * kCdKeyBlockSize;
    if (at > body.size()) return false;
    for (std::uint32_t k = 0; k < keys; ++k) {
        const qsizetype block = 20 + qsizetype(k) * kCdKeyBlockSize;
        const std::uint32_t keyLength = readDword(body, block);
        if ((keyLength != 13 && keyLength != 16 && keyLength != 26) ||
            readDword(body, block + 12) != 0)
            return false;
    }
    const auto exeInfo = readString(body, at);
    if (!exeInfo || exeInfo->first.isEmpty()) return false;
    const auto owner = readString(body, exeInfo->second);
    return owner && !owner->first.isEmpty() && owner->second == body.size();
}

void BnetTestServer::playLogon(const ReceivedMessage& in) {
    const QByteArray body = in.bytes.mid(4);
    switch (in.id) {
    case 0x50: { // SID_AUTH_INFO
        if (body.size() < 12) return;
        m_product = body.mid(8, 4);
        QByteArray reply;
        reply += dword(isNlsProduct(m_product) ? 2 : 0); // logon type
        reply += dword(kServerToken);
        reply += dword(0);              // UDP value
        reply += QByteArray(8, '\x11'); // archive file time
        reply += nt(kArchiveName);
        reply += nt(kFormula);
        if (isNlsProduct(m_product)) reply += QByteArray(128, '\0'); // server signature
        send(message(0x50, reply));
        send(message(0x25, dword(kPingValue)));
        return;
    }
    case 0x25:
        if (body.size() == 4 && readDword(body, 0) == kPingValue) ++m_pingAnswers;
        return;
    case 0x51: { // SID_AUTH_CHECK
        if (!authCheckLayoutOk(body)) {
            ++m_layoutErrors;
            send(message(0x51, dword(0x101) + nt({})));
            return;
        }
        m_clientToken = readDword(body, 0);
        send(message(0x51, dword(m_authCheckResult) +
                               (m_authCheckRest.isEmpty() ? nt({}) : m_authCheckRest)));
        return;
    }
    case 0x3A: { // SID_LOGONRESPONSE2
        if (body.size() < 8 + kDigestSize + 1) return;
        const auto name = readString(body, 8 + kDigestSize);
        if (!name) return;
        const QString user = QString::fromUtf8(name->first).toLower();
        std::uint32_t result = 1;
        if (m_accounts.contains(user) && !m_accounts[user].passwordHash.isEmpty()) {
            // The broken SHA-1 of the two tokens and the stored hash.
            const QByteArray data = dword(readDword(body, 0)) + dword(readDword(body, 4)) +
                                    m_accounts[user].passwordHash;
            const bncs::Digest expected = bncs::brokenSha1(std::span(
                reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size())));
            const bool tokensOk =
                readDword(body, 0) == m_clientToken && readDword(body, 4) == kServerToken;
            result = tokensOk && fromArray(expected) == body.mid(8, kDigestSize) ? 0 : 2;
        }
        send(message(0x3A, dword(result) + nt({})));
        return;
    }
    case 0x3D: { // SID_CREATEACCOUNT2
        const auto name = readString(body, kDigestSize);
        if (!name) return;
        const QString user = QString::fromUtf8(name->first).toLower();
        if (m_accounts.contains(user)) {
            send(message(0x3D, dword(4) + nt(name->first + "#2")));
            return;
        }
        m_accounts[user].passwordHash = body.left(kDigestSize);
        send(message(0x3D, dword(0) + nt({})));
        return;
    }
    case 0x52: { // SID_AUTH_ACCOUNTCREATE
        const auto name = readString(body, 2 * kValueSize);
        if (!name) return;
        const QString user = QString::fromUtf8(name->first).toLower();
        if (m_accounts.contains(user)) {
            send(message(0x52, dword(4)));
            return;
        }
        m_accounts[user].salt = body.left(kValueSize);
        m_accounts[user].verifier = body.mid(kValueSize, kValueSize);
        send(message(0x52, dword(0)));
        return;
    }
    case 0x53: { // SID_AUTH_ACCOUNTLOGON
        const auto name = readString(body, kValueSize);
        if (!name) return;
        const QString user = QString::fromUtf8(name->first).toLower();
        m_nls.reset();
        if (!m_accounts.contains(user) || m_accounts[user].salt.isEmpty()) {
            send(message(0x53, dword(1) + QByteArray(2 * kValueSize, '\0')));
            return;
        }
        const Account& a = m_accounts[user];
        const auto salt = toArray<32>(a.salt);
        const auto verifier = toArray<32>(a.verifier);
        m_nls = bncs::NlsServer::create(name->first.toStdString(), salt, verifier);
        if (!m_nls) return;
        m_nlsUser = user;
        m_nlsA = body.left(kValueSize);
        send(message(0x53, dword(0) + a.salt + fromArray(m_nls->B())));
        return;
    }
    case 0x54: { // SID_AUTH_ACCOUNTLOGONPROOF
        if (body.size() < kDigestSize || !m_nls) {
            send(message(0x54, dword(1) + QByteArray(kDigestSize, '\0') + nt({})));
            return;
        }
        const auto proof =
            m_nls->verifyM1(toArray<32>(m_nlsA), toArray<20>(body.left(kDigestSize)));
        m_nls.reset();
        if (!proof) {
            send(message(0x54, dword(2) + QByteArray(kDigestSize, '\0') + nt({})));
            return;
        }
        const bool askEmail = m_askForEmail && m_accounts[m_nlsUser].email.isEmpty();
        send(message(0x54, dword(askEmail ? 14 : 0) + fromArray(*proof) + nt({})));
        return;
    }
    case 0x59: { // SID_SETEMAIL
        const auto address = readString(body, 0);
        if (address && m_accounts.contains(m_nlsUser)) m_accounts[m_nlsUser].email = address->first;
        return;
    }
    case 0x0A: { // SID_ENTERCHAT
        const auto name = readString(body, 0);
        if (!name) return;
        send(message(0x0A, nt(name->first) + nt(m_product) + nt(name->first)));
        return;
    }
    case 0x0B: // SID_GETCHANNELLIST
        send(message(0x0B, nt("The Void") + nt({})));
        return;
    case 0x0C: { // SID_JOINCHANNEL: EID_CHANNEL
        const auto channel = readString(body, 4);
        if (!channel) return;
        QByteArray event = dword(0x07) + dword(0) + dword(0) + dword(0) + dword(0) + dword(0);
        event += nt({}) + nt(channel->first);
        send(message(0x0F, event));
        return;
    }
    case 0x40: // SID_QUERYREALMS2
    case 0x3E: // SID_LOGONREALMEX
        playRealm(in);
        return;
    default:
        return;
    }
}

void BnetTestServer::playRealm(const ReceivedMessage& in) {
    const QByteArray body = in.bytes.mid(4);
    if (in.id == 0x40) {
        QByteArray reply = dword(0) + dword(m_realm ? 1 : 0);
        if (m_realm) reply += dword(1) + nt(m_realm->title) + nt(m_realm->description);
        send(message(0x40, reply));
        return;
    }
    if (!m_realm || body.size() < 4 + kDigestSize + 1) return;
    const std::uint32_t clientToken = readDword(body, 0);
    const bncs::Digest expected = bncs::doubleHashPassword("password", clientToken, kServerToken);
    const bool hashOk =
        clientToken == m_clientToken && fromArray(expected) == body.mid(4, kDigestSize);
    const auto title = readString(body, 4 + kDigestSize);
    const RealmOffer& r = *m_realm;
    if (!hashOk || !title || title->first != r.title) {
        ++m_realmPasswordErrors;
        send(message(0x3E, dword(r.cookie) + dword(0x80000002)));
        return;
    }
    if (r.failure) {
        send(message(0x3E, dword(r.cookie) + dword(*r.failure)));
        return;
    }
    const quint32 ip = r.address.toIPv4Address();
    QByteArray reply = dword(r.cookie) + dword(r.status) + r.block1;
    for (int shift = 24; shift >= 0; shift -= 8) // network order
        reply.append(char((ip >> shift) & 0xFF));
    reply.append(char(r.port >> 8));
    reply.append(char(r.port & 0xFF));
    reply += QByteArray(2, '\0') + r.block2 + nt(r.uniqueName) + QByteArray(2, '\0');
    send(message(0x3E, reply));
}

} // namespace testserver
