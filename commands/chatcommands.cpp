#include "commands/chatcommands.h"

#include "access/outgoingqueueport.h"
#include "access/userdatabase.h"
#include "commands/commanddispatcher.h"
#include "commands/commandtext.h"
#include "core/bot.h"

#include <memory>

using namespace commandtext;

void ChatCommands::registerWith(Bot& bot) {
    auto self = std::make_shared<ChatCommands>(bot);
    CommandRegistry& registry = bot.commands().registry();
    registry.add(CommandRegistry::Set::Full, {"say"}, bind(self, &ChatCommands::say));
    registry.add(CommandRegistry::Set::Full, {"kill"}, bind(self, &ChatCommands::kill));
}

QString ChatCommands::sayLine(const CommandContext& ctx) const {
    QString text = ctx.argument;
    if (ctx.level < kNamedBelow) text = ctx.speaker + " says: " + text;
    if (ctx.level >= kCommandsFrom) {
        // The server reads its commands in any letter case: "/BAN" bans as "/ban" does.
        const QString command = word(text, 0).toLower();
        if ((command == "/ban" || command == "/kick") &&
            !m_bot.users().CanActOn(ctx.speaker, word(text, 1)))
            text.remove(0, 4);
    } else {
        while (text.startsWith(QLatin1Char('/')))
            text.remove(0, 1);
    }
    return text;
}

QString ChatCommands::say(CommandContext& ctx) {
    if (ctx.argument.isEmpty()) return {};
    const QString line = sayLine(ctx);
    if (!line.trimmed().isEmpty()) m_bot.queuePort().queueAdd(line, 1);
    return kSilent;
}

QString ChatCommands::kill(CommandContext& ctx) {
    const QString target = word(ctx.argument, 0);
    if (target.isEmpty()) return {};
    if (!target.contains(QLatin1Char('*'))) {
        m_bot.queuePort().queueAdd("/me blasts " + ctx.argument + "'s head off.", 1);
        return kSilent;
    }
    for (const QString& member : m_bot.channelList().WildCardChannel(target, true))
        if (!member.isEmpty()) // the list leaves the places of non-matching members empty
            m_bot.queuePort().queueAdd("/me blasts " + member + "'s head off.", 1);
    return kSilent;
}
