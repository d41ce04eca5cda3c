#pragma once

#include "commands/commandcontext.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

// The handler sets of the dispatcher, filled by the command groups as they are built.
// A handler answers with a reply: empty passes the command on to the next set, a single
// blank means handled with nothing to say, anything else is said (CR LF separates lines).
class CommandRegistry {
public:
    // In the order the dispatcher tries them; the script hook runs between Moderation
    // and General.
    enum class Set { Moderation, General, Limited, Full };
    using Handler = std::function<QString(CommandContext&)>;

    // Handles the given words (aliases) in a set. A word registered twice in one set
    // keeps the first handler, then the second is tried when the first passes.
    void add(Set set, const QStringList& words, Handler handler);
    // A handler asked for every word of the set after the word handlers passed (option
    // commands whose word is the option's name, for instance).
    void addFallback(Set set, Handler handler);
    // What the loaded scripts answer; it sees the console and whispered flags too.
    void setScriptHook(Handler hook) { m_scriptHook = std::move(hook); }

    // Runs one set; the first non-empty reply, or empty.
    QString run(Set set, CommandContext& ctx) const;
    QString runScriptHook(CommandContext& ctx) const;

    bool handles(Set set, const QString& word) const;
    // The word lists of a set as they were added, each a command with its aliases.
    const std::vector<QStringList>& commands(Set set) const { return m_sets[size_t(set)].commands; }

private:
    struct SetHandlers {
        QHash<QString, std::vector<Handler>> byWord;
        std::vector<Handler> fallbacks;
        std::vector<QStringList> commands;
    };
    std::array<SetHandlers, 4> m_sets;
    Handler m_scriptHook;
};
