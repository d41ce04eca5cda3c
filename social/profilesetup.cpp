#include "social/profilesetup.h"

#include "commands/commanddispatcher.h"
#include "core/bot.h"
#include "net/bnetdispatcher.h"
#include "net/packet.h"
#include "social/profilelookup.h"
#include "social/profilemessages.h"
#include "net/bnetstreamcutter.h"

void ProfileSetup::wire(Bot& bot, ProfileLookup& lookup) {
    bot.dispatcher().setHandler(profiles::SID_READUSERDATA,
                                [&lookup](Packet&, const QByteArray& message) {
                                    return lookup.onProfileReply(message.mid(BnetStreamCutter::kHeaderSize));
                                });
    // The dispatcher has read the subcommand byte.
    bot.dispatcher().setLadderStatsHandler([&lookup](Packet&, const QByteArray& message) {
        return lookup.onUserStats(message.mid(BnetStreamCutter::kHeaderSize + 1));
    });
    // "profile name": shown in the chat view when the bot itself asked, else said in the
    // channel. The word stays unanswered, so the scripts see it too.
    bot.commands().registry().add(CommandRegistry::Set::General, {QStringLiteral("profile")},
                                  [&lookup](CommandContext& ctx) {
                                      const QString name = ctx.argument.section(' ', 0, 0);
                                      if (!name.isEmpty()) lookup.requestProfile(name, ctx.console);
                                      return QString();
                                  });
}
