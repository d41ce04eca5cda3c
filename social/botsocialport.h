#pragma once

#include "core/colors.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class Bot;

// The chat view, the Battle.net connection and the outgoing queue of the running bot, as
// every social port (friends, profiles, clan) offers them.
namespace botsocial {
void addChat(Bot& bot, const QString& text, Rgb color, bool moreFollows);
void sendMessage(Bot& bot, std::uint8_t id, const QByteArray& body);
void queueLine(Bot& bot, const QString& line, int priority);
} // namespace botsocial

// `Port` (a SocialPort) on the running bot; the subsystem's own members come on top.
template <class Port>
class BotSocialPort : public Port {
public:
    explicit BotSocialPort(Bot& bot) : m_bot(bot) {}
    void addChat(const QString& text, Rgb color) override {
        botsocial::addChat(m_bot, text, color, false);
    }
    void addChatPiece(const QString& text, Rgb color) override {
        botsocial::addChat(m_bot, text, color, true);
    }
    void sendMessage(std::uint8_t id, const QByteArray& body) override {
        botsocial::sendMessage(m_bot, id, body);
    }
    void queueLine(const QString& line, int priority) override {
        botsocial::queueLine(m_bot, line, priority);
    }

protected:
    Bot& m_bot;
};
