#pragma once

#include "channel/channelmember.h"
#include "channel/channellistmodel.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class Bot;

// The members of the bot's channel in the order they came, and the users known to be
// banned from it. Slot 0 is an empty member that is never shown; members are 1..Count.
class ChannelList {
public:
    using Describe = std::function<StatstringInfo(const QString& statstring)>;
    using Matcher = std::function<bool(const QString& text, const QString& pattern)>;

    explicit ChannelList(Bot& bot);

    // How statstrings are described and patterns matched; set once by the bot.
    void setDescribe(Describe describe) { m_describe = std::move(describe); }
    void setMatcher(Matcher matcher) { m_matcher = std::move(matcher); }
    // Switches load mode on or off; set by the protections.
    void setLoadModeSwitch(std::function<void(bool on)> setLoadMode) { m_setLoadMode = std::move(setLoadMode); }

    void AddUser(const QString& Username, std::int32_t Ping, const QString& Product,
                 std::uint32_t Flags, const QString& statstring);
    void DelUser(const QString& Username);
    int Count() const { return int(m_members.size()) - 1; }
    void DrawChannelList();
    void Clear();
    void Spoke(const QString& User);

    // A pattern, or a position range "%first" or "%first-last" (every "%" is dropped).
    // A range whose parts are not whole numbers selects nobody.
    QStringList WildCardChannel(const QString& wc, bool AllowOps = true) const;
    // The first and last position of a range ("%3-5"; last -1 when open), or nothing
    // when the parts are not whole numbers.
    static std::optional<std::pair<int, int>> positionRange(const QString& wc);
    QStringList SquelchWildCard(const QString& wc) const;
    QStringList UnSquelchWildCard(const QString& wc) const;

    void AddBanned(const QString& User);
    void RemBanned(const QString& User);
    bool isBanned(const QString& User) const;
    QStringList WCUnban(const QString& wc);
    QStringList GetChannelList(bool includeOps) const;
    QString GetBannedList() const;
    int GetBanCount() const { return int(m_bannedKeys.size()); }
    void ClearBanList();
    bool oneOps() const;
    // Applies one check to every member: 0 the bot check, 1 the banlist, 2 lockdown.
    enum class BanCheck : std::uint8_t { Bot = 0, Banlist = 1, Lockdown = 2 };
    void runBanCheck(BanCheck Mode);

    // A copy of the member of that name (any case); the empty slot for an empty name,
    // an empty record when there is none.
    ChannelMember FindMember(const QString& name) const;
    // Overwrites the member of that name (any case); its name takes the case given.
    void ReplaceMember(const QString& name, const ChannelMember& record);
    const ChannelMember& member(int index) const { return m_members[std::size_t(index)]; }

    // The icon number of a member, by flags, product and WarCraft III tier and race.
    static int iconFor(const QString& name, std::uint32_t flags, const QString& product,
                       const QString& tier, const QString& race);

    ChannelListModel& model() { return m_model; }

private:
    static QString bannedKey(const QString& name);
    int indexOf(const QString& name, int from) const;
    void reindex();
    void AddListItem(const ChannelMember& m);
    StatstringInfo describe(const QString& statstring) const;
    bool matches(const QString& name, const QString& pattern) const;
    // Members matching the pattern that `keep` accepts, after an empty first element.
    QStringList select(const QString& wc, const std::function<bool(const ChannelMember&)>& keep) const;

    Bot& m_bot;
    std::vector<ChannelMember> m_members{ChannelMember{}};
    QHash<QString, int> m_index; // lower-cased name -> first index from 1
    QStringList m_bannedKeys;    // in the order added
    QHash<QString, QString> m_banned; // key -> value
    ChannelListModel m_model;
    Describe m_describe;
    Matcher m_matcher;
    std::function<void(bool)> m_setLoadMode;
};
