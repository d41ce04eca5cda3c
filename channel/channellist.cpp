#include "channel/channellist.h"

#include "channel/developeraccounts.h"
#include "access/banenforcer.h"
#include "access/outgoingqueueport.h"
#include "access/safelist.h"
#include "access/userdatabase.h"
#include "channel/protectionport.h"
#include "core/bot.h"

namespace {

constexpr std::uint32_t kFlagOps = 0x02;
constexpr std::uint32_t kFlagSquelched = 0x20;

} // namespace

ChannelList::ChannelList(Bot& bot) : m_bot(bot) {}

StatstringInfo ChannelList::describe(const QString& statstring) const {
    return m_describe ? m_describe(statstring) : StatstringInfo{};
}

bool ChannelList::matches(const QString& name, const QString& pattern) const {
    return m_matcher ? m_matcher(name.toLower(), pattern.toLower()) : name.compare(pattern, Qt::CaseInsensitive) == 0;
}

int ChannelList::indexOf(const QString& name, int from) const {
    if (from == 0 && name.isEmpty())
        return 0;
    const auto it = m_index.constFind(name.toLower());
    return it == m_index.cend() ? -1 : *it;
}

void ChannelList::reindex() {
    m_index.clear();
    for (int i = int(m_members.size()) - 1; i >= 1; --i)
        m_index.insert(m_members[std::size_t(i)].Username.toLower(), i);
}

void ChannelList::AddUser(const QString& Username, std::int32_t Ping, const QString& Product,
                          std::uint32_t Flags, const QString& statstring) {
    const int found = indexOf(Username, 0);
    if (found >= 0) {
        ChannelMember m = m_members[std::size_t(found)];
        if (Ping != 0)
            m.Ping = Ping;
        if (!Product.isEmpty())
            m.Product = Product;
        if (Flags > 0)
            m.Flags = Flags;
        if (!statstring.isEmpty()) {
            const StatstringInfo info = describe(statstring);
            m.RawStatString = statstring;
            m.ParsedStatString = info.display;
            m.Tier = info.tier;
            m.Race = info.race;
            m.Clan = info.clan;
            m.Icon = info.icon;
        }
        ReplaceMember(Username, m);
        return;
    }

    const StatstringInfo info = describe(statstring);
    ChannelMember m;
    m.Username = Username;
    m.Ping = Ping;
    m.Product = Product;
    m.Flags = Flags;
    m.RawStatString = statstring;
    m.ParsedStatString = info.display;
    m.Tier = info.tier;
    m.Race = info.race;
    m.Clan = info.clan;
    m.Icon = info.icon;
    m.JoinedTime = m.LastTalk = m_bot.clock().tickCount();
    m_members.push_back(m);
    m_index.insert(Username.toLower(), Count());
    AddListItem(m);

    const BotSettings& s = m_bot.settings();
    if (Count() >= s.LoadUpper && s.LoadUpper >= 4 && s.LoadLower >= 4 && !m_bot.channel().LoadMode &&
        s.LoadLower < s.LoadUpper && m_setLoadMode)
        m_setLoadMode(true);
}

void ChannelList::DelUser(const QString& Username) {
    const int found = indexOf(Username, 1);
    if (found >= 1) {
        m_members.erase(m_members.begin() + found);
        reindex();
    }
    BotSettings& s = m_bot.settings();
    if (s.LoadLower < 3) {
        s.LoadLower = 18;
        m_bot.AddChat(QStringLiteral("[Bot] Load lower bound should not be below 3; defaulting to 18."),
                      Color::Cyan);
    }
    if (s.LoadLower >= Count() && m_bot.channel().LoadMode && s.LoadLower < s.LoadUpper && m_setLoadMode)
        m_setLoadMode(false);
}

void ChannelList::AddListItem(const ChannelMember& m) {
    ChannelListModel::Row row;
    row.name = m.Username;
    row.toolTip = QString::number(m.Ping) + "ms " + m.ParsedStatString;
    if (!m.Clan.isEmpty())
        row.toolTip += " Clan: " + m.Clan;
    row.icon = iconFor(m.Username, m.Flags, m.Product, m.Tier, m.Race);
    if (m.Flags & kFlagOps)
        m_model.insertFirst(row);
    else
        m_model.append(row);
}

