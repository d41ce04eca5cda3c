#include "social/botfriendsport.h"

#include "core/bot.h"

bool BotFriendsPort::showFriendMsgs() const {
    return m_bot.settings().ShowFriendMsgs;
}

bool BotFriendsPort::copyFriendLocation() const {
    return m_bot.settings().CopyFriendLocation;
}

QString BotFriendsPort::profileProduct() const {
    return m_bot.profile().product;
}
