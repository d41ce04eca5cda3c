#include "channel/developeraccounts.h"

namespace {
const char* const kDevelopers[] = {"tarrowdev", "quillon"};
}

bool isDeveloperAccount(const QString& name) {
    const QString lower = name.toLower();
    for (const char* dev : kDevelopers) {
        const QLatin1String d(dev);
        if (lower == d || lower.startsWith(d + QLatin1Char('@')))
            return true;
    }
    return false;
}
