#pragma once

#include "social/socialport.h"

// What the friends list needs beyond the chat view, the connection and the queue: its
// two settings and the logon's product.
class FriendsPort : public SocialPort {
public:
    // [Options] ShowFriendMsgs and CopyFriendLocation.
    virtual bool showFriendMsgs() const = 0;
    virtual bool copyFriendLocation() const = 0;
    // The profile's product, reversed as on the wire ("RATS").
    virtual QString profileProduct() const = 0;
};
