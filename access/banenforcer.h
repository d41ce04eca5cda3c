#pragma once

#include <QString>

class Bot;

// The checks that ban listed users as they join, and the follow-up of the server's ban,
// unban, kick and designation notices.
class BanEnforcer {
public:
    explicit BanEnforcer(Bot& bot);

    // Bans the user when a tag pattern matches the match text (the clan tag, or the name
    // when the tag is empty) and the user's access is below 70. True when it banned.
    bool CheckTagBans(const QString& name, const QString& matchText);
    // Bans a banlisted user, else runs the tag bans on the name. True when it banned.
    bool CheckBanlist(const QString& name);
    // Bans a returning user who was banned recently. True when it banned.
    bool AutoBan(const QString& name);
    // One server information line.
    void HandleBanNotice(const QString& text);

    // The user who asked for the last unban (the unban and banlist-removal commands),
    // named in the whisper to the unbanned user.
    void rememberUnbanner(const QString& name) { m_unbanner = name; }
    const QString& unbanner() const { return m_unbanner; }

private:
    QString banPrefix() const;
    bool checkTagBansLowered(const QString& name, const QString& loweredText);

    Bot& m_bot;
    QString m_unbanner;
};
