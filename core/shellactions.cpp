#include "core/shellactions.h"

#include "core/bot.h"
#include "core/shell.h"

#include <QFileInfo>

ShellActions::ShellActions(Bot& bot, Shell& shell, QString program)
    : m_bot(bot), m_shell(shell), m_program(std::move(program)) {}

void ShellActions::editFile(const QString& name) {
    m_shell.openUrl(QUrl::fromLocalFile(m_bot.folder().filePath(name)));
}

void ShellActions::openBotFolder() {
    m_shell.openUrl(QUrl::fromLocalFile(m_bot.folder().root()));
}

void ShellActions::openPage(const QUrl& url) {
    m_shell.openUrl(url);
}

void ShellActions::loadInstance() {
    const QFileInfo program(m_program);
    if (!program.isFile() || !program.isExecutable()) return;
    m_shell.startDetached(program.absoluteFilePath(),
                          {QStringLiteral("--dir"), m_bot.folder().root()});
}