int ChannelList::iconFor(const QString& name, std::uint32_t flags, const QString& product,
                         const QString& tier, const QString& race) {
    if (isDeveloperAccount(name))
        return 65;
    if (flags & kFlagSquelched)
        return 10;
    if (flags & kFlagOps)
        return 1;
    static const QHash<QString, int> byProduct = {
        {"STAR", 6}, {"SEXP", 7}, {"D2DV", 3},  {"D2XP", 4},  {"W2BN", 9},  {"CHAT", 2},
        {"DRTL", 5}, {"WCPL", 62}, {"WCPG", 62}, {"WCGO", 62}, {"WCSI", 62}, {"WCBR", 62},
        {"WCRF", 63},
    };
    bool tierOk = false;
    const int t = tier.toInt(&tierOk);
    if (product == QLatin1String("WAR3")) {
        static const QString races = QStringLiteral("UHNOR");
        const qsizetype r = race.size() == 1 ? races.indexOf(race) : -1;
        if (!tierOk || r < 0 || t < 1 || t > 5)
            return 11;
        return t == 1 ? 11 : 12 + (t - 2) * 5 + int(r);
    }
    if (product == QLatin1String("W3XP")) {
        static const QString races = QStringLiteral("HNORTU");
        const qsizetype r = race.size() == 1 ? races.indexOf(race) : -1;
        if (!tierOk || r < 0 || t < 1 || t > 6)
            return 8;
        return t == 1 ? 11 : 32 + int(r) * 5 + (t - 2);
    }
    return byProduct.value(product, 8);
}

void ChannelList::DrawChannelList() {
    m_model.clear();
    for (int i = 1; i <= Count(); ++i)
        AddListItem(m_members[std::size_t(i)]);
}

void ChannelList::Clear() {
    // Storage included: an emptied list is as a new one.
    m_members = std::vector<ChannelMember>{ChannelMember{}};
    m_index.clear();
    m_model.clear();
    ClearBanList();
}

void ChannelList::Spoke(const QString& User) {
    for (int i = 1; i <= Count(); ++i) {
        if (m_members[std::size_t(i)].Username == User) {
            m_members[std::size_t(i)].LastTalk = m_bot.clock().tickCount();
            return;
        }
    }
}

ChannelMember ChannelList::FindMember(const QString& name) const {
    const int found = indexOf(name, 0);
    return found >= 0 ? m_members[std::size_t(found)] : ChannelMember{};
}

void ChannelList::ReplaceMember(const QString& name, const ChannelMember& record) {
    const int found = indexOf(name, 1);
    if (found < 1)
        return;
    ChannelMember& m = m_members[std::size_t(found)];
    m = record;
    m.Username = name;
    m_index.remove(name.toLower());
    m_index.insert(name.toLower(), found);
}

std::optional<std::pair<int, int>> ChannelList::positionRange(const QString& wc) {
    QString range = wc;
    range.remove('%');
    const qsizetype dash = range.indexOf('-');
    bool ok = false;
    const int first = (dash < 0 ? range : range.left(dash)).trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    if (dash < 0)
        return std::make_pair(first, -1);
    const int last = range.mid(dash + 1).trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return std::make_pair(first, last);
}

QStringList ChannelList::WildCardChannel(const QString& wc, bool AllowOps) const {
    QStringList out{QString()};
    QString pattern = wc;
    int first = 1;
    int last = Count();
    if (wc.startsWith('%')) {
        const std::optional<std::pair<int, int>> range = positionRange(wc);
        if (!range)
            return out; // not a range: nobody, never the whole channel
        first = std::max(range->first, 1);
        if (range->second >= 0)
            last = std::min(range->second, Count());
        pattern = QStringLiteral("*");
    }
    for (int i = first; i <= last; ++i) {
        const ChannelMember& m = m_members[std::size_t(i)];
        if (matches(m.Username, pattern) && (AllowOps || !(m.Flags & kFlagOps)))
            out << m.Username;
    }
    return out;
}

