#pragma once

#include "commands/commandcontext.h"

#include <QString>

class AntiFlood;
class Bot;

// The commands with which the owner and operators switch and tune the channel's
// protections: channel sweeps, password protection, lockdown, flood mode, level limits,
// client bans, the automatic-ban switches, quiet time, remove-on-yell and the status.
class ProtectionCommands {
public:
    static void registerWith(Bot& bot, AntiFlood& protections);

    ProtectionCommands(Bot& bot, AntiFlood& protections) : m_bot(bot), m_af(protections) {}

private:
    QString sweep(CommandContext& ctx, int mode);
    QString passprotect(CommandContext& ctx);
    QString chanpass(CommandContext& ctx);
    QString getpass(CommandContext& ctx);
    QString passdelay(CommandContext& ctx);
    QString open(CommandContext& ctx);
    QString auth(CommandContext& ctx);
    QString resetauth(CommandContext& ctx);
    QString lockdown(CommandContext& ctx);
    QString floodmode(CommandContext& ctx);
    QString efp(CommandContext& ctx);
    QString levelkick(CommandContext& ctx);
    QString levelban(CommandContext& ctx);
    QString levelmessage(CommandContext& ctx);
    QString status(CommandContext& ctx);
    QString reloadSettings(CommandContext& ctx);
    QString loadmode(CommandContext& ctx);
    QString clientban(CommandContext& ctx);
    QString clientbanProduct(CommandContext& ctx, bool on);
    QString peonban(CommandContext& ctx);
    QString removeonyell(CommandContext& ctx);
    QString quiettime(CommandContext& ctx);
    QString repeatban(CommandContext& ctx);
    QString clansafe(CommandContext& ctx);

    // A boolean switch of the shared on/off rule, written to settings.ini.
    QString toggle(CommandContext& ctx, const char* label, bool& option, const char* key);
    // The set-variable rule: "1"/"on"/"enable"/"true" and their opposites; with a value
    // word the switch is written (section Ops). Answers "is Enabled." or "is Disabled.".
    QString setVariable(bool& option, const char* key, const QString& value);
    void writeSetting(const char* section, const char* key, const QString& value);

    Bot& m_bot;
    AntiFlood& m_af;
};
