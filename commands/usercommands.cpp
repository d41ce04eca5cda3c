/*
 * Answers the chat and console commands that look up and change the user table. registerWith makes
 * one shared object and binds each group of command words to a method that returns the reply text,
 * or kUnhandled when a needed word is missing. While the rank table is in use, adding a user and
 * setting a rank go to it instead of the user database; promotion, demotion and the rank listing
 * work in no other state. The methods keep nothing between calls: what they need comes from the
 * bot and the context.
 */
#include "commands/usercommands.h"

#include "access/outgoingqueueport.h"
#include "access/ranktable.h"
#include "access/userdatabase.h"
#include "commands/commanddispatcher.h"
#include "commands/commandtext.h"
#include "core/bot.h"

#include <memory>

using namespace commandtext;

namespace {


// Built from the same two constants that add checks against, so the text follows a change of
// range; as they stand it reads "from 0 to 32767".
QString accessRangeReply() {
    return "The access must be a whole number from " + QString::number(UserCommands::kMinAccess) +
           " to " + QString::number(UserCommands::kMaxAccess) + ".";
}

} // namespace

void UserCommands::registerWith(Bot& bot) {
    // Held by a shared pointer because the commands are called long after this function has
    // returned; self goes into each binding below.
    auto self = std::make_shared<UserCommands>(bot);
    // The command dispatcher must exist by now; Bot::setUpAccess creates it before calling here.
    CommandRegistry& registry = bot.commands().registry();
    using Method = QString (UserCommands::*)(CommandContext&);
    const auto add = [&](const QStringList& words, Method method) {
        registry.add(CommandRegistry::Set::General, words, bind(self, method));
    };
    add({"add", "set"}, &UserCommands::add);
    add({"rem", "del", "remove", "delete"}, &UserCommands::remove);
    add({"setrank"}, &UserCommands::setRank);
    add({"setflag", "setflags"}, &UserCommands::setFlags);
    add({"promote"}, &UserCommands::promote);
    add({"demote"}, &UserCommands::demote);
    add({"ranks"}, &UserCommands::ranks);
    add({"whoami"}, &UserCommands::whoami);
    add({"whois", "find"}, &UserCommands::whois);
    add({"users"}, &UserCommands::users);
}

bool UserCommands::ranksInUse() const {
    return m_bot.ranks().inUse();
}

QString UserCommands::add(CommandContext& ctx) {
    const QString name = word(ctx.argument, 0);
    if (name.isEmpty()) return kUnhandled;
    if (const QString why = badUserName(name); !why.isEmpty()) return why;
    // The rank table gets the whole argument unparsed, with the speaker and the console flag,
    // since none of the access checks below run on this path.
    if (ranksInUse()) return m_bot.ranks().AssignUser(ctx.argument, ctx.speaker, ctx.console);

    // A word that is no number would give access 0: a typing slip must not demote.
    const QString accessWord = word(ctx.argument, 1);
    int access = 0;
    // A missing access word is allowed and leaves access at 0. "guest 12x" fails the conversion
    // and "guest 40000" the range; both get the range reply and nothing is stored.
    if (!accessWord.isEmpty()) {
        bool ok = false;
        access = accessWord.toInt(&ok);
        if (!ok || access < kMinAccess || access > kMaxAccess) return accessRangeReply();
    }
    const QString rank = words(ctx.argument, 2, 4);
    UserDatabase& users = m_bot.users();
    // Equality is refused too: a speaker of level 80 can give at most 79 and cannot change a user
    // who already has 80. The console skips both tests.
    if (!ctx.console) {
        if (access >= ctx.level) return QStringLiteral("You cannot set access higher than yours");
        if (users.GetAccess(name) >= ctx.level)
            return QStringLiteral("That user has higher access than you");
    }
    users.SetUser(name, access, QString(), rank);
    users.SaveUsers(false);
    QString reply = "[" + name + "] added to bot with Access: " + QString::number(access);
    if (!rank.isEmpty()) reply += ", and Rank: " + rank;
    return reply;
}

