#pragma once

#include "channel/floodmodel.h"
#include "channel/quotaguard.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class Bot;
class Timer;

// The one outgoing queue of chat lines and server commands: 26 slots ordered by
// priority (1 ordinary lines, 2 kicks, 3 bans, 4 urgent), drained no faster than the
// flood model allows. On a server that limits chat by a quota instead, the quota guard
// paces the lines, and the lines it puts aside (dropped lines to send again, pieces of
// split lines, lines that were to go at once) leave before anything in the slots.
class SendQueue {
public:
    static constexpr int kSlots = 26;
    static constexpr int kMaxLineLength = 250;
    // Stands for an empty line: takes a slot and a turn, is never sent.
    static const QString kBlankMarker;

    // What the queue needs from the ban queue of the protections, when there is one.
    struct BanQueueHooks {
        std::function<void()> step;                         // one step, run by every pump
        std::function<void()> clear;                        // emptied with the queue
        std::function<void(const QString& needle)> dropBans; // smart ban
    };

    explicit SendQueue(Bot& bot);
    ~SendQueue();
    // Empties the slots and forgets the flood charge, the load-mode count and the
    // timer, as in a new queue (its senders and hooks stay).
    void resetState();

    // Sends the bytes of one chat line (SID_CHATCOMMAND); drops it while offline.
    void setChatSender(std::function<void(const QByteArray& text)> send) { m_send = std::move(send); }
    void setBanQueueHooks(BanQueueHooks hooks) { m_banQueue = std::move(hooks); }

    void QueueAdd(const QString& text, int priority);
    void QueuePump();
    void QueuePop();
    // Empties the slots, the ban queue and the lines the quota guard put aside.
    void QueueClear();
    // Empties the slots only: the ban queue and the lines put aside stay (flood mode 0).
    void clearSlotsKeepBans() { m_slots.fill(Slot{}); }
    int QueueCount() const;
    void QueueDropBans(const QString& name);
    // Trims and sends one line at once, past the queue; echoes it unless it is a command.
    // On a quota server a line the quota cannot take now is put aside and goes as soon as
    // it can.
    void SendChatLine(const QString& text, bool echo);
    static QByteArray EncodeUtf8(const QString& text);

    FloodModel& flood() { return m_flood; }
    const FloodModel& flood() const { return m_flood; }
    int FloodDelay(int length);
    void DrainFloodBudget();
    // How long `text` (counted as `length` characters by the flood model) must wait: the
    // quota guard's answer on a quota server, else FloodDelay's (which charges the model
    // when it answers 0).
    int lineDelay(const QString& text, int length);

    QuotaGuard& quotaGuard() { return m_guard; }
    const QuotaGuard& quotaGuard() const { return m_guard; }
    // A server error (0x13): the quota's errors put the dropped line aside to go again.
    void noteServerError(const QString& text);
    // A new connection to `server` (entered chat).
    void noteConnectionStarted(const QString& server) { m_guard.startConnection(server); }

    const QString& text(int slot) const { return m_slots[slot].text; }
    int priority(int slot) const { return m_slots[slot].priority; }
    Timer& timer() { return *m_timerQ; }
    int loadModeCount() const { return m_loadModeCount; }
    // One more line sent in load mode; every 17th costs a pause, announced by `notice`.
    void countLoadModeSend(const QString& notice);

private:
    struct Slot {
        QString text;
        int priority = 0;
    };
    bool isDiablo2() const;
    void removeSlot(int index);
    void clearSlots();
    // Sends one trimmed line now and remembers it for the quota guard.
    void transmit(const QuotaGuard::Line& line);
    // Puts a line aside on a quota server and arms the timer for it.
    void putAside(const QuotaGuard::Line& line);
    // Starts TimerQ to run the pump again in `delay` milliseconds.
    void waitAndPump(int delay);

    Bot& m_bot;
    std::array<Slot, kSlots> m_slots;
    FloodModel m_flood;
    QuotaGuard m_guard;
    int m_loadModeCount = 0;
    std::unique_ptr<Timer> m_timerQ;
    std::function<void(const QByteArray&)> m_send;
    BanQueueHooks m_banQueue;
};
