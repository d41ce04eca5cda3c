#pragma once

#include "access/channelport.h"

class Bot;

// The channel as the user lists reach it: operator status and the banned list of the
// channel the bot is in; bans and the channel sweep go to the protections, the
// designated heir and timebans to the chat events and the timed moderation.
class ChannelStatePort final : public ChannelPort {
public:
    explicit ChannelStatePort(Bot& bot) : m_bot(bot) {}

    bool hasOps() const override;
    void protectBan(const QString& name, const QString& reason, bool queueWhenBusy) override;
    bool isBanned(const QString& name) const override;
    void addBanned(const QString& name) override;
    void remBanned(const QString& name) override;
    void clearBanned() override;
    void clearTimeban(const QString& name) override;
    void setDesignatedHeir(const QString& name) override;
    bool channelSweepWaiting() const override;
    void channelSweepLine(const QString& text) override;

private:
    Bot& m_bot;
};
