#pragma once

class Bot;

// The words of the WarCraft III clan commands and of the profile request. Until the
// clan and profile support is in place each answers that it is not available yet, so
// that nobody takes the silence for a refusal or a typing slip.
class ClanCommands {
public:
    static void registerWith(Bot& bot);
};
