#pragma once

#include "commands/commandcontext.h"

#include <QString>

class Bot;

// The mail commands: leave a message for a user (or all users, or those above an access
// level), read one's inbox, clear the messages read.
class MailCommands {
public:
    static void registerWith(Bot& bot);
    explicit MailCommands(Bot& bot) : m_bot(bot) {}

private:
    QString mail(CommandContext& ctx);
    QString mailall(CommandContext& ctx);
    QString accessmail(CommandContext& ctx);
    QString inbox(CommandContext& ctx);
    QString clear(CommandContext& ctx);

    Bot& m_bot;
};
