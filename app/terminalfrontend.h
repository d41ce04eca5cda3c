#pragma once

#include "app/consolemenu.h"
#include "app/lineeditor.h"
#include "app/terminalrenderer.h"
#include "core/sendbox.h"

#include <QObject>
#include <QSocketNotifier>

#include <memory>
#include <termios.h>

class Bot;

// Runs the bot in a terminal: prints the chat view's lines, reads typed lines, and runs
// the close sequence on SIGINT and SIGTERM (and SIGHUP, unless it was ignored when the
// process started, as nohup does). The end of a terminal's input (Ctrl+D, a hang-up)
// closes the bot too; the end of any other input (a file, a pipe, /dev/null) does not:
// the bot says so once and keeps running, so that it can run unattended. The window's
// menu operations are there as keys and "//" lines (ConsoleMenu).
class TerminalFrontEnd : public QObject {
    Q_OBJECT
public:
    // The input descriptor for a front end that reads nothing (the service mode).
    static constexpr int kNoInput = -1;

    TerminalFrontEnd(Bot& bot, int inputFd, int outputFd);
    ~TerminalFrontEnd() override;

    // Puts an interactive terminal into raw mode and starts reading.
    void start();
    // Gives the terminal back its own mode; safe to call more than once.
    void restoreTerminal();
    // Rings the terminal's bell; false when the output is no terminal (a log, a journal).
    bool bell();

private:
    void onInputReady();
    void onInputEnded();
    void onSignal();
    void handleEvents(const std::vector<LineEditor::Event>& events);
    void printLine();
    void enterLine(const QString& line);
    void write(const QByteArray& bytes);

    Bot& m_bot;
    int m_in;
    int m_out;
    bool m_inputIsTerminal;
    bool m_interactive; // stdin and stdout are a terminal: line editor and prompt
    TerminalRenderer m_renderer;
    LineEditor m_editor;
    SendBox m_sendBox; // typed lines follow the desktop send box's rules
    ConsoleMenu m_menu;
    QByteArray m_plainInput; // not interactive: bytes of a line not yet ended
    std::unique_ptr<QSocketNotifier> m_inputNotifier;
    std::unique_ptr<QSocketNotifier> m_signalNotifier;
    termios m_savedMode{};
    bool m_rawMode = false;
};
