#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class AntiFlood;
class Bot;
class Timer;

// The moderation that runs by the clock or reacts to single lines: the one-second tick
// (the protections' tick, the password grace periods, the open-channel window, timebans
// running out, idle removal), the idle message every 30-second tick, the greeting, quiet
// time, remove-on-yell and the designation of an heir for operator status.
//
// Running timebans are kept in timebans.txt with the moment each ends, so a ban outlives
// a reconnect or a restart and is still lifted: one that ended while the bot was away is
// lifted on the first tick.
class TimedModeration {
public:
    static constexpr int kSecondMs = 1000;
    static constexpr int kIdleTickMs = 30000;

    TimedModeration(Bot& bot, AntiFlood& protections);
    ~TimedModeration();

    void SecondTick();
    void IdleTick();
    void GreetUser(const QString& name, std::uint32_t ping, int access);
    QString ExpandGreetVariables(const QString& text, const QString& user, std::uint32_t ping) const;
    // Store the text and write it to settings.ini ([GreetIdle] GreetMsg, IdleMsg); false
    // when the file could not be written (said in the chat view).
    bool SetGreetMessage(const QString& text);
    bool SetIdleMessage(const QString& text);
    // Each answers whether it punished the speaker (the line is then not a command).
    bool CheckQuietTime(const QString& speaker, const QString& text);
    bool CheckYell(const QString& speaker, const QString& text);
    // Designates `name`, or the first non-operator member with user flag "D" when empty.
    bool DesignateHeir(const QString& name);
    bool ShouldRejoinForOps() const;

    // A server error line: "Unknown command." while a designation is outstanding means the
    // server has no /designate; it is said once and no designation is sent again.
    void noteServerError(const QString& text);
    bool designateRefused() const { return m_designateRefused; }

    // timebans.txt: read at start-up (entries whose time is up are lifted on the next
    // tick), written whenever the table gains or loses an entry and with Save All.
    void loadTimebans();
    bool saveTimebans();

    int idleCounter() const { return m_idleCounter; }

    // Forgets the idle count and what the server said of /designate, and takes the
    // timeban table as saved (the fuzz targets reuse one bot; their timers are restored
    // by the caller).
    void resetState();

private:
    void queue(const QString& line, int priority);
    bool writeGreetIdle(const char* key, const QString& value);
    void timebanTick();
    void idleRemoval();
    // Writes the file when the table changed since the last write.
    void saveTimebansIfChanged();

    Bot& m_bot;
    AntiFlood& m_protections;
    std::unique_ptr<Timer> m_second;
    std::unique_ptr<Timer> m_idle;
    int m_idleCounter = 0;
    bool m_designatePending = false;
    bool m_designateRefused = false;
    std::uint64_t m_savedRevision = 0;
};
