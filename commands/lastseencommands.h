#pragma once

class Bot;

// The seen command: when a user was last active, from the last-seen list.
class LastSeenCommands {
public:
    static void registerWith(Bot& bot);
};
