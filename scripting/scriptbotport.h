#pragma once

#include "core/colors.h"

#include <QDateTime>
#include <QString>
#include <QList>
#include <QPair>
#include <QStringList>

#include <cstdint>
#include <optional>

class TimerFactory;
struct BotSettings;
struct ChannelMember;
struct ConnectionProfile;

// What the script host and the objects scripts call (ssc, BotVars, the timers) need of
// the rest of the bot. The bot hands in BotScriptPort; tests may hand in their own.
class ScriptBotPort {
public:
    virtual ~ScriptBotPort() = default;

    // Output and the outgoing queue.
    virtual void addChat(const QString& text, Rgb color, bool saveLine) = 0;
    virtual void queueAdd(const QString& line, int priority) = 0;
    virtual int queueCount() const = 0;

    // Who the bot is and where.
    virtual QString botName() const = 0;
    virtual QString channelName() const = 0;
    virtual QString trigger() const = 0;
    virtual bool isOnline() const = 0;

    // The user database and the lists.
    virtual int access(const QString& name) const = 0;
    // Access, flags and rank of a listed user; nullopt when the name is not listed.
    struct UserEntry {
        int access = 0;
        QString flags;
        QString rank;
    };
    virtual std::optional<UserEntry> userEntry(const QString& name) const = 0;
    virtual bool canActOn(const QString& speaker, const QString& target) const = 0;
    virtual bool isSafelisted(const QString& name) const = 0;
    virtual bool isBanlisted(const QString& name) const = 0;

    // The channel members, in list order (the bot's own entry included).
    virtual QStringList memberNames() const = 0;
    // The member of that name (without regard to case); nullopt when not in the channel.
    virtual std::optional<ChannelMember> member(const QString& name) const = 0;
    // The members a wildcard (or "%2-5" range) selects, after an empty element 0.
    virtual QStringList wildcardMembers(const QString& pattern) const = 0;
    virtual bool isChannelBanned(const QString& name) const = 0;

    // A friend of the friends list, as its view shows it; nullopt for one not listed.
    struct FriendEntry {
        QString username, product, status, where, location;
    };
    virtual std::optional<FriendEntry> friendEntry(const QString& name) const = 0;
    // The Warcraft III clan's members (empty without a clan), and one of them by name.
    struct ClanMemberEntry {
        QString name;
        int rank = 0;
        int status = 0;
        QString location;
    };
    virtual QStringList clanMembers() const = 0;
    virtual std::optional<ClanMemberEntry> clanMember(const QString& name) const = 0;
    // Another user's profile (said in the channel when it arrives) and ladder record
    // (handed to the scripts as Event_WCUserStats).
    virtual void requestProfile(const QString& name) = 0;
    virtual void requestUserStats(const QString& name, bool frozenThrone) = 0;
    // Whether the short wait after a designation, before the rejoin for operator
    // status, is running.
    virtual bool designateRejoinRunning() const = 0;

    // Commands, connection, the process.
    virtual void dispatchCommand(const QString& line, const QString& speaker, bool console,
                                 bool whispered, bool privateReply, bool silent) = 0;
    virtual void connect() = 0;
    virtual void disconnect(const QString& text) = 0;
    // SID_WRITEUSERDATA for the bot's own profile: the fields given as (key, value).
    virtual void writeOwnProfile(const QList<QPair<QByteArray, QByteArray>>& fields) = 0;
    // Closes the windows and ends the program (the scripts are already unloaded).
    virtual void closeProgram() = 0;

    // Files and settings.
    virtual QString programFolder() const = 0; // without a trailing separator
    virtual QString configPath() const = 0;    // the loaded profile's file
    virtual QString readIni(const QString& section, const QString& key, const QString& file) const = 0;
    virtual void writeIni(const QString& section, const QString& key, const QString& value,
                          const QString& file) = 0;
    virtual const BotSettings& settings() const = 0;
    // Reads settings.ini again, as the settings reload does.
    virtual void reloadSettings() = 0;
    virtual const ConnectionProfile& profile() const = 0;
    virtual bool loadMode() const = 0;
    virtual int reconnectMinutes() const = 0;

    // Time.
    virtual std::uint32_t tickCount() const = 0;
    virtual QDateTime now() const = 0;
    virtual TimerFactory& timers() = 0;
    // Lets other events run for `ms` milliseconds (doSleep); returns when they are over.
    virtual void pumpEvents(int ms) = 0;
};
