#pragma once

#include "core/colors.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// What the friends list needs from the rest of the bot: the chat view, the Battle.net
// connection, the outgoing queue, its two settings and the logon's product.
class FriendsPort {
public:
    virtual ~FriendsPort() = default;
    virtual void addChat(const QString& text, Rgb color) = 0;
    // Sends one Battle.net message with this id and body.
    virtual void sendMessage(std::uint8_t id, const QByteArray& body) = 0;
    virtual void queueLine(const QString& line, int priority) = 0;
    // [Options] ShowFriendMsgs and CopyFriendLocation.
    virtual bool showFriendMsgs() const = 0;
    virtual bool copyFriendLocation() const = 0;
    // The profile's product, reversed as on the wire ("RATS").
    virtual QString profileProduct() const = 0;
};
