#include "commands/clancommands.h"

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
    const std::vector<QStringList> general = {
        {"clan", "c"},     {"crank"},         {"cremove", "crem"}, {"cinfo"},
        {"createclan"},    {"acceptinvite"},  {"declineinvite"},   {"toggleinvite"},
        {"autorank"},      {"refreshclanlist", "rf"}, {"invite"}, {"rshaman", "rotateshaman"}};
    for (const QStringList& words : general)
        notYet(Set::General, words, clan);
    // These three belong to the moderation set.
    for (const char* word : {"motd", "ddp", "dp"})
        notYet(Set::Moderation, {QLatin1String(word)}, clan);
    notYet(Set::General, {"profile"}, QStringLiteral("Profile requests are not available yet."));
}
