#include "channel/channelstateport.h"

#include "channel/events.h"
#include "channel/protectionport.h"
#include "core/bot.h"

bool ChannelStatePort::hasOps() const {
    return m_bot.channel().HasOps;
}

void ChannelStatePort::protectBan(const QString& name, const QString& reason, bool queueWhenBusy) {
    m_bot.protections().ProtectBan(name, reason, queueWhenBusy);
}

bool ChannelStatePort::isBanned(const QString& name) const {
    return m_bot.channelList().isBanned(name);
}

void ChannelStatePort::addBanned(const QString& name) {
    m_bot.channelList().AddBanned(name);
}

void ChannelStatePort::remBanned(const QString& name) {
    m_bot.channelList().RemBanned(name);
}

void ChannelStatePort::clearBanned() {
    m_bot.channelList().ClearBanList();
}

void ChannelStatePort::clearTimeban(const QString& name) {
    const auto& clear = m_bot.events().hooks().ClearTimeban;
    if (clear) clear(name);
}

void ChannelStatePort::setDesignatedHeir(const QString& name) {
    m_bot.events().setDesignatedHeir(name);
}

bool ChannelStatePort::channelSweepWaiting() const {
    return m_bot.protections().channelSweepWaiting();
}

void ChannelStatePort::channelSweepLine(const QString& text) {
    m_bot.protections().ChannelSweepLine(text);
}
