#pragma once

#include "social/socialport.h"
#include "social/wcuserstats.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>

class Clock;

// Looks up other users: their profile fields, shown in the chat view or said in the
// channel, and their Warcraft III ladder record, handed to whoever asked for it.
class ProfileLookup {
public:
    using StatsHandler =
        std::function<void(const QString& user, bool frozenThrone, const WCUserStats& stats)>;

    ProfileLookup(SocialPort& port, const Clock& clock) : m_port(port), m_clock(clock) {}

    // Asks for the profile; `inBot` shows the answer, otherwise it is said in the channel.
    void requestProfile(const QString& user, bool inBot);
    // Asks for the ladder record of Reign of Chaos or The Frozen Throne.
    void requestUserStats(const QString& user, bool frozenThrone);
    void setStatsHandler(StatsHandler handler) { m_statsHandler = std::move(handler); }

    // The replies' bodies (after the header, and for the ladder after the subcommand
    // byte). A ladder reply nobody asked for is not taken.
    bool onProfileReply(const QByteArray& body);
    bool onUserStats(const QByteArray& afterSubcommand);

    std::size_t pendingStats() const { return m_pending.size(); }
    void clear() { m_pending.clear(); }

private:
    struct Pending {
        QString user;
        bool frozenThrone = false;
    };

    SocialPort& m_port;
    const Clock& m_clock;
    StatsHandler m_statsHandler;
    std::map<std::uint32_t, Pending> m_pending;
};
