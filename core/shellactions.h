#pragma once

#include <QString>
#include <QUrl>

class Bot;
class Shell;

// The menu entries that hand files, folders and pages to the desktop shell, and
// "Load Instance". Failures are the shell's business: nothing is reported.
class ShellActions {
public:
    // `program` is this executable, started again by loadInstance().
    ShellActions(Bot& bot, Shell& shell, QString program);

    // Opens a file of the program folder (found without regard to letter case).
    void editFile(const QString& name);
    void openBotFolder();
    void openPage(const QUrl& url);
    // Starts another copy of the bot on the same program folder.
    void loadInstance();

private:
    Bot& m_bot;
    Shell& m_shell;
    QString m_program;
};
