#pragma once

#include "core/colors.h"

#include <QObject>
#include <QString>

#include <deque>

// One piece of the chat view: text in one colour and size.
struct ChatRun {
    QString text;
    Rgb color = Color::White;
    int fontSize = 8;
};

// The chat view's content, as the front ends show it: coloured runs of text, with a
// CR LF between lines (put there before each new line's time stamp). The desktop view
// and the terminal render it; tests read it.
class ChatViewModel : public QObject {
    Q_OBJECT
public:
    static constexpr int kInitialFontSize = 8;

    qsizetype length() const { return m_length; }
    bool isEmpty() const { return m_length == 0; }
    QString plainText() const;
    const std::deque<ChatRun>& runs() const { return m_runs; }

    int fontSize() const { return m_fontSize; }
    // Gives all text the size (as selecting all and setting the font size would).
    void setFontSize(int size);

    void append(const QString& text, Rgb color, int fontSize);
    // Deletes from the start through the first CR LF; the whole text when there is none.
    void removeFirstLine();
    void clear();

    // A change in several steps; front ends repaint once, on changeFinished().
    void beginChange() { ++m_changeDepth; }
    void endChange();
    // The line that the last pieces made is complete (the terminal prints its line end).
    void finishLine() { emit lineFinished(); }

signals:
    void runAppended(const ChatRun& run);
    void firstCharsRemoved(qsizetype count);
    void cleared();
    void fontSizeChanged(int size);
    void changeFinished();
    void lineFinished();

private:
    std::deque<ChatRun> m_runs;
    qsizetype m_length = 0;
    int m_fontSize = kInitialFontSize;
    int m_changeDepth = 0;
};
