#include "testserver/practiceclan.h"

#include "testserver/wirebytes.h"

#include <algorithm>

namespace testserver {

namespace {

constexpr std::uint8_t kShaman = 3;
constexpr std::uint8_t kChieftain = 4;
constexpr std::uint8_t kGrunt = 2;

QByteArray firstString(const QByteArray& bytes, qsizetype at) {
    const qsizetype end = bytes.indexOf('\0', at);
    return end < 0 ? QByteArray() : bytes.mid(at, end - at);
}

} // namespace

PracticeClan::PracticeClan(QByteArray tag, QList<Member> members, QByteArray motd)
    : m_tag(std::move(tag)), m_members(std::move(members)), m_motd(std::move(motd)) {}

QByteArray PracticeClan::wireTag() const {
    QByteArray bytes = m_tag.left(4);
    std::reverse(bytes.begin(), bytes.end());
    while (bytes.size() < 4)
        bytes.prepend('\0');
    return bytes;
}

PracticeClan::Member* PracticeClan::find(const QByteArray& name) {
    for (Member& m : m_members)
        if (m.name.compare(name, Qt::CaseInsensitive) == 0) return &m;
    return nullptr;
}

QByteArray PracticeClan::join(const QByteArray& account) {
    if (!find(account)) {
        const bool hasChief = std::any_of(m_members.begin(), m_members.end(),
                                          [](const Member& m) { return m.rank == kChieftain; });
        m_members.append({account, hasChief ? kGrunt : kChieftain});
    }
    return QByteArray(1, '\0') + wireTag() + char(find(account)->rank);
}

std::optional<QByteArray> PracticeClan::answer(const QByteArray& account, std::uint8_t id,
                                               const QByteArray& body, const Locate& locate,
                                               const Broadcast& broadcast) {
    const Member* self = find(account);
    if (!self) return std::nullopt;
    const QByteArray cookie = body.left(4).leftJustified(4, '\0');
    switch (id) {
    case 0x7D: { // SID_CLANMEMBERLIST
        QByteArray reply = cookie + char(m_members.size());
        for (const Member& m : m_members) {
            const Presence p = locate(m.name);
            reply += m.name + '\0' + char(m.rank) + char(p.status) + p.location + '\0';
        }
        return reply;
    }
    case 0x7C: // SID_CLANMOTD
        return cookie + dword(0) + m_motd + '\0';
    case 0x7A: { // SID_CLANRANKCHANGE: cookie, name, new rank
        const QByteArray name = firstString(body, 4);
        const qsizetype at = 4 + name.size() + 1;
        if (name.isEmpty() || at >= body.size()) return cookie + char(1);
        const auto rank = std::uint8_t(body.at(at));
        Member* target = find(name);
        // Chieftains change any rank below theirs; shamans only grunts and peons.
        if (self->rank < kShaman || !target || rank >= kChieftain || target->rank >= self->rank ||
            (self->rank == kShaman && rank >= kShaman))
            return cookie + char(7);
        target->rank = rank;
        const Presence p = locate(target->name);
        broadcast(0x7F, target->name + '\0' + char(rank) + char(p.status) + p.location + '\0');
        return cookie + char(0);
    }
    default:
        return std::nullopt;
    }
}

} // namespace testserver
