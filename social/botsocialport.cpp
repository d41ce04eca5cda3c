#include "social/botsocialport.h"

#include "access/outgoingqueueport.h"
#include "core/bot.h"
#include "net/packetbuffer.h"
#include "net/tcpconnection.h"

namespace botsocial {

void addChat(Bot& bot, const QString& text, Rgb color, bool moreFollows) {
    bot.AddChat(text, color, moreFollows);
}

void sendMessage(Bot& bot, std::uint8_t id, const QByteArray& body) {
    PacketBuffer& out = bot.connection().packetBuffer();
    out.InsertNonNTString(body);
    out.SendBNCSPacket(id);
}

void queueLine(Bot& bot, const QString& line, int priority) {
    bot.queuePort().queueAdd(line, priority);
}

} // namespace botsocial
