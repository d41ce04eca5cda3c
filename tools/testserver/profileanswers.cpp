#include "testserver/profileanswers.h"

#include "testserver/wirebytes.h"

#include <QHash>

namespace testserver::profileanswers {

namespace {

// Requests name up to this many accounts and keys; more is refused as malformed.
constexpr std::uint32_t kMaxAccounts = 32;
constexpr std::uint32_t kMaxKeys = 32;

// Reads NUL-terminated strings from `at`; false when one is missing its end.
bool readStrings(const QByteArray& bytes, qsizetype& at, std::uint32_t count,
                 QList<QByteArray>& out) {
    for (std::uint32_t i = 0; i < count; ++i) {
        const qsizetype end = bytes.indexOf('\0', at);
        if (end < 0) return false;
        out.append(bytes.mid(at, end - at));
        at = end + 1;
    }
    return true;
}

QByteArray word(std::uint16_t v) {
    return QByteArray(1, char(v & 0xFF)) + char(v >> 8);
}

// A small number from the name, so records differ between accounts but not between asks.
std::uint32_t seedOf(const QByteArray& name) {
    return qHash(name.toLower(), 7u);
}

QByteArray ladderRecord(const char* type, std::uint32_t seed) {
    const std::uint16_t wins = std::uint16_t(seed % 40), losses = std::uint16_t(seed / 40 % 30);
    return QByteArray(type, 4) + word(wins) + word(losses) + char(1 + seed % 20) + char(0) +
           word(std::uint16_t(seed % 1000)) + dword(seed % 5000);
}

} // namespace

QByteArray profileValue(const QByteArray& name, const QByteArray& key) {
    const QByteArray k = key.toLower();
    if (k == "profile\\sex") return seedOf(name) % 2 ? "male" : "female";
    if (k == "profile\\location") return "Practice server";
    if (k == "profile\\description") return "I am " + name + ", a regular of this server.";
    return {};
}

QByteArray readUserData(const QByteArray& request, const Knows& knows) {
    const std::uint32_t accounts = readDword(request, 0);
    const std::uint32_t keys = readDword(request, 4);
    if (request.size() < 12 || accounts > kMaxAccounts || keys > kMaxKeys) return {};
    qsizetype at = 12;
    QList<QByteArray> names, keyNames;
    if (!readStrings(request, at, accounts, names) || !readStrings(request, at, keys, keyNames))
        return {};
    QByteArray reply = dword(accounts) + dword(keys) + request.mid(8, 4);
    for (const QByteArray& name : names)
        for (const QByteArray& key : keyNames)
            reply += (knows(name) ? profileValue(name, key) : QByteArray()) + '\0';
    return reply;
}

QByteArray userStats(const QByteArray& request, const Knows& knows,
                     const QList<QByteArray>& partners) {
    if (request.size() < 6 || request.at(0) != 4) return {};
    const QByteArray cookie = request.mid(1, 4);
    const qsizetype end = request.indexOf('\0', 5);
    if (end < 0) return {};
    const QByteArray name = request.mid(5, end - 5);
    QByteArray reply = QByteArray(1, 4) + cookie + "3RAW"; // the icon
    if (!knows(name)) return reply + char(0) + char(0) + char(0);
    const std::uint32_t seed = seedOf(name);
    reply += char(3) + ladderRecord("OLOS", seed) + ladderRecord("MAET", seed / 3) +
             ladderRecord(" AFF", seed / 7);
    reply += char(6);
    for (int race = 0; race < 6; ++race)
        reply += word(std::uint16_t((seed >> race) % 25)) + word(std::uint16_t((seed >> (race + 3)) % 20));
    // One 2-on-2 team with the first other name, last played on 2026-12-01.
    QByteArray partner;
    for (const QByteArray& p : partners)
        if (p.compare(name, Qt::CaseInsensitive) != 0) {
            partner = p;
            break;
        }
    if (partner.isEmpty()) return reply + char(0);
    constexpr std::uint64_t kLastGame = 134405568000000000ull;
    reply += char(1) + ladderRecord("2SV2", seed / 11) + dword(std::uint32_t(kLastGame)) +
             dword(std::uint32_t(kLastGame >> 32)) + char(1) + partner + '\0';
    return reply;
}

} // namespace testserver::profileanswers
