#include "commands/commandregistry.h"

void CommandRegistry::add(Set set, const QStringList& words, Handler handler) {
    SetHandlers& handlers = m_sets[size_t(set)];
    QStringList lowered;
    for (const QString& word : words) {
        handlers.byWord[word.toLower()].push_back(handler);
        lowered.append(word.toLower());
    }
    handlers.commands.push_back(lowered);
}

void CommandRegistry::addFallback(Set set, Handler handler) {
    m_sets[size_t(set)].fallbacks.push_back(std::move(handler));
}

QString CommandRegistry::run(Set set, CommandContext& ctx) const {
    const SetHandlers& handlers = m_sets[size_t(set)];
    const auto it = handlers.byWord.constFind(ctx.word);
    if (it != handlers.byWord.cend()) {
        for (const Handler& handler : *it) {
            QString reply = handler(ctx);
            if (!reply.isEmpty())
                return reply;
        }
    }
    for (const Handler& handler : handlers.fallbacks) {
        QString reply = handler(ctx);
        if (!reply.isEmpty())
            return reply;
    }
    return {};
}

QString CommandRegistry::runScriptHook(CommandContext& ctx) const {
    return m_scriptHook ? m_scriptHook(ctx) : QString();
}

bool CommandRegistry::handles(Set set, const QString& word) const {
    return m_sets[size_t(set)].byWord.contains(word.toLower());
}
