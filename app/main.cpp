#include "app/terminalfrontend.h"
#include "core/bot.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarrow"));
    QCoreApplication::setApplicationVersion(Lifecycle::versionText());

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tarrow, a channel-operator bot for Battle.net chat."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption consoleOption(QStringLiteral("console"),
                                           QStringLiteral("Run in the terminal, without a window."));
    const QCommandLineOption dirOption(
        QStringLiteral("dir"),
        QStringLiteral("Keep the bot's files in <folder> (default: $TARROW_HOME, the program's "
                       "folder when a settings.ini stands there, else ~/.local/share/tarrow)."),
        QStringLiteral("folder"));
    parser.addOption(consoleOption);
    parser.addOption(dirOption);
    parser.process(app);

    const QString root = ProgramFolder::resolve(
        parser.value(dirOption), qEnvironmentVariable("TARROW_HOME"),
        QCoreApplication::applicationDirPath(), qEnvironmentVariable("XDG_DATA_HOME"),
        QDir::homePath());
    if (!QDir().mkpath(root))
        std::fprintf(stderr, "tarrow: cannot create the folder %s; nothing will be saved.\n",
                     qPrintable(root));

    SystemClock clock;
    QtTimerFactory timers;
    TerminalFrontEnd* terminal = nullptr;
    BotPorts ports{&clock, &timers, [&terminal](int exitCode) {
                       if (terminal)
                           terminal->restoreTerminal();
                       std::fflush(nullptr);
                       std::_Exit(exitCode);
                   }};
    Bot bot{ProgramFolder(root), ports};

    // The desktop window is not part of this build yet: the terminal runs the bot.
    TerminalFrontEnd frontEnd(bot, STDIN_FILENO, STDOUT_FILENO);
    terminal = &frontEnd;
    frontEnd.start();
    bot.lifecycle().startUp();
    bot.lifecycle().runLoadSequence();
    return app.exec();
}
