#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class Bot;
class Clan;
class Timer;
struct CommandContext;

// The Warcraft III clan commands: ranks, removals, invitations, the member lookup, clan
// creation, the automatic answers, the message of the day and the designation of a
// shaman ("ddp", which lends the shamans' rank away while the bot rejoins).
class ClanCommands {
public:
    ClanCommands(Bot& bot, Clan& clan);
    ~ClanCommands();

    // The member lines of "cinfo" for a pattern, or the not-found text.
    QString memberInfo(const QString& pattern) const;

private:
    void registerAll();
    QString crank(CommandContext& ctx);
    QString createclan(CommandContext& ctx);
    QString ddp(CommandContext& ctx);
    void ddpTimeout();

    Bot& m_bot;
    Clan& m_clan;
    std::unique_ptr<Timer> m_ddpTimer;
    QStringList m_lentShamans;
    bool m_rotationWasOn = false;
};
