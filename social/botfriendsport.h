#pragma once

#include "social/friendsport.h"

class Bot;

// The friends list's and the profile lookups' port on the running bot.
class BotFriendsPort final : public FriendsPort {
public:
    explicit BotFriendsPort(Bot& bot) : m_bot(bot) {}
    void addChat(const QString& text, Rgb color) override;
    void addChatPiece(const QString& text, Rgb color) override;
    void sendMessage(std::uint8_t id, const QByteArray& body) override;
    void queueLine(const QString& line, int priority) override;
    bool showFriendMsgs() const override;
    bool copyFriendLocation() const override;
    QString profileProduct() const override;

private:
    Bot& m_bot;
};
