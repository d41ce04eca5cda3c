#pragma once

#include "channel/joinhandling.h"
#include "channel/protectionport.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class Bot;
class Timer;

// The automatic channel protections: speech, join and leave checks, the one
// ban-with-reason of them all with its small ban queue, the drop protections that stop
// answering a flood, password protection and the channel sweep.
class AntiFlood final : public ProtectionPort {
public:
    // The ban queue has six slots, but only the first four are ever filled: a fifth
    // waiting ban goes to the send queue instead.
    static constexpr int kBanSlots = 6;
    static constexpr int kBanSlotsUsed = 4;
    static constexpr int kMaxBanLine = 200;

    enum class SweepMode { None = 0, Ban = 1, Squelch = 2, BanAndList = 3, SquelchAndList = 4 };

    explicit AntiFlood(Bot& bot);
    ~AntiFlood() override;
    // Forgets everything since construction: counters, histories, the ban queue, the
    // sweep and the timers, as in a new object. (The fuzz targets reuse one bot.)
    void resetState();

    // --- ProtectionPort ---
    bool CheckFastTalk(const QString& name) override;
    bool CheckRepeat(const QString& name, const QString& text) override;
    bool CheckSpam(const QString& name) override;
    void CheckFastLeave(const QString& name) override;
    void ForgetPending(const QString& name) override;
    void CheckPasswordWhisper(const QString& text, const QString& name) override;
    bool SpamDrop() const override { return m_spamDrop; }
    bool MassLoadDrop() const override { return m_massLoadDrop; }
    QString LastJoinName() const override { return m_lastJoinName; }
    std::uint32_t LastJoinTick() const override { return m_lastJoinTick; }
    void ProtectBan(const QString& name, const QString& reason, bool queueWhenBusy) override;
    // ProtectBan, answering whether a ban was sent or queued (not without operator
    // status, for the safelisted, or when busy and not to be queued).
    bool protectBanIssued(const QString& name, const QString& reason, bool queueWhenBusy);
    bool channelSweepWaiting() const override { return m_sweepMode != SweepMode::None; }
    void endChannelSweep() override;
    void ChannelSweepLine(const QString& text) override;
    bool handlesJoins() const override { return true; }
    void joinPreChecks(const QString& name, const QString& rawName) override;
    void OnUserJoin(const QString& name, const QString& rawName, std::uint32_t flags,
                    const QString& statstring, std::uint32_t ping) override;

    // --- checks called from the join handling ---
    bool CheckBotBan(const QString& name, std::int64_t ping, std::uint32_t flags) override;
    bool CheckRejoin(const QString& name);
    // Counts a join; true when the joiner is to be banned as part of a mass load.
    bool CheckMassLoad();
    bool CheckChannelPassword(const QString& name);
    void AuthorizeUser(const QString& name);

    // --- the ban queue ---
    void BanQueueAdd(const QString& line);
    void BanQueueStep();
    const QString& banSlot(int index) const { return m_banQueue[std::size_t(index)]; }

    // --- the sweep, the tick, the status ---
    void StartChannelSweep(const QString& channel, int access, SweepMode mode);
    SweepMode sweepMode() const { return m_sweepMode; }
    // Once a second, run by the timed moderation's tick (or by the protections' own
    // timer while nothing else runs it, see setOwnTick).
    void ProtectionTick();
    // Counts down the password grace periods (mode 1) and bans who let theirs run out,
    // and the open-channel window.
    void PassLimitTick();
    // Switches the own one-second timer that runs ProtectionTick and PassLimitTick; the
    // timed moderation switches it off and runs both from its own tick.
    void setOwnTick(bool on);
    QString ProtectionStatus() const;
    void ProtectionPreset(bool on);
    // Load mode on or off, with its notices; the member list switches it through here.
    void SetLoadMode(bool on);

    // --- run-time modes kept here ---
    int passwordMode() const { return m_passwordMode; }
    void setPasswordMode(int mode) { m_passwordMode = mode; }
    bool efpFirstArmed() const { return m_efpFirstArmed; }
    void setEfpFirstArmed(bool armed) { m_efpFirstArmed = armed; }
    int rejoinCount() const { return m_rejoinCount; }
    std::uint32_t prevJoinTick() const { return m_prevJoinTick; }
    double spamCounter() const { return m_spamTenths / 10.0; }
    int massLoadCounter() const { return m_massLoadCounter; }
    const QStringList& authorised() const { return m_authorised; }
    void clearAuthorised() { m_authorised.clear(); }
    // Seconds each user still has to whisper the password (mode 1).
    int passLimitSeconds(const QString& name) const;
    const std::array<QString, 5>& passwordBanned() const { return m_passwordBanned; }
    const std::array<QString, 5>& history() const { return m_history; }
    // Seconds the clan channel stays public after the password was whispered (mode 3).
    int openChannelSeconds() const { return m_openChannelSeconds; }
    // The open command: the clan channel stays public this long, then is made private.
    void setOpenChannelSeconds(int seconds) { m_openChannelSeconds = seconds; }

    // Scripting is switched off by the protection preset and load mode; the script host
    // answers here when it exists.
    void setScriptingSwitch(std::function<void(bool on)> sw) { m_scriptingSwitch = std::move(sw); }

    JoinHandling& joins() { return *m_joins; }

private:
    void endSweep(const QString& notice);
    void queueLine(const QString& line, int priority);
    void sendNow(const QString& line);
    bool scriptingWanted() const;

    Bot& m_bot;
    std::unique_ptr<JoinHandling> m_joins;

    // joins
    QString m_lastJoinName;
    std::uint32_t m_lastJoinTick = 0;
    std::uint32_t m_prevJoinTick = 0;
    int m_rejoinCount = 0;
    bool m_efpFirstArmed = false;

    // speech
    QString m_lastSpeaker;
    int m_speakerRun = 0;
    std::uint32_t m_runClock = 0;
    int m_spamTenths = 0;
    bool m_spamDrop = false;
    std::array<QString, 5> m_history; // newest first
    int m_tickCounter = 0;

    // mass load
    int m_massLoadCounter = 0;
    bool m_massLoadDrop = false;

    std::array<QString, kBanSlots> m_banQueue;

    // password protection
    int m_passwordMode = 0;
    QStringList m_authorised;
    struct PassLimit {
        QString name;
        int seconds = 0;
    };
    std::vector<PassLimit> m_passLimits;
    std::array<QString, 5> m_passwordBanned;
    int m_openChannelSeconds = 0;

    // sweep
    SweepMode m_sweepMode = SweepMode::None;
    int m_sweepAccess = 0;
    std::unique_ptr<Timer> m_sweepTimer;

    std::unique_ptr<Timer> m_tick;
    bool m_ownTick = true;
    std::function<void(bool)> m_scriptingSwitch;
};
