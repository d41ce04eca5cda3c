#pragma once

#include "core/colors.h"

#include <QList>
#include <QString>

class Bot;

// One line for the chat view, produced by code that does not hold the bot, so that
// the caller decides when (and whether) it is shown.
struct ChatNote {
    QString text;
    Rgb color = Color::White;

    bool operator==(const ChatNote&) const = default;
};

using ChatNotes = QList<ChatNote>;

// Shows the notes in order, one chat line each.
void showChatNotes(Bot& bot, const ChatNotes& notes);
