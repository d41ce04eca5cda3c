#include "social/botfriendsport.h"

#include "access/outgoingqueueport.h"
#include "core/bot.h"
#include "net/packetbuffer.h"
#include "net/tcpconnection.h"

void BotFriendsPort::addChat(const QString& text, Rgb color) {
    m_bot.AddChat(text, color);
}

void BotFriendsPort::addChatPiece(const QString& text, Rgb color) {
    m_bot.AddChat(text, color, true);
}

void BotFriendsPort::sendMessage(std::uint8_t id, const QByteArray& body) {
    PacketBuffer& out = m_bot.connection().packetBuffer();
    out.InsertNonNTString(body);
    out.SendBNCSPacket(id);
}

void BotFriendsPort::queueLine(const QString& line, int priority) {
    m_bot.queuePort().queueAdd(line, priority);
}

bool BotFriendsPort::showFriendMsgs() const {
    return m_bot.settings().ShowFriendMsgs;
}

bool BotFriendsPort::copyFriendLocation() const {
    return m_bot.settings().CopyFriendLocation;
}

QString BotFriendsPort::profileProduct() const {
    return m_bot.profile().product;
}
