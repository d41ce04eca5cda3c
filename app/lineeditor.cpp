#include "app/lineeditor.h"

namespace {

// Bytes a UTF-8 sequence that starts with `lead` has, or 0 for an invalid lead byte.
int utf8Length(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 0;
}

// An escape sequence is complete at its final byte: a letter or "~" after "ESC [",
// any byte after "ESC O", or a lone byte after ESC that starts neither.
bool escapeComplete(const QByteArray& seq) {
    if (seq.size() < 2)
        return false;
    if (seq[1] == '[') {
        // The Linux console's F1 to F5 are "ESC [ [" and a letter.
        if (seq.size() < 3 || (seq.size() == 3 && seq[2] == '['))
            return false;
        const char last = seq.back();
        return (last >= 0x40 && last <= 0x7E);
    }
    if (seq[1] == 'O')
        return seq.size() >= 3;
    return true;
}

// The function key a sequence stands for, 0 for none. Terminals send F1 to F4 as
// "ESC O P" to "ESC O S" (xterm) or "ESC [ 11~" to "ESC [ 14~" (rxvt), F5 on as
// "ESC [ 15~" and up (with gaps), and the Linux console F1 to F5 as "ESC [ [ A" to "E".
int functionKey(const QString& key) {
    static const char* const kSequences[][3] = {
        {"\x1bOP", "\x1b[11~", "\x1b[[A"}, {"\x1bOQ", "\x1b[12~", "\x1b[[B"},
        {"\x1bOR", "\x1b[13~", "\x1b[[C"}, {"\x1bOS", "\x1b[14~", "\x1b[[D"},
        {"\x1b[15~", "\x1b[[E", ""},      {"\x1b[17~", "", ""},
        {"\x1b[18~", "", ""},             {"\x1b[19~", "", ""},
        {"\x1b[20~", "", ""},             {"\x1b[21~", "", ""},
        {"\x1b[23~", "", ""},             {"\x1b[24~", "", ""},
    };
    for (int i = 0; i < 12; ++i) {
        for (const char* seq : kSequences[i]) {
            if (*seq && key == QLatin1String(seq))
                return i + 1;
        }
    }
    return 0;
}

} // namespace

std::vector<LineEditor::Event> LineEditor::feed(const QByteArray& bytes) {
    std::vector<Event> events;
    for (char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        if (!m_escape.isEmpty() || b == 0x1B) {
            m_escape += byte;
            if (m_escape.size() > 16) // not a sequence we know: drop it
                m_escape.clear();
            else if (escapeComplete(m_escape)) {
                handleKey(QString::fromLatin1(m_escape), &events);
                m_escape.clear();
            }
            continue;
        }
        if (!m_utf8.isEmpty() || b >= 0x80) {
            if (m_utf8.isEmpty() && utf8Length(b) == 0)
                continue;
            if (!m_utf8.isEmpty() && (b & 0xC0) != 0x80) {
                m_utf8.clear(); // broken sequence: drop it and read this byte afresh
                if (b >= 0x80 && utf8Length(b) == 0)
                    continue;
                if (b < 0x80) {
                    handleKey(QString(QChar(b)), &events);
                    continue;
                }
            }
            m_utf8 += byte;
            if (m_utf8.size() == utf8Length(static_cast<unsigned char>(m_utf8[0]))) {
                for (QChar c : QString::fromUtf8(m_utf8))
                    insert(c);
                m_utf8.clear();
            }
            continue;
        }
        handleKey(QString(QChar(b)), &events);
    }
    return events;
}

void LineEditor::handleKey(const QString& key, std::vector<Event>* events) {
    if (key.size() == 1) {
        const ushort c = key[0].unicode();
        switch (c) {
        case '\n':
            events->push_back({EventKind::CtrlJ, {}});
            return;
        case 0x0C:
            events->push_back({EventKind::CtrlL, {}});
            return;
        case '\r': {
            const QString line = m_text;
            if (!line.isEmpty() && (m_history.isEmpty() || m_history.last() != line)) {
                m_history.append(line);
                if (m_history.size() > kHistorySize)
                    m_history.removeFirst();
            }
            m_text.clear();
            m_cursor = 0;
            m_historyIndex = -1;
            events->push_back({EventKind::Line, line});
            return;
        }
        case 0x03: // Ctrl+C
            events->push_back({EventKind::Interrupt, {}});
            return;
        case 0x04: // Ctrl+D: end of input on an empty line, delete otherwise
            if (m_text.isEmpty())
                events->push_back({EventKind::EndOfInput, {}});
            else if (m_cursor < m_text.size())
                m_text.remove(m_cursor, 1);
            return;
        case 0x7F:
        case 0x08: // backspace
            if (m_cursor > 0)
                m_text.remove(--m_cursor, 1);
            return;
        case 0x13: // Ctrl+S (the terminal's flow control is off in raw mode)
            events->push_back({EventKind::CtrlS, {}});
            return;
        case 0x01: // Ctrl+A
            m_cursor = 0;
            return;
        case 0x05: // Ctrl+E
            m_cursor = int(m_text.size());
            return;
        case 0x0B: // Ctrl+K
            m_text.truncate(m_cursor);
            return;
        case 0x15: // Ctrl+U
            m_text.remove(0, m_cursor);
            m_cursor = 0;
            return;
        default:
            if (c >= 0x20)
                insert(key[0]);
            return;
        }
    }
    if (const int f = functionKey(key)) {
        events->push_back({EventKind::FunctionKey, {}, f});
        return;
    }
    if (key == "\x1b[A" || key == "\x1bOA")
        recall(-1);
    else if (key == "\x1b[B" || key == "\x1bOB")
        recall(+1);
    else if (key == "\x1b[C" || key == "\x1bOC")
        m_cursor = std::min(m_cursor + 1, int(m_text.size()));
    else if (key == "\x1b[D" || key == "\x1bOD")
        m_cursor = std::max(m_cursor - 1, 0);
    else if (key == "\x1b[H" || key == "\x1bOH" || key == "\x1b[1~")
        m_cursor = 0;
    else if (key == "\x1b[F" || key == "\x1bOF" || key == "\x1b[4~")
        m_cursor = int(m_text.size());
    else if (key == "\x1b[3~" && m_cursor < m_text.size())
        m_text.remove(m_cursor, 1);
}

void LineEditor::insert(QChar c) {
    m_text.insert(m_cursor++, c);
}

void LineEditor::recall(int direction) {
    if (m_history.isEmpty())
        return;
    if (m_historyIndex < 0) {
        if (direction > 0)
            return;
        m_draft = m_text;
        m_historyIndex = int(m_history.size()) - 1;
    } else {
        m_historyIndex += direction;
        if (m_historyIndex < 0)
            m_historyIndex = 0;
        if (m_historyIndex >= m_history.size()) {
            m_historyIndex = -1;
            m_text = m_draft;
            m_cursor = int(m_text.size());
            return;
        }
    }
    m_text = m_history[m_historyIndex];
    m_cursor = int(m_text.size());
}

QByteArray LineEditor::render() const {
    QByteArray out = erase() + m_prompt.toUtf8() + m_text.toUtf8();
    const qsizetype back = m_text.size() - m_cursor;
    if (back > 0)
        out += "\x1b[" + QByteArray::number(back) + 'D';
    return out;
}
