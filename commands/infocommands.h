#pragma once

#include "commands/commandcontext.h"

#include <QString>

#include <cstdint>

class Bot;

// The information replies: the server and channel the bot is in, its uptime, the queue,
// the time, pings, the last whisper, and the help that lists a speaker's commands.
class InfoCommands {
public:
    static void registerWith(Bot& bot);
    explicit InfoCommands(Bot& bot) : m_bot(bot) {}

    // Help lines are cut to this length, so that the server takes each one whole.
    static constexpr int kHelpLineLength = 200;

    // D " days, " H " hours, " M " minutes, " S " seconds." for a span in milliseconds.
    static QString uptimeText(std::int64_t ms);

    // The commands the speaker may use, grouped by the access each needs: the words the
    // access check allows, of the handler sets that run for the speaker.
    QString help(const CommandContext& ctx);

private:
    QString server(CommandContext& ctx);
    QString uptime(CommandContext& ctx);
    QString where(CommandContext& ctx);
    QString queueCount(CommandContext& ctx);
    QString time(CommandContext& ctx);
    QString pingMe(CommandContext& ctx);
    QString ping(CommandContext& ctx);
    QString lastWhisper(CommandContext& ctx);
    QString helpCommand(CommandContext& ctx);

    QString pingReply(const QString& name) const;

    Bot& m_bot;
};