QStringList ChannelList::select(const QString& wc,
                                const std::function<bool(const ChannelMember&)>& keep) const {
    QStringList out{QString()};
    for (int i = 1; i <= Count(); ++i) {
        const ChannelMember& m = m_members[std::size_t(i)];
        if (matches(m.Username, wc) && keep(m))
            out << m.Username;
    }
    return out;
}

QStringList ChannelList::SquelchWildCard(const QString& wc) const {
    const QString bot = m_bot.botName();
    return select(wc, [&](const ChannelMember& m) { return m.Username != bot; });
}

QStringList ChannelList::UnSquelchWildCard(const QString& wc) const {
    return select(wc, [](const ChannelMember& m) { return (m.Flags & kFlagSquelched) != 0; });
}

QString ChannelList::bannedKey(const QString& name) {
    const qsizetype at = name.indexOf('@');
    return (at < 0 ? name : name.left(at)).toLower();
}

void ChannelList::AddBanned(const QString& User) {
    if (isBanned(User))
        return;
    const int found = indexOf(User, 1);
    const QString value = (found >= 1 ? m_members[std::size_t(found)].Username : User).toLower();
    const QString key = bannedKey(User);
    m_bannedKeys << key;
    m_banned.insert(key, value);
}

void ChannelList::RemBanned(const QString& User) {
    const QString key = bannedKey(User);
    if (m_banned.remove(key) > 0)
        m_bannedKeys.removeOne(key);
}

bool ChannelList::isBanned(const QString& User) const { return m_banned.contains(bannedKey(User)); }

QStringList ChannelList::WCUnban(const QString& wc) {
    QStringList out;
    for (qsizetype i = 0; i < m_bannedKeys.size();) {
        const QString value = m_banned.value(m_bannedKeys[i]);
        if (matches(value, wc)) {
            out << value;
            m_banned.remove(m_bannedKeys[i]);
            m_bannedKeys.removeAt(i);
        } else {
            ++i;
        }
    }
    return out;
}

QStringList ChannelList::GetChannelList(bool) const {
    QStringList out;
    for (int i = 1; i <= Count(); ++i)
        out << m_members[std::size_t(i)].Username;
    return out;
}

QString ChannelList::GetBannedList() const {
    QString text = QStringLiteral("Banned: ");
    for (qsizetype i = 0; i < m_bannedKeys.size(); ++i) {
        text += m_banned.value(m_bannedKeys[i]);
        if (i + 1 < m_bannedKeys.size())
            text += QStringLiteral(", ");
        if ((i + 1) % 5 == 0)
            text += QStringLiteral("\r\nBanned: ");
    }
    return text + "(" + QString::number(m_bannedKeys.size()) + " users)";
}

void ChannelList::ClearBanList() {
    m_bannedKeys = QStringList();
    m_banned.clear();
}

bool ChannelList::oneOps() const {
    int ops = 0;
    for (int i = 1; i <= Count(); ++i)
        ops += (m_members[std::size_t(i)].Flags & kFlagOps) ? 1 : 0;
    return ops == 1;
}

void ChannelList::runBanCheck(BanCheck Mode) {
    // The checks may ban, and a ban may end up changing the list (a script, a nested
    // event): walk a copy.
    const std::vector<ChannelMember> members(m_members.begin() + 1, m_members.end());
    for (const ChannelMember& m : members) {
        switch (Mode) {
        case BanCheck::Bot:
            m_bot.protections().CheckBotBan(m.Username, m.Ping, m.Flags);
            break;
        case BanCheck::Banlist:
            m_bot.banEnforcer().CheckBanlist(m.Username);
            break;
        case BanCheck::Lockdown:
            if (m_bot.users().GetAccess(m.Username) < m_bot.channel().LockdownAccess &&
                !m_bot.safelist().IsSafelisted(m.Username))
                m_bot.queuePort().queueAdd("/ban " + m.Username + " [Lockdown]", 3);
            break;
        }
    }
}
