#include "core/chatviewmodel.h"

QString ChatViewModel::plainText() const {
    QString text;
    text.reserve(m_length);
    for (const ChatRun& run : m_runs)
        text += run.text;
    return text;
}

void ChatViewModel::setFontSize(int size) {
    m_fontSize = size;
    for (ChatRun& run : m_runs)
        run.fontSize = size;
    emit fontSizeChanged(size);
}

void ChatViewModel::append(const QString& text, Rgb color, int fontSize) {
    if (text.isEmpty())
        return;
    m_runs.push_back(ChatRun{text, color, fontSize});
    m_length += text.size();
    emit runAppended(m_runs.back());
}

void ChatViewModel::removeFirstLine() {
    // Find the first CR LF; it may straddle two runs.
    qsizetype removeCount = -1;
    qsizetype offset = 0;
    QChar previous;
    for (const ChatRun& run : m_runs) {
        for (qsizetype i = 0; i < run.text.size(); ++i) {
            if (previous == '\r' && run.text[i] == '\n') {
                removeCount = offset + i + 1;
                break;
            }
            previous = run.text[i];
        }
        if (removeCount >= 0)
            break;
        offset += run.text.size();
    }
    if (removeCount < 0)
        removeCount = m_length; // one line only: it is the first line

    qsizetype left = removeCount;
    while (left > 0 && !m_runs.empty()) {
        ChatRun& front = m_runs.front();
        if (front.text.size() <= left) {
            left -= front.text.size();
            m_runs.pop_front();
        } else {
            front.text.remove(0, left);
            left = 0;
        }
    }
    m_length -= removeCount;
    emit firstCharsRemoved(removeCount);
}

void ChatViewModel::clear() {
    // A new deque rather than clear(), which keeps a block placed where the old lines
    // ended: the view then fills up after a clear exactly as a new one does (the fuzz
    // targets compare an input's run after others with its run alone).
    m_runs = std::deque<ChatRun>();
    m_length = 0;
    emit cleared();
}

void ChatViewModel::endChange() {
    if (m_changeDepth > 0 && --m_changeDepth == 0)
        emit changeFinished();
}
