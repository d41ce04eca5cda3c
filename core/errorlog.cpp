#include "core/errorlog.h"

#include "core/bot.h"
#include "core/filesave.h"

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
    // Month names in English whatever the system language, as "14/Dec 10:30:15".
    const QString stamp = QLocale::c().toString(m_bot.clock().now(), QStringLiteral("dd/MMM HH:mm:ss"));
    appendToFile(m_bot.folder().filePath(QStringLiteral("debug.txt")),
                 ('[' + stamp + ']' + text + "\r\n").toUtf8());
}
