#pragma once

#include "commands/commandcontext.h"

#include <QString>

class Bot;

// The user-table commands: adding and removing users, their rank and flags, promotion
// and demotion along the rank table, and the finding and listing replies.
class UserCommands {
public:
    static void registerWith(Bot& bot);
    explicit UserCommands(Bot& bot) : m_bot(bot) {}

    // The access numbers the table can hold.
    static constexpr int kMinAccess = 0;
    static constexpr int kMaxAccess = 32767;

private:
    QString add(CommandContext& ctx);
    QString remove(CommandContext& ctx);
    QString setRank(CommandContext& ctx);
    QString setFlags(CommandContext& ctx);
    QString promote(CommandContext& ctx);
    QString demote(CommandContext& ctx);
    QString ranks(CommandContext& ctx);
    QString whoami(CommandContext& ctx);
    QString whois(CommandContext& ctx);
    QString users(CommandContext& ctx);

    bool ranksInUse() const;

    Bot& m_bot;
};
