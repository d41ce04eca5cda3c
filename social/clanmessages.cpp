#include "social/clanmessages.h"

#include <algorithm>

namespace clan {

QByteArray MakeClanDWORDString(const QString& tag) {
    QByteArray bytes = tag.toUtf8().trimmed();
    std::reverse(bytes.begin(), bytes.end());
    bytes = bytes.trimmed();
    while (bytes.size() < 4)
        bytes.prepend('\0');
    return bytes.left(4);
}

QString readClanTag(const QByteArray& wire) {
    QByteArray bytes = wire;
    std::reverse(bytes.begin(), bytes.end());
    const qsizetype zero = bytes.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
}

QString ClanRankStr(int rank) {
    switch (rank) {
    case Probation: return QStringLiteral("Peon (probation)");
    case Peon: return QStringLiteral("Peon");
    case Grunt: return QStringLiteral("Grunt");
    case Shaman: return QStringLiteral("Shaman");
    case Chieftain: return QStringLiteral("Chieftan");
    default: return {};
    }
}

QString ClanStatusStr(int status) {
    switch (status) {
    case 0: return QStringLiteral("Offline");
    case 1: return QStringLiteral("Online");
    case 2: return QStringLiteral("In channel");
    case 3: return QStringLiteral("In a public game");
    case 5: return QStringLiteral("In a private game");
    default: return QStringLiteral("Unknown status");
    }
}

} // namespace clan
