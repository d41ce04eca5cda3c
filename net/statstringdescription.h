#pragma once

#include "net/chatnote.h"

#include <QString>

// The readable client description of a channel member's statstring (the product code
// reversed, then fields separated by blanks), with the values the channel list shows.
class StatstringDescription {
public:
    static StatstringDescription describe(const QString& statstring);

    QString text;           // "[Starcraft(5 wins)]", "[Warcraft III: ... ][WCG Player]"
    QString tier;           // Warcraft III icon tier, "1" to "6"
    QString race;           // Warcraft III race letter: R, N, O, U, H or T
    QString level;          // Warcraft III level
    QString clan;           // Warcraft III clan tag, already turned round
    QString icon;           // Warcraft III icon name
    QString tournamentCode; // "WCPL" ... "WCBR" when a tournament icon is shown
    ChatNotes notes;        // unknown clients and icon formats
};
