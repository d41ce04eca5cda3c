#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class Bot;

// The rules of the one-line send box, shared by the desktop window and the terminal:
// the list of recent lines, Enter, multi-line paste and the "/r " reply shortcut.
// Lines leave through Bot::submitTypedLine.
class SendBox {
public:
    // How many recent lines the list keeps, newest first.
    static constexpr int kHistorySize = 7;

    explicit SendBox(Bot& bot);

    // Enter with `text` in the box: the scripts see it first and may change or veto it,
    // then it goes to the list and, unless vetoed or empty, to the bot. The box is empty
    // afterwards.
    void enter(const QString& text);

    // A paste of `clipboard` into a box that holds `boxText`. When the two together hold
    // a line break, every complete line that is not empty is sent at once (without the
    // scripts' Enter event) and the result is what the box keeps: the text after the
    // last line break. Without a line break the paste is an ordinary one: nullopt.
    std::optional<QString> paste(const QString& boxText, const QString& clipboard);

    // The box's text changed to `text`. A text carrying CR LF is sent as Enter sends it
    // (the result is then the empty box); "/r " and "/w r " become a whisper to the last
    // account that whispered the bot. nullopt: the text stays as it is.
    std::optional<QString> textChanged(const QString& text);

    // The reply shortcut alone: "/w <last whisperer> " for exactly "/r " or "/w r ".
    std::optional<QString> expandReply(const QString& text) const;

    const QStringList& history() const { return m_history; }

private:
    void remember(const QString& text, int limit);

    Bot& m_bot;
    QStringList m_history; // newest first
};
