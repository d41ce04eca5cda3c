#include "commands/lastseencommands.h"

#include "access/lastseen.h"
#include "commands/commanddispatcher.h"
#include "core/bot.h"

void LastSeenCommands::registerWith(Bot& bot) {
    bot.commands().registry().add(CommandRegistry::Set::General, {"lastseen", "seen"},
                                  [&bot](CommandContext& ctx) {
                                      const QString name = ctx.argument.section(QLatin1Char(' '), 0, 0);
                                      return bot.lastSeen().LastSeenReply(name);
                                  });
}
