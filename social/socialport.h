#pragma once

#include "core/colors.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// What the friends list and the profile lookups need from the rest of the bot: the chat
// view, the Battle.net connection and the outgoing queue.
class SocialPort {
public:
    virtual ~SocialPort() = default;
    virtual void addChat(const QString& text, Rgb color) = 0;
    // Shows `text` and keeps the line open for the next piece.
    virtual void addChatPiece(const QString& text, Rgb color) = 0;
    // Sends one Battle.net message with this id and body.
    virtual void sendMessage(std::uint8_t id, const QByteArray& body) = 0;
    virtual void queueLine(const QString& line, int priority) = 0;
};
