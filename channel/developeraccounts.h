#pragma once

#include <QString>

// The bot's developers' accounts: they get their own icon and may ask a bot its version.
bool isDeveloperAccount(const QString& name);
