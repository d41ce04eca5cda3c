#pragma once

#include <QLatin1String>
#include <QString>

#include <array>

// The bot's developers' accounts: they get their own icon and may ask a bot its version.
bool isDeveloperAccount(const QString& name);

// Their names, lower-cased.
const std::array<QLatin1String, 2>& developerAccountNames();
