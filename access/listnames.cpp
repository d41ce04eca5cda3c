#include "access/listnames.h"

#include <algorithm>

namespace ListNames {

bool entryFromLine(const QString& line, QString* entry, QString* why) {
    const QString trimmed = line.trimmed();
    const bool control = std::any_of(trimmed.begin(), trimmed.end(), [](QChar c) {
        return c.unicode() < 0x20 || c.unicode() == 0x7F;
    });
    if (control) {
        *why = QStringLiteral("control characters in the line");
        return false;
    }
    *entry = trimmed.toLower();
    return true;
}

QString joinFourPerLine(const QStringList& names, bool lastSlotUsed, const QString& continuation,
                        const QString& unit) {
    QString out;
    for (qsizetype i = 0; i < names.size(); ++i) {
        out += names[i];
        if (i + 1 < names.size() || !lastSlotUsed)
            out += QStringLiteral(", ");
        if ((i + 1) % 4 == 0)
            out += "\r\n" + continuation;
    }
    return out + "(" + QString::number(names.size()) + " " + unit + ")";
}

} // namespace ListNames
