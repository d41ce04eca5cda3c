#include "core/serverlists.h"

namespace ServerLists {

QStringList battleNetServers() {
    return {QStringLiteral("useast.battle.net"), QString(), QStringLiteral("uswest.battle.net"),
            QString(), QStringLiteral("europe.battle.net"), QString(),
            QStringLiteral("asia.battle.net")};
}

QStringList bnlsServers() {
    return {QStringLiteral("jbls.davnit.net"), QStringLiteral("bnls.bnetdocs.org"),
            QStringLiteral("localhost")};
}

QString defaultBnlsServer() { return bnlsServers().first(); }

} // namespace ServerLists
