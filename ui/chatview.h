#pragma once

#include "core/chatviewmodel.h"

#include <QPlainTextEdit>
#include <QTimer>

#include <deque>

// The chat view: shows a ChatViewModel as coloured text on black. Changes are collected
// and applied in one batch shortly after they arrive, so a burst of lines costs one
// repaint, and text that the size cap removes before it was ever shown is never laid out.
class ChatView : public QPlainTextEdit {
    Q_OBJECT
public:
    // How long changes are collected before they are shown.
    static constexpr int kBatchMs = 30;

    explicit ChatView(ChatViewModel& model, QWidget* parent = nullptr);

    // Applies the collected changes now.
    void flush();
    bool hasPendingChanges() const { return m_reset || m_removeFront > 0 || !m_pending.empty(); }

    // The model's text as the view holds it: each CR LF is one line break, a lone CR one
    // blank. `carryCr` keeps a CR that ended the previous piece.
    static QString toViewText(const QString& modelText, bool* carryCr);

private:
    struct Piece {
        QString text; // in view form
        Rgb color;
        int fontSize;
    };
    void onRunAppended(const ChatRun& run);
    void onFirstCharsRemoved(qsizetype count);
    void onCleared();
    void onFontSizeChanged(int size);
    void schedule();
    void dropFromPending(qsizetype count);
    void appendPiece(QTextCursor& cursor, const Piece& piece);

    ChatViewModel& m_model;
    QTimer m_batch;
    std::deque<Piece> m_pending;
    qsizetype m_removeFront = 0; // view characters to remove from the front
    bool m_reset = false;        // empty the view before the pending pieces
    bool m_carryCr = false;
};
