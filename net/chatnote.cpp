#include "net/chatnote.h"

#include "core/bot.h"

void showChatNotes(Bot& bot, const ChatNotes& notes) {
    for (const ChatNote& note : notes)
        bot.AddChat(note.text, note.color);
}
