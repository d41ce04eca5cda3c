#include "ui/chatview.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

ChatView::ChatView(ChatViewModel& model, QWidget* parent) : QPlainTextEdit(parent), m_model(model) {
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setFrameShape(QFrame::NoFrame);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::black);
    pal.setColor(QPalette::Text, Qt::white);
    setPalette(pal);
    document()->setDocumentMargin(2);

    m_batch.setSingleShot(true);
    m_batch.setInterval(kBatchMs);
    connect(&m_batch, &QTimer::timeout, this, &ChatView::flush);
    connect(&m_model, &ChatViewModel::runAppended, this, &ChatView::onRunAppended);
    connect(&m_model, &ChatViewModel::firstCharsRemoved, this, &ChatView::onFirstCharsRemoved);
    connect(&m_model, &ChatViewModel::cleared, this, &ChatView::onCleared);
    connect(&m_model, &ChatViewModel::fontSizeChanged, this, &ChatView::onFontSizeChanged);
    connect(&m_model, &ChatViewModel::changeFinished, this, &ChatView::schedule);

    // What the model held before the view existed (the banner, for one).
    for (const ChatRun& run : m_model.runs())
        onRunAppended(run);
    flush();
}

QString ChatView::toViewText(const QString& modelText, bool* carryCr) {
    QString out;
    out.reserve(modelText.size() + 1);
    qsizetype i = 0;
    if (*carryCr) {
        *carryCr = false;
        if (modelText.startsWith('\n')) {
            out += '\n';
            i = 1;
        } else {
            out += ' ';
        }
    }
    for (; i < modelText.size(); ++i) {
        const QChar c = modelText[i];
        if (c != '\r') {
            out += c;
        } else if (i + 1 < modelText.size()) {
            if (modelText[i + 1] == '\n') {
                out += '\n';
                ++i;
            } else {
                out += ' ';
            }
        } else {
            *carryCr = true; // its partner may start the next piece
        }
    }
    return out;
}

void ChatView::schedule() {
    if (!m_batch.isActive()) m_batch.start();
}

void ChatView::onRunAppended(const ChatRun& run) {
    const QString text = toViewText(run.text, &m_carryCr);
    if (!text.isEmpty()) m_pending.push_back(Piece{text, run.color, run.fontSize});
    schedule();
}

void ChatView::onFirstCharsRemoved(qsizetype count) {
    if (m_model.isEmpty()) {
        onCleared();
        return;
    }
    // The model removes whole lines: through the first CR LF, which the view holds as
    // one line break.
    m_removeFront += count - 1;
    schedule();
}

void ChatView::onCleared() {
    m_pending.clear();
    m_removeFront = 0;
    m_carryCr = false;
    m_reset = true;
    schedule();
}

void ChatView::onFontSizeChanged(int size) {
    flush();
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setFontPointSize(size);
    all.mergeCharFormat(format);
}

void ChatView::dropFromPending(qsizetype count) {
    while (count > 0 && !m_pending.empty()) {
        Piece& front = m_pending.front();
        if (front.text.size() <= count) {
            count -= front.text.size();
            m_pending.pop_front();
        } else {
            front.text.remove(0, count);
            count = 0;
        }
    }
}

void ChatView::appendPiece(QTextCursor& cursor, const Piece& piece) {
    QTextCharFormat format;
    format.setForeground(QColor::fromRgb(QRgb(piece.color)));
    format.setFontPointSize(piece.fontSize);
    cursor.insertText(piece.text, format);
}

void ChatView::flush() {
    m_batch.stop();
    if (!hasPendingChanges()) return;
    QTextDocument* doc = document();
    if (m_reset) {
        doc->clear();
        m_reset = false;
    }
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    if (m_removeFront > 0) {
        const qsizetype shown = doc->characterCount() - 1; // without the final separator
        if (m_removeFront >= shown) {
            // Everything shown goes, and the rest from text that was never shown.
            cursor.select(QTextCursor::Document);
            cursor.removeSelectedText();
            dropFromPending(m_removeFront - shown);
        } else {
            cursor.setPosition(0);
            cursor.setPosition(int(m_removeFront), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        m_removeFront = 0;
    }
    cursor.movePosition(QTextCursor::End);
    for (const Piece& piece : m_pending)
        appendPiece(cursor, piece);
    m_pending.clear();
    cursor.endEditBlock();

    // The caret stays at the end, so the newest line is in sight.
    QTextCursor end(doc);
    end.movePosition(QTextCursor::End);
    setTextCursor(end);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}
