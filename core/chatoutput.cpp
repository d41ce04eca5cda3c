#include "core/chatoutput.h"

#include "core/bot.h"
#include "core/filesave.h"

#include <QDir>

namespace {

const QChar kColorMark(0x00C1);       // "Á": a colour code follows
const QString kGameCode = QStringLiteral("\u00FFc"); // "ÿc": the game's own colour codes
const QString kLineEnd = QStringLiteral("\r\n");

// "HH:mm:ss", or "HH:mm:ss:zzz" with milliseconds, as QTime::toString writes them but
// without the locale machinery, which costs more than the rest of a chat line.
QString stampText(const QTime& t, bool milli) {
    char text[12];
    const auto digits = [&text](int at, int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            text[at + i] = char('0' + value % 10);
    };
    digits(0, t.hour(), 2);
    text[2] = ':';
    digits(3, t.minute(), 2);
    text[5] = ':';
    digits(6, t.second(), 2);
    if (!milli) return QString::fromLatin1(text, 8);
    text[8] = ':';
    digits(9, t.msec(), 3);
    return QString::fromLatin1(text, 12);
}

} // namespace

ChatOutput::ChatOutput(Bot& bot) : m_bot(bot) {}

void ChatOutput::resetState() {
    m_atLineStart = false;
    m_chatLocked = false;
    m_lockBuffer.clear();
    m_pendingLogLine.clear();
}

bool ChatOutput::colorForCode(QChar code, Rgb* color) {
    switch (code.unicode()) {
    case 'Y':
    case '[':
        *color = Color::Red;
        return true;
    case 'Q':
        *color = Color::Silver;
        return true;
    case 'V':
        *color = Color::Magenta;
        return true;
    case 'T':
    case 'U':
        *color = Color::Cyan;
        return true;
    case 'P':
        *color = Color::White;
        return true;
    case 'R':
        *color = Color::Green;
        return true;
    case 'Z':
    case 'X':
        *color = Color::Yellow;
        return true;
    default:
        return false;
    }
}

QString ChatOutput::removeGameColorCodes(QString text) {
    for (char digit = '1'; digit <= '9'; ++digit)
        text.remove(kGameCode + QChar(digit));
    for (const char* suffix : {":", ";", "i", "b"})
        text.remove(kGameCode + QLatin1String(suffix));
    text.remove(kGameCode);
    return text;
}

QString ChatOutput::timeStamp() const {
    return stampText(m_bot.clock().now().time(), m_bot.settings().UseMilli);
}

void ChatOutput::AddChat(const QString& txt, Rgb color, bool saveLine, bool noColor) {
    const BotSettings& settings = m_bot.settings();
    const bool logging = m_bot.loggingEnabled();
    if (!logging && !settings.ChatWindow)
        return;
    // Only a line's first piece is stamped: the pieces that continue it need no clock
    // reading, which costs more than the rest of a chat line.
    QString stamp;
    const auto stampText = [&]() -> const QString& {
        if (stamp.isEmpty())
            stamp = timeStamp();
        return stamp;
    };

    // The log gets the text as it was passed, codes and all.
    if (logging) {
        LogWrite(m_atLineStart ? '[' + stampText() + ']' + txt : txt);
        if (!saveLine)
            LogWrite(kLineEnd);
    }

    if (!settings.ChatWindow) {
        m_atLineStart = !saveLine;
        return;
    }

    if (m_chatLocked) {
        if (!m_lockBuffer.isEmpty() && m_atLineStart)
            m_lockBuffer += '[' + stampText() + ']';
        m_lockBuffer += txt;
        if (!saveLine)
            m_lockBuffer += kLineEnd;
        if (m_lockBuffer.size() > kLockBufferLimit)
            m_lockBuffer = QStringLiteral("Buffer is too large and has been cleared.");
        m_atLineStart = !saveLine;
        return;
    }

    QString text = txt;
    // No text may pass for rich-text markup.
    if (text.contains(QLatin1String("{\\rtf")))
        text.replace('\\', '/');

    ChatViewModel& view = m_bot.chatView();
    view.beginChange();
    // Oldest lines go until the view is under its limit again: removing only one per call
    // lets long new lines outgrow short old ones without bound.
    while (view.length() >= kViewLimit && !view.isEmpty())
        view.removeFirstLine();
    if (m_atLineStart || view.isEmpty())
        rtbTimeStamp('[' + stampText() + ']', Color::White);

    if (settings.FilterColor == 1 && text.contains(kGameCode))
        text = removeGameColorCodes(text);

    if (noColor || !text.contains(kColorMark) || settings.FilterColor == 2)
        view.append(text, color, settings.FontSize);
    else
        appendColored(text, color);

    view.endChange();
    m_atLineStart = !saveLine;
    if (!saveLine)
        view.finishLine();
}

void ChatOutput::appendColored(const QString& txt, Rgb color) {
    const BotSettings& settings = m_bot.settings();
    // Piece 0 is what stands before the first mark; a "-" in front makes every piece,
    // piece 0 included, start with one character that is not shown.
    const QString text = txt.startsWith(kColorMark) ? txt : '-' + txt;
    const QStringList pieces = text.split(kColorMark);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString& piece = pieces[i];
        Rgb pieceColor = color;
        if (i > 0 && settings.FilterColor != 1 && !piece.isEmpty())
            colorForCode(piece[0], &pieceColor);
        m_bot.chatView().append(piece.mid(1), pieceColor, settings.FontSize);
    }
}

void ChatOutput::rtbTimeStamp(const QString& txtOne, Rgb clrOne) {
    ChatViewModel& view = m_bot.chatView();
    const int size = m_bot.settings().FontSize;
    view.append(view.isEmpty() ? txtOne : kLineEnd + txtOne, clrOne, size);
}

void ChatOutput::LogWrite(const QString& text) {
    if (!m_bot.loggingEnabled())
        return;
    m_pendingLogLine += text;
    if (!m_pendingLogLine.contains(kLineEnd))
        return;
    m_pendingLogLine.remove(kLineEnd);
    const QString folder = m_bot.folder().filePath(QStringLiteral("logs"));
    QDir().mkpath(folder);
    const QString file = folder + '/' + m_bot.clock().now().toString(QStringLiteral("MM-dd-yy")) + ".log";
    appendToFile(file, (m_pendingLogLine + kLineEnd).toUtf8()); // a failed write loses the line
    m_pendingLogLine.clear();
}

void ChatOutput::toggleJoinLeaveMessages() {
    bool& on = m_bot.settings().JoinLeaveMsg;
    on = !on;
    AddChat(on ? QStringLiteral("-- Join/Leave Messages Enabled --")
               : QStringLiteral("-- Join/Leave Messages Disabled --"),
            Color::Magenta);
}

void ChatOutput::toggleChatLock() {
    if (m_chatLocked) {
        m_chatLocked = false;
        const QString held = m_lockBuffer;
        m_lockBuffer.clear();
        AddChat(QStringLiteral("Chat window unlocked, dumping buffer..."), Color::Magenta);
        AddChat(held, Color::White, false, true);
    } else {
        AddChat(QStringLiteral("Chat window locked, temporarily storing text in buffer. Press "
                               "Ctrl + L to unlock."),
                Color::Magenta);
        m_chatLocked = true;
    }
    m_lockBuffer.clear();
}
