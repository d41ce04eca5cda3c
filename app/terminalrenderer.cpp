#include "app/terminalrenderer.h"

void TerminalRenderer::addRun(const ChatRun& run) {
    QString text = run.text;
    // The view puts each line break before the next line's time stamp; the terminal
    // has already ended that line.
    if (m_pending.isEmpty() && text.startsWith(QLatin1String("\r\n")))
        text.remove(0, 2);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Other control characters would move the cursor or change the terminal's state.
    for (QChar& c : text) {
        if ((c.unicode() < 0x20 && c != '\n' && c != '\t') || c.unicode() == 0x7F ||
            (c.unicode() >= 0x80 && c.unicode() < 0xA0))
            c = QChar(0xFFFD);
    }
    if (text.isEmpty())
        return;
    if (m_colors) {
        m_pending += QStringLiteral("\x1b[38;2;%1;%2;%3m")
                         .arg((run.color >> 16) & 0xFF)
                         .arg((run.color >> 8) & 0xFF)
                         .arg(run.color & 0xFF)
                         .toLatin1();
        m_pending += text.toUtf8();
        m_pending += "\x1b[0m";
    } else {
        m_pending += text.toUtf8();
    }
}

QByteArray TerminalRenderer::finishLine() {
    QByteArray line = m_pending + '\n';
    m_pending.clear();
    return line;
}
