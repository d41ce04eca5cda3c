#include "social/clanlist.h"

#include "social/clanmessages.h"

#include <algorithm>

void ClanList::setCount(int count) {
    if (!m_members.isEmpty() || count <= 0) return;
    m_members.resize(count);
    m_next = 0;
}

void ClanList::AddMember(const QString& name, std::uint8_t rank, std::uint8_t status,
                         const QString& location) {
    const ClanMember member{name, rank, status, location};
    if (m_next >= m_members.size())
        m_members.append(member);
    else
        m_members[m_next] = member;
    ++m_next;
}

int ClanList::indexOf(const QString& name) const {
    for (int i = 0; i < m_members.size(); ++i)
        if (m_members[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void ClanList::DelMember(const QString& name) {
    const int i = indexOf(name);
    if (i < 0) return;
    m_members.removeAt(i);
    if (m_next > i) --m_next;
}

QStringList ClanList::NameArray() const {
    QStringList names;
    for (const ClanMember& m : m_members)
        names.append(m.name);
    return names;
}

ClanMember ClanList::find(const QString& name) const {
    const ClanMember* m = member(name);
    return m ? *m : ClanMember{};
}

const ClanMember* ClanList::member(const QString& name) const {
    const int i = indexOf(name);
    return i < 0 ? nullptr : &m_members[i];
}

void ClanList::update(const QString& name, std::uint8_t rank, std::uint8_t status,
                      const QString& location) {
    const int i = indexOf(name);
    if (i < 0) {
        AddMember(name, rank, status, location);
        return;
    }
    m_members[i] = ClanMember{name, rank, status, location};
}

QList<ClanMember> ClanList::membersOfRank(std::uint8_t rank) const {
    QList<ClanMember> out;
    for (const ClanMember& m : m_members)
        if (m.rank == rank) out.append(m);
    return out;
}

QList<ClanMember> ClanList::drawOrder() const {
    // Positions count from 1: the chieftain takes the top, each shaman goes first among
    // the shamans, each grunt first among the grunts, each peon first among the peons.
    QList<ClanMember> view;
    view.reserve(m_members.size());
    int a = 1, s = 0, g = 0;
    const auto insertAt = [&view](int position, const ClanMember& m) {
        view.insert(std::clamp<qsizetype>(position - 1, 0, view.size()), m);
    };
    for (const ClanMember& m : m_members) {
        switch (m.rank) {
        case clan::Chieftain:
            insertAt(1, m);
            a = 2;
            break;
        case clan::Shaman:
            insertAt(a, m);
            ++s;
            break;
        case clan::Grunt:
            insertAt(s + a, m);
            ++g;
            break;
        case clan::Peon:
            insertAt(s + a + g, m);
            break;
        default:
            view.append(m);
            break;
        }
    }
    return view;
}

void ClanList::clear() {
    m_members.clear();
    m_next = 0;
}
