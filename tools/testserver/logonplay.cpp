/*
 * Plays the server's side of a logon, one message at a time, and answers through the send
 * callback. handle() picks the method by message id. authInfo() notes the product, authCheck()
 * then sets m_checked, and until that is set the logon and create messages get no answer. After it
 * the client either proves its password in one step with oldLogon(), or in two with nlsLogon() and
 * nlsProof(), which share m_nls, m_nlsA and m_nlsName. Success fills m_account; the accounts
 * themselves live in the shared AccountBook.
 */
#include "testserver/logonplay.h"
#include "testserver/wirebytes.h"

#include "net/bncs/nls.h"
#include "net/bncs/passwordhash.h"
#include "net/bncs/sha1.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

namespace testserver {

namespace {

constexpr int kCdKeyBlockSize = 36;
constexpr int kValueSize = 32;
constexpr int kDigestSize = 20;
const QByteArray kArchiveName = "ver-IX86-1.mpq";
const QByteArray kFormula = "A=3845581634 B=880823580 C=1363937103 4 A=A^S B=B-C C=C^A A=A+B";

// The wire form of a string: its bytes and a closing zero. nt({}) is an empty string, a single
// zero byte.
QByteArray nt(const QByteArray& text) {
    return text + '\0';
}

// The string that starts at `at`, and where the next field starts.
std::optional<std::pair<QByteArray, qsizetype>> readString(const QByteArray& bytes, qsizetype at) {
    // Callers pass fixed offsets without checking the body's size first. A result here proves that
    // the body reaches past `at`, so the fixed fields before the string are complete.
    if (at < 0 || at > bytes.size()) return std::nullopt;
    const qsizetype end = bytes.indexOf('\0', at);
    if (end < 0) return std::nullopt;
    return std::pair{bytes.mid(at, end - at), end + 1};
}

template <std::size_t N> std::array<std::uint8_t, N> toArray(const QByteArray& bytes) {
    // Shorter input is padded with zeros, longer input is cut at N bytes.
    std::array<std::uint8_t, N> a{};
    std::copy_n(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                std::min<std::size_t>(N, std::size_t(bytes.size())), a.begin());
    return a;
}

template <std::size_t N> QByteArray fromArray(const std::array<std::uint8_t, N>& a) {
    return QByteArray(reinterpret_cast<const char*>(a.data()), qsizetype(N));
}

// Product codes are compared as they lie in the message, with their letters reversed.
bool isNlsProduct(const QByteArray& product) {
    return product == "3RAW" || product == "PX3W";
}

int keyCount(const QByteArray& product) {
    return product == "PX2D" || product == "PX3W" ? 2 : 1;
}

} // namespace

LogonPlay::LogonPlay(AccountBook& book, std::function<void(std::uint8_t, const QByteArray&)> send)
    : m_book(book), m_send(std::move(send)) {}

LogonPlay::~LogonPlay() = default;

// True means only that the id belongs to the logon; a malformed body may have been ignored without
// an answer.
bool LogonPlay::handle(std::uint8_t id, const QByteArray& body) {
    switch (id) {
    case 0x50:
        authInfo(body);
        return true;
    case 0x51:
        authCheck(body);
        return true;
    case 0x3A:
        oldLogon(body);
        return true;
    case 0x3D:
        oldCreate(body);
        return true;
    case 0x52:
        nlsCreate(body);
        return true;
    case 0x53:
        nlsLogon(body);
        return true;
    case 0x54:
        nlsProof(body);
        return true;
    case 0x25:
        return true; // the answer to our ping
    case 0x14:
        return true; // UDP ping response
    case 0x59: {     // SID_SETEMAIL
        const auto address = readString(body, 0);
        // Before a logon this is the empty name, which both create methods refuse to add to the
        // book.
        const QString user = QString::fromUtf8(m_account).toLower();
        if (address && m_book.accounts.contains(user)) m_book.accounts[user].email = address->first;
        return true;
    }
    default:
        return false;
    }
}

void LogonPlay::authInfo(const QByteArray& body) {
    // The product code occupies bytes 8 to 11, so a shorter body cannot hold it and gets no
    // answer.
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
    m_send(0x50, reply);
    m_send(0x25, dword(kPingValue));
}

void LogonPlay::authCheck(const QByteArray& body) {
    // client token, version, checksum, key count, spawn flag, key blocks, two strings.
    const auto wrong = [&] { m_send(0x51, dword(0x101) + nt({})); };
    const std::uint32_t keys = readDword(body, 12);
    if (body.size() < 20 || keys != std::uint32_t(keyCount(m_product))) return wrong();
    // The strings follow the key blocks: at byte 20 + 36 = 56 with one key, at 92 with two.
    const qsizetype at = 20 + qsizetype(keys) * kCdKeyBlockSize;
    const auto exeInfo = readString(body, at);
    const auto owner = exeInfo ? readString(body, exeInfo->second) : std::nullopt;
    // The second string must end exactly where the body ends, so a wrong key count or trailing
    // bytes are refused. It may be empty, the first may not.
    if (!owner || exeInfo->first.isEmpty() || owner->second != body.size()) return wrong();
    // Kept because oldLogon() hashes it together with the server token.
    m_clientToken = readDword(body, 0);
    m_checked = true;
    m_send(0x51, dword(0) + nt({}));
}

// The body holds the client token, the server token, a 20-byte digest and the name from byte 28.
// Result 0 is success, 1 an account without an old-style hash or no account, 2 a failed check.
void LogonPlay::oldLogon(const QByteArray& body) {
    const auto name = readString(body, 8 + kDigestSize);
    if (!m_checked || !name) return;
    const QString user = QString::fromUtf8(name->first).toLower();
    std::uint32_t result = 1;
    const auto it = m_book.accounts.constFind(user);
    if (it != m_book.accounts.cend() && !it->passwordHash.isEmpty()) {
        // The client hashes both tokens with its password hash, so the stored hash is enough to
        // compute the same digest.
        const QByteArray data = dword(m_clientToken) + dword(kServerToken) + it->passwordHash;
        const bncs::Digest expected = bncs::brokenSha1(std::span(
            reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size())));
        const bool tokensOk =
            readDword(body, 0) == m_clientToken && readDword(body, 4) == kServerToken;
        result = tokensOk && fromArray(expected) == body.mid(8, kDigestSize) ? 0 : 2;
    }
    // Keeps the name as the client spelled it; only the book's keys are lower-cased.
    if (result == 0) m_account = name->first;
    m_send(0x3A, dword(result) + nt({}));
}

