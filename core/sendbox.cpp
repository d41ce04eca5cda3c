#include "core/sendbox.h"

#include "core/bot.h"

#include <QRegularExpression>

SendBox::SendBox(Bot& bot) : m_bot(bot) {}

void SendBox::remember(const QString& text, int limit) {
    // A blank Enter is not worth a place: it would push real lines out of the short list.
    if (text.isEmpty()) return;
    m_history.prepend(text);
    while (m_history.size() > limit)
        m_history.removeLast();
}

void SendBox::enter(const QString& typed) {
    QString text = typed;
    bool send = !text.isEmpty();
    if (send) send = m_bot.raisePressedEnter(text);
    remember(text, kHistorySize);
    if (send && !text.isEmpty()) m_bot.submitTypedLine(text);
}

std::optional<QString> SendBox::paste(const QString& boxText, const QString& clipboard) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    const QString all = boxText + clipboard;
    if (!all.contains(lineBreak)) return std::nullopt;
    const QStringList lines = all.split(lineBreak);
    // Every piece but the last ended with a line break; the last stays in the box.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].isEmpty()) continue;
        remember(lines[i], kHistorySize - 1);
        m_bot.submitTypedLine(lines[i]);
    }
    return lines.last();
}

std::optional<QString> SendBox::textChanged(const QString& text) {
    if (text.contains(QLatin1String("\r\n"))) {
        enter(text);
        return QString();
    }
    return expandReply(text);
}

std::optional<QString> SendBox::expandReply(const QString& text) const {
    if (text != QLatin1String("/r ") && text != QLatin1String("/w r ")) return std::nullopt;
    const QString& who = m_bot.lastWhisperer();
    if (who.isEmpty()) return std::nullopt;
    return "/w " + who + ' ';
}
