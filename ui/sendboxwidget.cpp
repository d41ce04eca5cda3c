#include "ui/sendboxwidget.h"

#include "core/bot.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>

SendBoxWidget::SendBoxWidget(Bot& bot, QWidget* parent)
    : QComboBox(parent), m_bot(bot), m_rules(bot) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxCount(SendBox::kHistorySize);
    setDuplicatesEnabled(true);
    setFocusPolicy(Qt::StrongFocus);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::black);
    pal.setColor(QPalette::Text, Qt::white);
    pal.setColor(QPalette::Button, Qt::black);
    pal.setColor(QPalette::ButtonText, Qt::white);
    setPalette(pal);
    lineEdit()->setPalette(pal);
    // Keys reach the box itself when it has the focus, or its line edit directly.
    installEventFilter(this);
    lineEdit()->installEventFilter(this);
    // Choosing a line from the list puts it into the box without sending it.
    connect(this, &QComboBox::textActivated, this, [this](const QString& text) { setText(text); });
    connect(lineEdit(), &QLineEdit::textEdited, this, &SendBoxWidget::onTextEdited);
    connect(lineEdit(), &QLineEdit::textChanged, this, [this](const QString& text) {
        // Text set from outside (a script, the clipboard) may bring a line end with it.
        if (text.contains(QLatin1String("\r\n"))) onTextEdited(text);
    });
}

void SendBoxWidget::setText(const QString& text) {
    lineEdit()->setText(text);
    lineEdit()->end(false);
}

void SendBoxWidget::prependText(const QString& prefix) {
    setText(prefix + text());
}

void SendBoxWidget::showHistory() {
    const QSignalBlocker block(this);
    const QString typed = lineEdit()->text();
    clear();
    addItems(m_rules.history());
    setCurrentIndex(-1);
    lineEdit()->setText(typed);
}

void SendBoxWidget::pressEnter() {
    const QString text = lineEdit()->text();
    setText(QString());
    m_rules.enter(text);
    showHistory();
}

void SendBoxWidget::pasteText(const QString& clipboard) {
    const auto rest = m_rules.paste(lineEdit()->text(), clipboard);
    if (!rest) {
        lineEdit()->insert(clipboard);
        return;
    }
    showHistory();
    setText(*rest);
}

void SendBoxWidget::onTextEdited(const QString& text) {
    const auto replaced = m_rules.textChanged(text);
    if (!replaced) return;
    if (text.contains(QLatin1String("\r\n"))) showHistory();
    setText(*replaced);
}

bool SendBoxWidget::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == lineEdit() || watched == this) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            pressEnter();
            return true;
        }
        if (key->matches(QKeySequence::Paste)) {
            pasteText(QApplication::clipboard()->text());
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}