QString UserCommands::remove(CommandContext& ctx) {
    const QString name = word(ctx.argument, 0);
    if (name.isEmpty()) return kUnhandled;
    UserDatabase& users = m_bot.users();
    // Unlike add, this makes no exception for the console: CanActOn is asked for every speaker
    // before anything is removed or saved.
    if (!users.CanActOn(ctx.speaker, name))
        return QStringLiteral("That user has higher access than you or is safelisted.");
    const QString reply = users.RemoveUser(name);
    users.SaveUsers(false);
    return reply;
}

QString UserCommands::setRank(CommandContext& ctx) {
    const QString name = word(ctx.argument, 0);
    const QString rank = words(ctx.argument, 1, 4);
    if (name.isEmpty() || rank.isEmpty()) return kUnhandled;
    if (const QString why = badUserName(name); !why.isEmpty()) return why;
    // Rebuilds the line in the shape add passes on, name, number, rank, with the speaker's level
    // as the number: "guest Knight" from level 90 becomes "guest 90 Knight".
    if (ranksInUse())
        return m_bot.ranks().AssignUser(name + " " + QString::number(ctx.level) + " " + rank,
                                        ctx.speaker, ctx.console);
    UserDatabase& users = m_bot.users();
    if (ctx.level < 80 && !users.CanActOn(ctx.speaker, name))
        return QStringLiteral("That user has higher access or is safelisted.");
    const QString reply = users.SetUserRank(name, rank);
    users.SaveUsers(false);
    return reply;
}

QString UserCommands::setFlags(CommandContext& ctx) {
    const QString name = word(ctx.argument, 0);
    if (name.isEmpty()) return kUnhandled;
    const QString flags = word(ctx.argument, 1);
    if (flags.contains(QLatin1Char('"'))) return QStringLiteral("Flags cannot hold double quotes.");
    UserDatabase& users = m_bot.users();
    if (!ctx.console && users.GetAccess(name) >= ctx.level)
        return QStringLiteral("That user has higher access than you");
    return users.SetUserFlags(name, flags);
}

QString UserCommands::promote(CommandContext& ctx) {
    if (!ranksInUse()) return QStringLiteral("Ranks system not activated.");
    return m_bot.ranks().PromoteUser(word(ctx.argument, 0), ctx.speaker, ctx.console);
}

QString UserCommands::demote(CommandContext& ctx) {
    if (!ranksInUse()) return QStringLiteral("Ranks system not activated");
    return m_bot.ranks().DemoteUser(word(ctx.argument, 0), ctx.speaker, ctx.console);
}

QString UserCommands::ranks(CommandContext& ctx) {
    if (!ranksInUse()) return QStringLiteral("ranks system not activated");
    // The console gets DumpRanks and a silent reply, unless publicReply is set; then, as for other
    // speakers, ListRanks supplies the text.
    if (ctx.console && !ctx.publicReply) {
        m_bot.ranks().DumpRanks();
        return kSilent;
    }
    return m_bot.ranks().ListRanks();
}

QString UserCommands::whoami(CommandContext& ctx) {
    // From the console the question also goes out to the server, so its answer can appear beside
    // the user-table entry returned here.
    if (ctx.console) m_bot.queuePort().queueAdd(QStringLiteral("/whoami"), 1);
    return m_bot.users().DescribeUser(ctx.speaker);
}

QString UserCommands::whois(CommandContext& ctx) {
    const QString name = word(ctx.argument, 0);
    if (name.isEmpty()) return kUnhandled;
    // A pattern is matched against the user table alone; it returns before the server is asked.
    if (name.contains(QLatin1Char('*'))) return m_bot.users().FindUsers(name);
    if (ctx.console) m_bot.queuePort().queueAdd("/whois " + name, 1);
    return m_bot.users().DescribeUser(name);
}

QString UserCommands::users(CommandContext&) {
    return "Users: " + m_bot.users().ListUsers();
}
