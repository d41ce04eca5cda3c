#pragma once

#include "commands/accesstable.h"
#include "commands/commandregistry.h"
#include "core/colors.h"

#include <QString>

class Bot;

// The one entry for commands from the console, chat, whispers, menus and scripts:
// recognises the trigger, checks the speaker's right to the command word, runs the
// handler sets in order and routes the reply. It keeps no state between lines: what one
// dispatch decides (private or public reply) ends with it, also when dispatches nest.
class CommandDispatcher {
public:
    static constexpr const char* kLogFileName = "CommandLog.txt";
    static constexpr Rgb kConsoleReplyColor = 0x80FF80;
    static constexpr int kConsoleLevel = 1000;
    // Above this level the limited and full sets run whatever the command mode.
    static constexpr int kOwnerLevel = 199;

    explicit CommandDispatcher(Bot& bot);

    void DispatchCommand(const QString& line, const QString& speaker, bool console, bool whispered,
                         bool privateReply, bool silent);
    bool CheckCommandAccess(const QString& speaker, const QString& word) const {
        return m_access.CheckCommandAccess(speaker, word);
    }

    // The shared on/off rule of the option commands: "on"/"1" and "off"/"0" (exactly)
    // set the option; anything else reports it. The reply suffix follows the label.
    static QString ToggleOption(bool& option, const QString& value);
    static QString HelpText();
    // The reply to "?trigger": the trigger and, for one character, its ALT code.
    static QString triggerText(const QString& trigger);

    CommandRegistry& registry() { return m_registry; }
    const AccessTable& accessTable() const { return m_access; }

    // The trigger in use: the profile's, "." when it is empty.
    QString trigger() const;

private:
    void logCommand(const QString& speaker, const QString& line, int prefixLength);
    QString runHandlerSets(CommandContext& ctx);
    void output(const CommandContext& ctx, const QString& reply);

    Bot& m_bot;
    CommandRegistry m_registry;
    AccessTable m_access;
};
