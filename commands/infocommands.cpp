#include "commands/infocommands.h"

#include "access/userdatabase.h"
#include "channel/events.h"
#include "commands/commanddispatcher.h"
#include "commands/commandtext.h"
#include "core/bot.h"
#include "net/tcpconnection.h"

#include <QLocale>
#include <QSet>

#include <map>
#include <memory>

using namespace commandtext;

void InfoCommands::registerWith(Bot& bot) {
    auto self = std::make_shared<InfoCommands>(bot);
    CommandRegistry& registry = bot.commands().registry();
    using Set = CommandRegistry::Set;
    using Method = QString (InfoCommands::*)(CommandContext&);
    const auto add = [&](Set set, const QStringList& words, Method method) {
        registry.add(set, words, bind(self, method));
    };
    add(Set::General, {"server"}, &InfoCommands::server);
    add(Set::General, {"uptime"}, &InfoCommands::uptime);
    add(Set::General, {"where", "channel"}, &InfoCommands::where);
    add(Set::General, {"queuecount", "qc"}, &InfoCommands::queueCount);
    add(Set::Limited, {"time", "date"}, &InfoCommands::time);
    add(Set::Limited, {"pingme"}, &InfoCommands::pingMe);
    add(Set::Limited, {"ping"}, &InfoCommands::ping);
    add(Set::Limited, {"lastwhisper", "lw"}, &InfoCommands::lastWhisper);
    add(Set::Limited, {"help"}, &InfoCommands::helpCommand);
}

QString InfoCommands::uptimeText(std::int64_t ms) {
    const std::int64_t seconds = std::max<std::int64_t>(ms, 0) / 1000;
    return QString::number(seconds / 86400) + " days, " + QString::number(seconds / 3600 % 24) +
           " hours, " + QString::number(seconds / 60 % 60) + " minutes, " +
           QString::number(seconds % 60) + " seconds.";
}

QString InfoCommands::server(CommandContext&) {
    return "I am currently connected to " + m_bot.profile().server + ".";
}

QString InfoCommands::uptime(CommandContext&) {
    const std::uint32_t now = m_bot.clock().tickCount();
    TCPConnection& net = m_bot.connection();
    // The tick count wraps: the span is the difference, never a comparison.
    const std::int64_t connected = net.online() ? std::uint32_t(now - net.connectStartTime()) : 0;
    return "Connection uptime: " + uptimeText(connected) + " System uptime: " + uptimeText(now);
}

QString InfoCommands::where(CommandContext&) {
    return m_bot.botName() + " in " + m_bot.channel().channelName;
}

QString InfoCommands::queueCount(CommandContext&) {
    return "Queue Count:" + QString::number(m_bot.queue().QueueCount());
}

QString InfoCommands::time(CommandContext&) {
    const QDateTime now = m_bot.clock().now();
    const QLocale locale = QLocale::system();
    return "Current time: " + locale.toString(now.time(), QLocale::ShortFormat) + " - " +
           locale.toString(now.date(), QLocale::ShortFormat);
}

QString InfoCommands::pingReply(const QString& name) const {
    // A name not in the channel reads as a member with a ping of 0.
    const std::int32_t ping = m_bot.channelList().FindMember(name).Ping;
    return name + " had a ping of " + QString::number(ping) + " at logon.";
}

QString InfoCommands::pingMe(CommandContext& ctx) {
    return pingReply(ctx.speaker);
}

QString InfoCommands::ping(CommandContext& ctx) {
    const QString name = word(ctx.argument, 0);
    return name.isEmpty() ? QString() : pingReply(name);
}

QString InfoCommands::lastWhisper(CommandContext&) {
    const QString& name = m_bot.lastWhisperer();
    const QString& message = m_bot.events().lastWhisperedCommand();
    if (name.isEmpty()) return QStringLiteral("No one has whispered this bot.");
    if (message.isEmpty()) return name + " was the last person to whisper this bot.";
    return "[ " + name + " ] was the last person to whisper this bot. Message: [ " + message + " ]";
}

QString InfoCommands::helpCommand(CommandContext& ctx) {
    return help(ctx);
}

QString InfoCommands::help(const CommandContext& ctx) {
    using Set = CommandRegistry::Set;
    CommandDispatcher& dispatcher = m_bot.commands();
    const CommandRegistry& registry = dispatcher.registry();
    const UserDatabase& users = m_bot.users();
    // The same access and flags the dispatcher checks the speaker's words with.
    const int access = ctx.console ? UserDatabase::kBotAccess : users.GetAccess(ctx.speaker);
    const QString flags = users.GetFlags(ctx.speaker);
    const int mode = m_bot.settings().CommandMode;
    const bool owner = ctx.level > CommandDispatcher::kOwnerLevel;

    std::vector<Set> sets = {Set::Moderation, Set::General};
    if (mode == 1 || mode == 2 || owner) sets.push_back(Set::Limited);
    if (mode == 2 || owner) sets.push_back(Set::Full);

    // Each command once, under the first of its words the speaker may use.
    const IniDocument table = dispatcher.accessTable().read();
    std::map<int, QStringList> byLevel;
    QSet<QString> shown;
    for (Set set : sets) {
        for (const QStringList& words : registry.commands(set)) {
            for (const QString& word : words) {
                if (!AccessTable::check(table, access, flags, word)) continue;
                bool seen = false;
                for (const QString& alias : words)
                    seen = seen || shown.contains(alias);
                if (!seen) {
                    byLevel[AccessTable::builtInAccess(word)].append(word);
                    for (const QString& alias : words)
                        shown.insert(alias);
                }
                break;
            }
        }
    }
    if (byLevel.empty()) return QStringLiteral("You have no commands here.");

    QStringList lines;
    QString line = "Your commands (trigger " + dispatcher.trigger() + "):";
    const auto put = [&](const QString& piece) {
        if (line.size() + 1 + piece.size() > kHelpLineLength) {
            lines.append(line);
            line = piece;
        } else {
            line += ' ' + piece;
        }
    };
    for (auto& [level, words] : byLevel) {
        words.sort();
        put("[" + QString::number(level) + "]");
        for (qsizetype i = 0; i < words.size(); ++i)
            put(words[i] + (i + 1 < words.size() ? QStringLiteral(",") : QString()));
    }
    lines.append(line);
    return lines.join(QStringLiteral("\r\n"));
}
