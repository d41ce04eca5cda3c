#include "channel/developeraccounts.h"

const std::array<QLatin1String, 2>& developerAccountNames() {
    static const std::array<QLatin1String, 2> names = {QLatin1String("tarrowdev"),
                                                       QLatin1String("quillon")};
    return names;
}

bool isDeveloperAccount(const QString& name) {
    const QString lower = name.toLower();
    for (const QLatin1String& dev : developerAccountNames()) {
        if (lower == dev || lower.startsWith(dev + QLatin1Char('@'))) return true;
    }
    return false;
}
