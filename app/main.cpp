#include "app/commandline.h"
#include "app/terminalfrontend.h"
#include "core/bot.h"
#include "core/localtimezone.h"
#include "core/networkhttpfetch.h"
#include "core/news.h"
#include "scripting/scriptinfo.h"
#include "scripting/scriptsetup.h"

#ifdef TARROW_HAVE_GUI
#include "ui/desktopshell.h"
#include "ui/mainwindow.h"
#include "ui/x11keystate.h"

#include <QApplication>
#endif

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

#ifdef TARROW_HAVE_GUI
constexpr bool kDesktopBuilt = true;
#else
constexpr bool kDesktopBuilt = false;
#endif

QStringList argumentList(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

bool displayAvailable() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char** argv) {
    pinLocalTimeZone();
    CommandLine commandLine;
    commandLine.parse(argumentList(argc, argv));
    const FrontEndKind frontEnd = commandLine.frontEnd(displayAvailable(), kDesktopBuilt);
    std::unique_ptr<QCoreApplication> app;
#ifdef TARROW_HAVE_GUI
    if (frontEnd == FrontEndKind::Desktop) {
        app = std::make_unique<QApplication>(argc, argv);
        // Ties the window to the installed tarrow.desktop (its name and icon on Wayland).
        QGuiApplication::setDesktopFileName(QStringLiteral("tarrow"));
    }
#endif
    if (!app) app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarrow"));
    QCoreApplication::setApplicationVersion(Lifecycle::versionText());
    commandLine.process(*app);
    if (const QString conflict = commandLine.conflict(); !conflict.isEmpty()) {
        std::fprintf(stderr, "tarrow: %s\n", qPrintable(conflict));
        return 1;
    }

    const QString root =
        ProgramFolder::resolve(commandLine.dir(), qEnvironmentVariable("TARROW_HOME"),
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
    if (frontEnd == FrontEndKind::Desktop) {
        DesktopShell shell;
        const std::unique_ptr<X11KeyState> keys = X11KeyState::open();
        MainWindow window(
            bot, UiPorts{&shell, &news, keys.get(), QCoreApplication::applicationFilePath(), {}});
        ScriptSetup::scripts(bot).setBeeper([] {
            QApplication::beep();
            return true;
        });
        window.start();
        return app->exec();
    }
#endif

    TerminalFrontEnd console(
        bot, frontEnd == FrontEndKind::Service ? TerminalFrontEnd::kNoInput : STDIN_FILENO,
        STDOUT_FILENO);
    terminal = &console;
    // The scripts outlive the console (the bot goes last): the bell goes with the console.
    ScriptSetup::scripts(bot).setBeeper([console = QPointer<TerminalFrontEnd>(&console)] {
        return console && console->bell();
    });
    console.start();
    bot.lifecycle().startUp();
    bot.lifecycle().runLoadSequence();
    return app->exec();
}
