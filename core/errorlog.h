#pragma once

#include "core/filesave.h"

#include <QString>

class Bot;

// Records unexpected errors and ends the process when they keep coming.
class ErrorLog {
public:
    // Error 93 (a malformed wildcard pattern) is reported but not counted.
    static constexpr int kUncountedError = 93;
    // The process ends when more than this many counted errors were reported.
    static constexpr int kErrorsTolerated = 2;

    explicit ErrorLog(Bot& bot);
    // Forgets the errors counted so far, as in a new log.
    void resetState() { m_errorCount = 0; }

    // Writes the error to debug.txt, errors.txt and the chat view; ends the process at
    // once (nothing saved) on the third counted error.
    void ReportError(int number, const QString& description);
    // Appends one line to debug.txt.
    void DebugLog(const QString& text);

    int errorCount() const { return m_errorCount; }

private:
    Bot& m_bot;
    int m_errorCount = 0;
    // A server sending what the bot cannot read logs a line per message: debug.txt stays
    // open, and the time is written out once a second.
    AppendFile m_debugFile;
    qint64 m_stampSecond = -1;
    QString m_stamp;
};
