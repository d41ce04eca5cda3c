#pragma once

#include "core/sendbox.h"

#include <QComboBox>

class Bot;

// The send box across the bottom of the main window: an editable drop-down whose list
// holds the recent lines. The rules live in SendBox; this widget feeds it keys, pastes
// and text changes, and shows its list.
class SendBoxWidget : public QComboBox {
    Q_OBJECT
public:
    explicit SendBoxWidget(Bot& bot, QWidget* parent = nullptr);

    SendBox& rules() { return m_rules; }
    QString text() const { return currentText(); }
    void setText(const QString& text);
    // Puts `prefix` in front of the text, caret at the end ("Whisper" on a channel member).
    void prependText(const QString& prefix);

    // The paste of Ctrl+V, with `clipboard` as the clipboard's text.
    void pasteText(const QString& clipboard);
    void pressEnter();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onTextEdited(const QString& text);
    void showHistory();

    Bot& m_bot;
    SendBox m_rules;
};
