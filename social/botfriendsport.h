#pragma once

#include "social/botsocialport.h"
#include "social/friendsport.h"

class Bot;

// The friends list's and the profile lookups' port on the running bot.
class BotFriendsPort final : public BotSocialPort<FriendsPort> {
public:
    using BotSocialPort::BotSocialPort;
    bool showFriendMsgs() const override;
    bool copyFriendLocation() const override;
    QString profileProduct() const override;
};
