#pragma once

#include "commands/commandcontext.h"

#include <QString>
#include <QStringList>

class Bot;

// The commands with which operators act on users: bans, kicks and squelches of single
// users or wildcard groups, timed bans, banning the last joiners, exile, designation,
// and the safelist, banlist and tag-ban commands.
class ModerationCommands {
public:
    static void registerWith(Bot& bot);

    explicit ModerationCommands(Bot& bot) : m_bot(bot) {}

    // Whether the speaker may act on the target: never on the bot itself, never on
    // equal or higher access, and, for bans, never on a safelisted user. The target is
    // an account as a server command names it: leading commas (which the server drops)
    // and a leading "*" (the account form of Diablo II logons) do not hide who it is.
    bool mayAct(const CommandContext& ctx, const QString& target, bool ban) const;

private:
    // The same for a name taken as it stands, such as a tag-ban pattern.
    bool mayActOnName(const CommandContext& ctx, const QString& name, bool ban) const;

    enum class Group { Ban, Kick, Squelch, Unsquelch, Timeban, Lastban };

    QString ban(CommandContext& ctx);
    QString kick(CommandContext& ctx);
    QString squelch(CommandContext& ctx);
    QString unsquelch(CommandContext& ctx);
    QString unban(CommandContext& ctx);
    QString ipban(CommandContext& ctx);
    QString unipban(CommandContext& ctx);
    QString exile(CommandContext& ctx);
    QString unexile(CommandContext& ctx);
    QString fban(CommandContext& ctx);
    QString timeban(CommandContext& ctx);
    QString lastban(CommandContext& ctx);
    QString designate(CommandContext& ctx);
    QString giveOps(CommandContext& ctx);
    QString join(CommandContext& ctx);
    QString safecheck(CommandContext& ctx);

    QString safeadd(CommandContext& ctx);
    QString safedel(CommandContext& ctx);
    QString shitadd(CommandContext& ctx);
    QString shitdel(CommandContext& ctx);
    QString tagadd(CommandContext& ctx);
    QString tagdel(CommandContext& ctx);
    QString hatelist(CommandContext& ctx);
    QString clearbanlist(CommandContext& ctx);
    QString banned(CommandContext& ctx);
    QString bancount(CommandContext& ctx);
    QString isbanned(CommandContext& ctx);
    QString timebans(CommandContext& ctx);

    // A wildcard target: act on every matching member the speaker may act on.
    QString group(CommandContext& ctx, Group kind, const QStringList& members,
                  const QString& reason);
    // A "*" pattern or "%" position range; a range that is not one is refused.
    QString wildcardGroup(CommandContext& ctx, Group kind, const QString& target,
                          const QString& reason);
    // Bans one user for a time (the reply is for a single target).
    void timebanOne(const QString& target, double minutes, const QString& reason);
    bool hasOps() const;
    void queue(const QString& line, int priority);

    Bot& m_bot;
};
