#pragma once

#include <QString>
#include <QStringList>

// Shared pieces of the list files and list replies.
namespace ListNames {

// A list entry read from a file: the trimmed, lower-cased line. False (with a reason)
// for a line holding control characters, which no account name or pattern has.
bool entryFromLine(const QString& line, QString* entry, QString* why);

// The reply of ListSafelist and ListTagBans: the names joined by ", " (none after the
// one in the last slot), a new line beginning with `continuation` after every fourth,
// and "(" count " " + unit + ")" at the end. `lastSlotUsed` tells whether the last name
// sits in the last slot.
QString joinFourPerLine(const QStringList& names, bool lastSlotUsed, const QString& continuation,
                        const QString& unit);

} // namespace ListNames
