#pragma once

#include <QString>

// Flags of the channel the bot is in, shared by the chat events, the queue and the
// protections.
struct ChannelState {
    QString channelName;   // the channel the bot is in
    bool HasOps = false;
    bool LoadMode = false;
    int FloodMode = 0;     // 0 off, 1 and 2 increasingly strict
    int EfpMode = 0;       // 0 off, 1 ban every joining user, 2 no join checks
    int LockdownAccess = 0;
};
