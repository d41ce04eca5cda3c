#pragma once

#include "commands/commandregistry.h"

#include <QString>

#include <algorithm>
#include <memory>

// Reading a command's argument, shared by the command groups.
namespace commandtext {

// A handler's reply that means "handled, nothing to say".
inline const QString kSilent = QStringLiteral(" ");

// A handler's empty reply: the command was not handled.
inline const QString kUnhandled;

// Word `index` (from 0) of the argument, split at single blanks; "" past the end.
inline QString word(const QString& argument, int index) {
    return argument.section(QLatin1Char(' '), index, index);
}

// The argument after its first `count` words, trimmed ("" when there is no more).
inline QString after(const QString& argument, int count) {
    return argument.section(QLatin1Char(' '), count).trimmed();
}

// Words `first` to `last` (from 0) joined by blanks, trimmed.
inline QString words(const QString& argument, int first, int last) {
    return argument.section(QLatin1Char(' '), first, last).trimmed();
}

// Text that would break a chat line or a file line: a line break in a reply splits it
// into lines of their own, and one beginning with "/" would go to the server as a
// command.
inline bool hasControlCharacter(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

// Why `name` cannot be an account name in the user table, or "" when it can: no
// wildcard (the finding commands read those as patterns) and nothing users.txt cannot
// hold.
inline QString badUserName(const QString& name) {
    if (hasControlCharacter(name) || name.contains(QLatin1Char('"')))
        return QStringLiteral("A user name cannot hold control characters or double quotes.");
    if (name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?')) ||
        name.contains(QLatin1Char('%')))
        return QStringLiteral("A user name cannot hold the wildcards * ? or %.");
    return {};
}

inline const QString kControlCharacterReply =
    QStringLiteral("Commands cannot hold control characters.");

// A handler of a command group's object: a method that never sees an argument with
// control characters (it gets the clear reply instead), so that no reply or server
// command it builds can carry them.
template <class Group>
CommandRegistry::Handler bind(std::shared_ptr<Group> self,
                              QString (Group::*method)(CommandContext&)) {
    return [self, method](CommandContext& ctx) {
        if (hasControlCharacter(ctx.argument)) return kControlCharacterReply;
        return (*self.*method)(ctx);
    };
}

} // namespace commandtext
