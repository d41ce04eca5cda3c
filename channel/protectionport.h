#pragma once

#include <QString>

#include <cstdint>

// What the chat-event handlers need from the channel protections and the join handling.
// The protections implement it and hand it to Bot::setProtections; until then this base
// class stands in: no check ever bans, no drop protection is on, and a join is only
// listed and shown by the chat-event handlers themselves (handlesJoins() is false).
class ProtectionPort {
public:
    virtual ~ProtectionPort() = default;

    // Talk and emotes. Each returns whether it banned the speaker.
    virtual bool CheckFastTalk(const QString& name) { return (void)name, false; }
    virtual bool CheckRepeat(const QString& name, const QString& text) {
        return (void)name, (void)text, false;
    }
    virtual bool CheckSpam(const QString& name) { return (void)name, false; }

    // Leaves: the fast join-and-leave check; a leaving user no longer owes the password.
    virtual void CheckFastLeave(const QString& name) { (void)name; }
    virtual void ForgetPending(const QString& name) { (void)name; }

    // Whispers: the channel password check runs before anything else sees a whisper.
    virtual void CheckPasswordWhisper(const QString& text, const QString& name) {
        (void)text, (void)name;
    }

    // Drop protections: while on, talk/emotes/whispers (spam) or joins/leaves (mass load)
    // are handled silently.
    virtual bool SpamDrop() const { return false; }
    virtual bool MassLoadDrop() const { return false; }

    // The last tracked join, for the join filter of talk and leave lines.
    virtual QString LastJoinName() const { return {}; }
    virtual std::uint32_t LastJoinTick() const { return 0; }

    // The one ban-with-reason of the automatic protections.
    virtual void ProtectBan(const QString& name, const QString& reason, bool queueWhenBusy) {
        (void)name, (void)reason, (void)queueWhenBusy;
    }

    // The channel sweep: whether it waits for the server's answer, and ending it when the
    // server reports an error instead.
    virtual bool channelSweepWaiting() const { return false; }
    virtual void endChannelSweep() {}
    // One server information line (not a ban notice) while the sweep waits.
    virtual void ChannelSweepLine(const QString& text) { (void)text; }

    // Join handling. When handlesJoins() is true, a join event (0x02) runs the pre-checks
    // and then OnUserJoin, which lists and shows the user itself.
    virtual bool handlesJoins() const { return false; }
    virtual void joinPreChecks(const QString& name, const QString& rawName) {
        (void)name, (void)rawName;
    }
    virtual void OnUserJoin(const QString& name, const QString& rawName, std::uint32_t flags,
                            const QString& statstring, std::uint32_t ping) {
        (void)name, (void)rawName, (void)flags, (void)statstring, (void)ping;
    }
    // The bot check on a member (ping and flags typical of bots; the ping as the server's
    // signed value); true when it banned.
    virtual bool CheckBotBan(const QString& name, std::int64_t ping, std::uint32_t flags) {
        return (void)name, (void)ping, (void)flags, false;
    }
};
