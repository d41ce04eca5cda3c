#pragma once

#include "core/colors.h"

#include <QString>

class Bot;

// The one output operation for everything the owner is told: time stamps, colour
// codes, the daily log, the size limit of the view and the chat lock.
class ChatOutput {
public:
    // The view keeps below about this many characters, one line deleted per call.
    static constexpr qsizetype kViewLimit = 15000;
    // The lock buffer is emptied when it grows past this.
    static constexpr qsizetype kLockBufferLimit = 5000;

    explicit ChatOutput(Bot& bot);
    // Forgets the line state, the chat lock and the held-back log line, as in a new
    // object; the view itself is cleared on its own.
    void resetState();

    // Shows and logs `txt` in `color`. `saveLine` true: more pieces of the same line
    // follow. `noColor` true: colour codes are not parsed.
    void AddChat(const QString& txt, Rgb color, bool saveLine = false, bool noColor = false);
    // Appends a time stamp at the end of the view, on a new line unless the view is empty.
    void rtbTimeStamp(const QString& txtOne, Rgb clrOne);
    // Adds text to the daily log; a line is written once a CR LF completes it.
    void LogWrite(const QString& text);

    // Ctrl+J: join and leave lines on or off.
    void toggleJoinLeaveMessages();
    // Ctrl+L: hold output back while the owner reads, or dump what was held back.
    void toggleChatLock();

    bool atLineStart() const { return m_atLineStart; }
    bool chatLocked() const { return m_chatLocked; }
    const QString& lockBuffer() const { return m_lockBuffer; }

    // The colour-code filters, exposed for tests and the terminal.
    static QString removeGameColorCodes(QString text);
    static bool colorForCode(QChar code, Rgb* color);

private:
    QString timeStamp() const;
    void appendColored(const QString& txt, Rgb color);

    Bot& m_bot;
    bool m_atLineStart = false;
    bool m_chatLocked = false;
    QString m_lockBuffer;
    QString m_pendingLogLine;
};
