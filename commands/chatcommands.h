#pragma once

#include "commands/commandcontext.h"

#include <QString>

class Bot;

// The full set's lines said in the channel for a speaker: say and kill.
class ChatCommands {
public:
    static void registerWith(Bot& bot);
    explicit ChatCommands(Bot& bot) : m_bot(bot) {}

    // Below this access a said line names its speaker.
    static constexpr int kNamedBelow = 80;
    // From this access a said line may be a server command.
    static constexpr int kCommandsFrom = 100;

    // The line say queues for a speaker of that access.
    QString sayLine(const CommandContext& ctx) const;

private:
    QString say(CommandContext& ctx);
    QString kill(CommandContext& ctx);

    Bot& m_bot;
};
