#include "app/terminalfrontend.h"
#include "core/bot.h"
#include "core/networkhttpfetch.h"
#include "core/news.h"

#ifdef TARROW_HAVE_GUI
#include "ui/desktopshell.h"
#include "ui/mainwindow.h"
#include "ui/x11keystate.h"

#include <QApplication>
#endif

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

// The window needs a display and must not have been declined with --console.
bool wantsDesktop(int argc, char** argv) {
#ifdef TARROW_HAVE_GUI
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--console") == 0 || std::strcmp(argv[i], "-console") == 0)
            return false;
    }
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    (void)argc;
    (void)argv;
    return false;
#endif
}

} // namespace

int main(int argc, char** argv) {
    [[maybe_unused]] const bool desktop = wantsDesktop(argc, argv);
    std::unique_ptr<QCoreApplication> app;
#ifdef TARROW_HAVE_GUI
    if (desktop) app = std::make_unique<QApplication>(argc, argv);
#endif
    if (!app) app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarrow"));
    QCoreApplication::setApplicationVersion(Lifecycle::versionText());

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Tarrow, a channel-operator bot for Battle.net chat."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption consoleOption(
        QStringLiteral("console"), QStringLiteral("Run in the terminal, without a window."));
    const QCommandLineOption dirOption(
        QStringLiteral("dir"),
        QStringLiteral("Keep the bot's files in <folder> (default: $TARROW_HOME, the program's "
                       "folder when a settings.ini stands there, else ~/.local/share/tarrow)."),
        QStringLiteral("folder"));
    parser.addOption(consoleOption);
    parser.addOption(dirOption);
    parser.process(*app);

    const QString root =
        ProgramFolder::resolve(parser.value(dirOption), qEnvironmentVariable("TARROW_HOME"),
                               QCoreApplication::applicationDirPath(),
                               qEnvironmentVariable("XDG_DATA_HOME"), QDir::homePath());
    if (!QDir().mkpath(root))
        std::fprintf(stderr, "tarrow: cannot create the folder %s; nothing will be saved.\n",
                     qPrintable(root));

    SystemClock clock;
    QtTimerFactory timers;
    TerminalFrontEnd* terminal = nullptr;
    BotPorts ports{&clock, &timers, [&terminal](int exitCode) {
                       if (terminal) terminal->restoreTerminal();
                       std::fflush(nullptr);
                       std::_Exit(exitCode);
                   }};
    Bot bot{ProgramFolder(root), ports};
    NetworkHttpFetch http;
    News news(bot, http);
    bot.lifecycle().setGetNews([&news] { news.getNewsFromInet(); });

#ifdef TARROW_HAVE_GUI
    if (desktop) {
        DesktopShell shell;
        const std::unique_ptr<X11KeyState> keys = X11KeyState::open();
        MainWindow window(
            bot, UiPorts{&shell, &news, keys.get(), QCoreApplication::applicationFilePath(), {}});
        window.start();
        return app->exec();
    }
#endif

    TerminalFrontEnd frontEnd(bot, STDIN_FILENO, STDOUT_FILENO);
    terminal = &frontEnd;
    frontEnd.start();
    bot.lifecycle().startUp();
    bot.lifecycle().runLoadSequence();
    return app->exec();
}
