#include "core/errorlog.h"

#include "core/bot.h"

#include <QDateTime>
#include <QLocale>

ErrorLog::ErrorLog(Bot& bot) : m_bot(bot) {}

void ErrorLog::ReportError(int number, const QString& description) {
    if (number != kUncountedError)
        ++m_errorCount;
    const QString text = ",;Error #" + QString::number(number) + ' ' + description + ";,";
    DebugLog(text);
    const QString time = m_bot.clock().now().toString(QStringLiteral("HH:mm:ss"));
    appendToFile(m_bot.folder().filePath(QStringLiteral("errors.txt")),
                 (time + " ,;Error #" + QString::number(number) + ' ' + description + ";,\r\n").toUtf8());
    m_bot.AddChat(text, Color::Orange);
    if (m_errorCount > kErrorsTolerated)
        m_bot.endProcess(1);
}

void ErrorLog::DebugLog(const QString& text) {
    const QDateTime now = m_bot.clock().now();
    const qint64 second = now.toSecsSinceEpoch();
    if (second != m_stampSecond) {
        m_stampSecond = second;
        // Month names in English whatever the system language, as "14/Dec 10:30:15".
        m_stamp = QLocale::c().toString(now, QStringLiteral("dd/MMM HH:mm:ss"));
    }
    m_debugFile.append(m_bot.folder().filePath(QStringLiteral("debug.txt")),
                       ('[' + m_stamp + ']' + text + "\r\n").toUtf8());
}
