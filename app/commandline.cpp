#include "app/commandline.h"

#include "app/consolemenu.h"

#include <QCoreApplication>

CommandLine::CommandLine()
    : m_help(m_parser.addHelpOption()), m_version(m_parser.addVersionOption()),
      m_console(QStringLiteral("console"),
                QStringLiteral("Run in the terminal, without a window: print the chat and read "
                               "typed lines. When the input is not a terminal and ends, the bot "
                               "keeps running until it gets SIGTERM or SIGINT.")),
      m_service(QStringLiteral("service"),
                QStringLiteral("Run unattended (systemd, nohup, a container): print the chat, "
                               "read no input, run until SIGTERM or SIGINT.")),
      m_dir(QStringLiteral("dir"),
            QStringLiteral("Keep the bot's files in <folder> (default: $TARROW_HOME, the "
                           "program's folder when a settings.ini stands there, else "
                           "$XDG_DATA_HOME/tarrow, which is ~/.local/share/tarrow unless "
                           "XDG_DATA_HOME is set)."),
            QStringLiteral("folder")) {
    m_parser.setApplicationDescription(
        QStringLiteral("Tarrow, a channel-operator bot for Battle.net chat.\n\n"
                       "In the terminal (--console) the window's menu operations are keys and "
                       "lines that begin with \"//\":\n") +
        ConsoleMenu::helpText());
    m_parser.addOption(m_console);
    m_parser.addOption(m_service);
    m_parser.addOption(m_dir);
}

void CommandLine::parse(const QStringList& arguments) {
    // The result is ignored on purpose: the options that were recognised are set even when
    // others were not (Qt's own, such as -platform, before QApplication has taken them out).
    (void)m_parser.parse(arguments);
}

void CommandLine::process(const QCoreApplication& app) { m_parser.process(app); }

FrontEndKind CommandLine::frontEnd(bool displayAvailable, bool desktopBuilt) const {
    if (m_parser.isSet(m_service))
        return FrontEndKind::Service;
    if (m_parser.isSet(m_console) || m_parser.isSet(m_help) ||
        m_parser.isSet(QStringLiteral("help-all")) || m_parser.isSet(m_version))
        return FrontEndKind::Console;
    return displayAvailable && desktopBuilt ? FrontEndKind::Desktop : FrontEndKind::Console;
}

QString CommandLine::conflict() const {
    if (m_parser.isSet(m_console) && m_parser.isSet(m_service))
        return QStringLiteral("--console and --service cannot be used together: --console reads "
                              "typed lines, --service reads no input.");
    return {};
}
