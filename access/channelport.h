#pragma once

#include <QString>

// What the user lists need from the channel: operator status, the channel's banned
// list, the protections' ban, the timed moderation and the channel sweep. The channel
// subsystem implements it and hands it to Bot::setChannelPort; until then this base
// class stands in: no operator status, an empty banned list, nothing sent.
class ChannelPort {
public:
    virtual ~ChannelPort() = default;

    // HasOps: the bot holds operator status in its channel.
    virtual bool hasOps() const { return false; }

    // ProtectBan: the one ban-with-reason of the automatic protections (it refuses
    // safelisted users, sends or parks the ban, and records it with AddRecentBan).
    virtual void protectBan(const QString& name, const QString& reason, bool queueWhenBusy) {
        (void)name, (void)reason, (void)queueWhenBusy;
    }

    // The channel's banned list (AddBanned, RemBanned, isBanned, ClearBanList).
    virtual bool isBanned(const QString& name) const {
        (void)name;
        return false;
    }
    virtual void addBanned(const QString& name) { (void)name; }
    virtual void remBanned(const QString& name) { (void)name; }
    virtual void clearBanned() {}

    // Timed moderation: forget a user's timeban; remember the designated heir.
    virtual void clearTimeban(const QString& name) { (void)name; }
    virtual void setDesignatedHeir(const QString& name) { (void)name; }

    // The channel sweep: whether it waits for the server's user list, and one line of it.
    virtual bool channelSweepWaiting() const { return false; }
    virtual void channelSweepLine(const QString& text) { (void)text; }
};
