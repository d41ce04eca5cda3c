#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// A small line editor for a terminal in raw mode: typing, cursor keys, history.
// It is a state machine over the bytes the terminal sends, so tests feed it bytes.
class LineEditor {
public:
    static constexpr int kHistorySize = 100;

    // Enter sends CR in a raw terminal, so LF can only come from Ctrl+J.
    enum class EventKind { Line, EndOfInput, Interrupt, CtrlJ, CtrlL, CtrlS, FunctionKey };
    struct Event {
        EventKind kind;
        QString text;
        int functionKey = 0; // FunctionKey: 1 for F1 ... 12 for F12
    };

    explicit LineEditor(QString prompt = QStringLiteral("> ")) : m_prompt(std::move(prompt)) {}

    // Handles bytes typed by the user; returns what they completed.
    std::vector<Event> feed(const QByteArray& bytes);

    // The input line as the terminal should show it now: return to column 0, clear the
    // line, prompt and text, cursor in place.
    QByteArray render() const;
    // Clears the input line from the screen (before chat output is printed).
    static QByteArray erase() { return QByteArrayLiteral("\r\x1b[K"); }

    const QString& text() const { return m_text; }
    // Replaces the line being edited, cursor at its end.
    void setText(const QString& text) {
        m_text = text;
        m_cursor = int(text.size());
    }
    int cursor() const { return m_cursor; }
    const QStringList& history() const { return m_history; }

private:
    void handleKey(const QString& key, std::vector<Event>* events);
    void insert(QChar c);
    void recall(int direction);

    QString m_prompt;
    QString m_text;
    int m_cursor = 0;
    QStringList m_history;      // oldest first
    int m_historyIndex = -1;    // -1: editing a new line
    QString m_draft;            // the new line while browsing the history
    QByteArray m_escape;        // an escape sequence being read
    QByteArray m_utf8;          // an incomplete UTF-8 character
};
