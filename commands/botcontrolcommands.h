#pragma once

#include "commands/commandcontext.h"

#include <QString>

#include <cstdint>

class Bot;

// Control of the bot itself: quitting, the connection, the channel it sits in, the
// trigger and account of the profile, the command mode, whispers, the queue, the chat
// view, the scripts and the main window.
class BotControlCommands {
public:
    static void registerWith(Bot& bot);
    explicit BotControlCommands(Bot& bot) : m_bot(bot) {}

    static constexpr std::uint8_t SID_LEAVECHAT = 0x10;
    static constexpr std::uint8_t SID_JOINCHANNEL = 0x0C;
    // Join flags of SID_JOINCHANNEL: a channel chosen by name, created when missing.
    static constexpr std::uint32_t kForcedJoin = 2;

    // The reply to a trigger set by settrig.
    static QString triggerSetText(const QString& trigger);

private:
    QString quit(CommandContext& ctx);
    QString connect(CommandContext& ctx);
    QString disconnect(CommandContext& ctx);
    QString rejoin(CommandContext& ctx);
    QString home(CommandContext& ctx);
    QString setHome(CommandContext& ctx);
    QString setTrigger(CommandContext& ctx);
    QString setName(CommandContext& ctx);
    QString setPassword(CommandContext& ctx);
    QString setKey(CommandContext& ctx);
    QString setExpansionKey(CommandContext& ctx);
    QString opsMode(CommandContext& ctx);
    QString whisperCommands(CommandContext& ctx);
    QString unignoreGuests(CommandContext& ctx);
    QString forwardWhisper(CommandContext& ctx);
    QString clearQueue(CommandContext& ctx);
    QString silentlyClearQueue(CommandContext& ctx);
    QString clearScreen(CommandContext& ctx);
    QString scripting(CommandContext& ctx);
    QString reloadScripts(CommandContext& ctx);
    QString gameList(CommandContext& ctx);

    void writeSetting(const char* section, const char* key, bool value);
    // Joins a channel by name; false (and nothing sent) while offline.
    bool joinChannel(const QString& channel);
    // Saves the active profile; the reply gains why the change lasts only this run when
    // it could not be saved.
    QString savedProfile(const QString& reply);

    Bot& m_bot;
};
