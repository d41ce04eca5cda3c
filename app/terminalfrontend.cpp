#include "app/terminalfrontend.h"

#include "core/bot.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Signal handlers may only write to a descriptor; the event loop reads the other end.
int g_signalPipe[2] = {-1, -1};

void onPosixSignal(int signal) {
    const char byte = char(signal);
    [[maybe_unused]] ssize_t n = ::write(g_signalPipe[0], &byte, 1);
}

} // namespace

TerminalFrontEnd::TerminalFrontEnd(Bot& bot, int inputFd, int outputFd)
    : m_bot(bot), m_in(inputFd), m_out(outputFd),
      m_inputIsTerminal(inputFd != kNoInput && isatty(inputFd)),
      m_interactive(m_inputIsTerminal && isatty(outputFd)), m_renderer(isatty(outputFd)),
      m_sendBox(bot), m_menu(bot) {
    connect(&m_bot.chatView(), &ChatViewModel::runAppended, this,
            [this](const ChatRun& run) { m_renderer.addRun(run); });
    connect(&m_bot.chatView(), &ChatViewModel::lineFinished, this, &TerminalFrontEnd::printLine);
}

TerminalFrontEnd::~TerminalFrontEnd() { restoreTerminal(); }

void TerminalFrontEnd::start() {
    if (g_signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
        struct sigaction action {};
        action.sa_handler = onPosixSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
        // nohup starts its command with SIGHUP ignored so that it outlives the terminal.
        struct sigaction hangUp {};
        if (sigaction(SIGHUP, nullptr, &hangUp) == 0 && hangUp.sa_handler != SIG_IGN)
            sigaction(SIGHUP, &action, nullptr);
        // Output that goes away (a closed pipe, a restarted log reader) must not end the
        // process before the close sequence has saved: write() reports EPIPE instead.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, nullptr);
        m_signalNotifier = std::make_unique<QSocketNotifier>(g_signalPipe[1], QSocketNotifier::Read);
        connect(m_signalNotifier.get(), &QSocketNotifier::activated, this, &TerminalFrontEnd::onSignal);
    }

    if (m_interactive && tcgetattr(m_in, &m_savedMode) == 0) {
        termios raw = m_savedMode;
        raw.c_lflag &= ~tcflag_t(ICANON | ECHO | ISIG | IEXTEN);
        raw.c_iflag &= ~tcflag_t(IXON | ICRNL);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        m_rawMode = tcsetattr(m_in, TCSAFLUSH, &raw) == 0;
        write(m_editor.render());
    }
    if (m_in == kNoInput)
        return;
    m_inputNotifier = std::make_unique<QSocketNotifier>(m_in, QSocketNotifier::Read);
    connect(m_inputNotifier.get(), &QSocketNotifier::activated, this, &TerminalFrontEnd::onInputReady);
}

void TerminalFrontEnd::restoreTerminal() {
    if (m_rawMode) {
        write(LineEditor::erase());
        tcsetattr(m_in, TCSAFLUSH, &m_savedMode);
        m_rawMode = false;
    }
}

bool TerminalFrontEnd::bell() {
    if (!isatty(m_out)) return false;
    write(QByteArrayLiteral("\a"));
    return true;
}

void TerminalFrontEnd::write(const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_out, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // output gone (closed pipe): the bot keeps running
        done += n;
    }
}

void TerminalFrontEnd::printLine() {
    const QByteArray line = m_renderer.finishLine();
    if (m_rawMode)
        write(LineEditor::erase() + line + m_editor.render());
    else
        write(line);
}

void TerminalFrontEnd::onInputReady() {
    char buffer[4096];
    const ssize_t n = ::read(m_in, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (n <= 0) {
        onInputEnded();
        return;
    }
    const QByteArray bytes(buffer, n);
    if (m_rawMode) {
        handleEvents(m_editor.feed(bytes));
        if (const auto reply = m_sendBox.expandReply(m_editor.text()))
            m_editor.setText(*reply);
        write(m_editor.render());
        return;
    }
    m_plainInput += bytes;
    qsizetype eol;
    while ((eol = m_plainInput.indexOf('\n')) >= 0) {
        QByteArray line = m_plainInput.left(eol);
        m_plainInput.remove(0, eol + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        enterLine(QString::fromUtf8(line));
    }
}

void TerminalFrontEnd::onInputEnded() {
    m_inputNotifier->setEnabled(false);
    if (!m_interactive && !m_plainInput.isEmpty()) {
        const QString last = QString::fromUtf8(m_plainInput);
        m_plainInput.clear();
        enterLine(last);
    }
    if (m_inputIsTerminal) {
        handleEvents({{LineEditor::EventKind::EndOfInput, {}}});
        return;
    }
    m_bot.AddChat(QStringLiteral("Input ended; the bot keeps running. Stop it with SIGTERM or "
                                 "SIGINT (kill %1).")
                      .arg(::getpid()),
                  Color::Yellow);
}

void TerminalFrontEnd::handleEvents(const std::vector<LineEditor::Event>& events) {
    for (const LineEditor::Event& event : events) {
        switch (event.kind) {
        case LineEditor::EventKind::Line:
            enterLine(event.text);
            break;
        case LineEditor::EventKind::FunctionKey:
            m_menu.runFunctionKey(event.functionKey);
            break;
        case LineEditor::EventKind::CtrlS:
            m_menu.runCtrlS();
            break;
        case LineEditor::EventKind::CtrlJ:
            m_bot.chat().toggleJoinLeaveMessages();
            break;
        case LineEditor::EventKind::CtrlL:
            m_bot.chat().toggleChatLock();
            break;
        case LineEditor::EventKind::EndOfInput:
        case LineEditor::EventKind::Interrupt:
            m_bot.lifecycle().closeSequence();
            return;
        }
    }
}

void TerminalFrontEnd::enterLine(const QString& line) {
    if (!m_menu.runLine(line))
        m_sendBox.enter(line);
}

void TerminalFrontEnd::onSignal() {
    char signal = 0;
    if (::read(g_signalPipe[1], &signal, 1) == 1)
        m_bot.lifecycle().closeSequence();
}
