#include "commands/clancommands.h"

#include "access/outgoingqueueport.h"
#include "commands/commanddispatcher.h"
#include "core/bot.h"

#include <vector>

void ClanCommands::registerWith(Bot& bot) {
    CommandRegistry& registry = bot.commands().registry();
    using Set = CommandRegistry::Set;
    const auto notYet = [&](Set set, const QStringList& words, const QString& reply) {
        registry.add(set, words, [reply](CommandContext&) { return reply; });
    };
    const QString clan = QStringLiteral("Clan commands are not available yet.");
    // Opening and closing the clan channel is a server command alone; any other word goes
    // on unanswered, so that "/clan motd ..." typed in the console still reaches the server.
    registry.add(Set::General, {"clan", "c"}, [&bot](CommandContext& ctx) {
        const QString word = ctx.argument.section(QLatin1Char(' '), 0, 0);
        if (word == "private" || word == "priv") {
            bot.queuePort().queueAdd(QStringLiteral("/clan private"), 4);
            return QStringLiteral("The clan channel is now private and only clan members may enter.");
        }
        if (word == "public" || word == "pub") {
            bot.queuePort().queueAdd(QStringLiteral("/clan public"), 2);
            return QStringLiteral("The clan channel is now public and anyone can enter.");
        }
        return QString();
    });
    const std::vector<QStringList> general = {
        {"crank"},         {"cremove", "crem"}, {"cinfo"},
        {"createclan"},    {"acceptinvite"},  {"declineinvite"},   {"toggleinvite"},
        {"autorank"},      {"refreshclanlist", "rf"}, {"invite"}, {"rshaman", "rotateshaman"}};
    for (const QStringList& words : general)
        notYet(Set::General, words, clan);
    // These three belong to the moderation set.
    for (const char* word : {"motd", "ddp", "dp"})
        notYet(Set::Moderation, {QLatin1String(word)}, clan);
    notYet(Set::General, {"profile"}, QStringLiteral("Profile requests are not available yet."));
}