// Creating an account does not log it on: m_account stays as it was and the client has to send a
// logon next.
void LogonPlay::oldCreate(const QByteArray& body) {
    const auto name = readString(body, kDigestSize);
    if (!m_checked || !name) return;
    const QString user = QString::fromUtf8(name->first).toLower();
    if (user.isEmpty()) {
        m_send(0x3D, dword(6) + nt({}));
        return;
    }
    if (m_book.accounts.contains(user)) {
        m_send(0x3D, dword(4) + nt(name->first + "#2"));
        return;
    }
    m_book.accounts[user].passwordHash = body.left(kDigestSize);
    m_send(0x3D, dword(0) + nt({}));
}

// The salt is in bytes 0 to 31, the verifier in 32 to 63 and the name from 64. A name taken by an
// old-style account is refused too, as both kinds share the book.
void LogonPlay::nlsCreate(const QByteArray& body) {
    const auto name = readString(body, 2 * kValueSize);
    if (!m_checked || !name) return;
    const QString user = QString::fromUtf8(name->first).toLower();
    if (m_book.accounts.contains(user) || user.isEmpty()) {
        m_send(0x52, dword(4));
        return;
    }
    m_book.accounts[user].salt = body.left(kValueSize);
    m_book.accounts[user].verifier = body.mid(kValueSize, kValueSize);
    m_send(0x52, dword(0));
}

void LogonPlay::nlsLogon(const QByteArray& body) {
    const auto name = readString(body, kValueSize);
    if (!m_checked || !name) return;
    const QString user = QString::fromUtf8(name->first).toLower();
    // Drops an exchange still pending, so that a proof after a failed start cannot count for the
    // earlier name.
    m_nls.reset();
    const auto it = m_book.accounts.constFind(user);
    if (it == m_book.accounts.cend() || it->salt.isEmpty()) {
        // The zeros stand in for salt and B, which keeps the reply the same length as on success.
        m_send(0x53, dword(1) + QByteArray(2 * kValueSize, '\0'));
        return;
    }
    m_nls = bncs::NlsServer::create(name->first.toStdString(), toArray<32>(it->salt),
                                    toArray<32>(it->verifier));
    if (!m_nls) return;
    m_nlsName = name->first;
    // The proof message does not bring this value again, so it is kept for verifyM1().
    m_nlsA = body.left(kValueSize);
    m_send(0x53, dword(0) + it->salt + fromArray(m_nls->B()));
}

void LogonPlay::nlsProof(const QByteArray& body) {
    if (body.size() < kDigestSize || !m_nls) {
        m_send(0x54, dword(1) + QByteArray(kDigestSize, '\0') + nt({}));
        return;
    }
    const auto proof = m_nls->verifyM1(toArray<32>(m_nlsA), toArray<20>(body.left(kDigestSize)));
    // One proof per exchange: after a wrong one the client must start again with 0x53.
    m_nls.reset();
    if (!proof) {
        m_send(0x54, dword(2) + QByteArray(kDigestSize, '\0') + nt({}));
        return;
    }
    m_account = m_nlsName;
    // The server's own proof goes back, so that the client can check the server in turn.
    m_send(0x54, dword(0) + fromArray(*proof) + nt({}));
}

} // namespace testserver
