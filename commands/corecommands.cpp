#include "commands/corecommands.h"

#include "commands/commanddispatcher.h"
#include "core/bot.h"

QString CoreCommands::versionReply() {
    return "Tarrow v" + Lifecycle::versionText() + " (Quillon Edition)";
}

void CoreCommands::registerWith(Bot& bot) {
    CommandRegistry& registry = bot.commands().registry();
    using Set = CommandRegistry::Set;
    registry.add(Set::General,
                 {QStringLiteral("ver"), QStringLiteral("version"), QStringLiteral("about")},
                 [](CommandContext&) { return versionReply(); });
    registry.add(
        Set::Limited,
        {QStringLiteral("commands"), QStringLiteral("cmdlist"), QStringLiteral("commandlist")},
        [](CommandContext&) { return CommandDispatcher::HelpText(); });
}
