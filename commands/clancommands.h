#pragma once

class Bot;

// The words of the WarCraft III clan commands and of the profile request. Opening and
// closing the clan channel works already (it is a server command); until the clan and
// profile support is in place every other word answers that it is not available yet, so
// that nobody takes the silence for a refusal or a typing slip.
class ClanCommands {
public:
    static void registerWith(Bot& bot);
};
