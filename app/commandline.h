#pragma once

#include <QCommandLineParser>
#include <QStringList>

class QCoreApplication;

// How the bot meets its owner.
enum class FrontEndKind {
    Desktop, // the main window
    Console, // the terminal: chat lines printed, typed lines read
    Service, // unattended: chat lines printed, no input read, stopped by a signal
};

// The bot's command line. It is read twice: once before the application object exists,
// because the front end decides which kind of application object to make, and once by
// process(), which answers --help, --version and unknown options.
class CommandLine {
public:
    CommandLine();

    // Reads the arguments (the program's name first) without an application object.
    // Unknown options are left for process() to report.
    void parse(const QStringList& arguments);
    // Reads the application's arguments again; prints help, the version or an error and
    // ends the process where the arguments ask for that.
    void process(const QCoreApplication& app);

    // The window only when one was not declined and a display is there to show it on;
    // a request for help or the version needs no window either.
    FrontEndKind frontEnd(bool displayAvailable, bool desktopBuilt) const;
    // Options that cannot be used together; empty when there are none.
    QString conflict() const;
    QString dir() const { return m_parser.value(m_dir); }

private:
    QCommandLineParser m_parser;
    QCommandLineOption m_help;
    QCommandLineOption m_version;
    QCommandLineOption m_console;
    QCommandLineOption m_service;
    QCommandLineOption m_dir;
};
