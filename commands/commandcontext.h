#pragma once

#include <QString>

// One command as the handler sets receive it.
struct CommandContext {
    QString word;     // the command word, lower-cased
    QString argument; // the text after the word, trimmed
    QString speaker;  // the bot's own name for console lines
    int level = 0;    // the speaker's access; 1000 for console lines
    bool console = false;
    bool whispered = false;
    // The line began with "//": the reply is said publicly, never whispered, and for
    // console lines goes to the channel instead of the chat view.
    bool publicReply = false;
    // Set by a handler whose reply must be whispered to the speaker (and by the whisper
    // event). It lives for this one dispatch only.
    bool privateReply = false;
};
