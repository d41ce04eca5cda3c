#pragma once

#include "commands/commandcontext.h"

#include <QString>

class Bot;

// The greeting said to joining users and the idle message said every idle interval:
// their switches, the interval and the texts.
class GreetIdleCommands {
public:
    static void registerWith(Bot& bot);
    explicit GreetIdleCommands(Bot& bot) : m_bot(bot) {}

    // The longest idle interval the setting can hold, in minutes (IdleTime is a 32-bit
    // count of milliseconds).
    static constexpr double kMaxIdleMinutes = 35791;

private:
    QString greet(CommandContext& ctx);
    QString idle(CommandContext& ctx);
    QString idleTime(CommandContext& ctx);
    QString setIdle(CommandContext& ctx);
    QString setGreet(CommandContext& ctx);

    QString toggle(CommandContext& ctx, const char* label, bool& option, const char* key);
    // What of `text` settings.ini keeps; `note` gains a word when it had to be cut.
    static QString storable(const QString& text, QString* note);

    Bot& m_bot;
};
