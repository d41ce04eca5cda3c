#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class AntiFlood;
class Bot;

// What happens when a user joins the channel: the pre-checks that answer a flood of
// joins at once, then the fixed series of steps of OnUserJoin (bot and password checks,
// lockdown, the WarCraft III clan and level rules, the peon ban, the IP ban of squelched
// users, the member-list entry, the join line, the client bans, the script event, the
// last-seen update, the greeting and the mail notice).
class JoinHandling {
public:
    // Everything the script event of a join carries. A script that answers true clears
    // `unhandled` for the rest of the join.
    struct JoinEvent {
        QString name;
        std::uint32_t flags = 0;
        QString display;
        QString statstring;
        QString product;
        QString clan;
        std::uint32_t ping = 0;
        QString access;
        bool safelisted = false;
    };
    // The subsystems a join reaches that may not be there yet; each defaults to doing
    // nothing (no script, no last-seen list, no greeting, no mail).
    struct Hooks {
        std::function<void(const JoinEvent& event, bool& unhandled)> userJoins;
        std::function<void(const QString& name)> lastSeen;
        std::function<void(const QString& name, std::uint32_t ping, int access)> greetUser;
        std::function<int(const QString& loweredName)> countUnreadMail;
        std::function<bool(const QString& name)> designateHeir;
        // Whether the short wait after a designation, before the rejoin, is running.
        std::function<bool()> designateRejoinRunning;
    };

    JoinHandling(Bot& bot, AntiFlood& protections);

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    Hooks& hooks() { return m_hooks; }

    void joinPreChecks(const QString& name, const QString& rawName);
    void OnUserJoin(const QString& name, const QString& rawName, std::uint32_t flags,
                    const QString& statstring, std::uint32_t ping);

    // True while nothing has been done against the joining user.
    bool JoinUnhandled() const { return m_joinUnhandled; }
    void setJoinUnhandled(bool unhandled) { m_joinUnhandled = unhandled; }

private:
    // The level, clan and peon rules of WarCraft III users.
    void war3Rules(const QString& name, const QString& statstring, const QString& clan,
                   const QString& level, int access, bool& safelisted);
    void clientBan(const QString& name, const QString& product);
    void queue(const QString& line, int priority);

    Bot& m_bot;
    AntiFlood& m_protections;
    Hooks m_hooks;
    bool m_joinUnhandled = true;
};
