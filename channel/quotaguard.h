#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>

// Some servers (the server emulators) do not pace chat by a charge that drains, as the
// flood model assumes, but by a quota: each line costs units by its length, units stay
// about five seconds, and a line that brings the units in the window to five is dropped
// with "Your message quota has been exceeded!" (at ten the connection is closed). Lines
// over 200 bytes are dropped with "Your line length quota has been exceeded!", and lines
// too long for the message are not read at all.
//
// The guard learns of such a server from the first of those two errors, or from an
// unreadable error where the quota may have dropped a line (some builds of the emulator
// send bytes of freed memory in place of their texts). It remembers the lines recently
// sent, so that the line each error stands for is sent again, in its place and once.
// From then on it paces the lines to the quota and splits the ones no quota window can
// hold. Until a server shows itself this way the guard only remembers: the quota would
// slow lines of 81 to 160 bytes on servers that use the flood model, and split lines
// those servers take whole.
//
// Pure logic on the 32-bit tick count: the send queue owns it and does the sending.
class QuotaGuard {
public:
    static constexpr int kBytesPerUnit = 40;
    static constexpr int kDropAt = 5; // units in the window at which a line is dropped
    static constexpr int kMaxUnits = kDropAt - 1;
    static constexpr int kMaxLineBytes = 200;    // longer: dropped with the length error
    static constexpr int kMaxMessageBytes = 255; // longer: not read at all
    static constexpr int kMaxPieceBytes = kMaxUnits * kBytesPerUnit;
    // The server counts whole seconds, so a unit stays at most five seconds after the
    // server read its line. The margin covers lines that take longer to arrive than the
    // line whose units they wait for; each drop while pacing doubles it.
    static constexpr std::int64_t kWindowMs = 5000;
    static constexpr std::int64_t kFirstMarginMs = 200;
    static constexpr std::int64_t kMaxMarginMs = 3200;
    // How long a sent line is remembered: an error arrives within a round trip.
    static constexpr std::int64_t kMemoryMs = 20000;
    static const QString kQuotaText;
    static const QString kLineTooLongText;

    // One line for the server. `order` places it among the others: lines sent again and
    // the pieces of a split line go out in this order.
    struct Line {
        QString text;
        bool echo = false; // shown in the chat view when it goes
        std::uint64_t order = 0;
    };

    // What becomes of a line on a quota server: the pieces to send in its place, and
    // when a command had to be cut short, the text cut away.
    struct Split {
        QStringList pieces;
        QString cutAway;
    };

    // The units the server charges for one line, by its bytes as sent: ceil(bytes / 40),
    // at least one; an emote ("/me", "/emote") is charged once whole and once more for
    // its message.
    static int unitsOf(const QByteArray& bytes);
    // Whether the server takes `text` whole: at most 200 bytes and at most four units.
    static bool fits(const QString& text);
    // Splits `text` so that every piece fits. Talk is cut at blanks where it can, into
    // pieces of at most 160 bytes; a whisper keeps "/w name " before each piece and an
    // emote its command. Any other command cannot be split: it is cut short.
    static Split split(const QString& text);

    // Whether a quota server has shown itself on this server.
    bool active() const { return m_active; }
    // A new connection to `server`: nothing sent on it yet. What was learnt holds while
    // the server stays the same.
    void startConnection(const QString& server);

    // A new place in the order, for a line about to be sent or put aside.
    std::uint64_t nextOrder() { return (++m_orderCounter) << 8; }

    // `line` went out as `bytes` at `now`.
    void noteSent(const Line& line, const QByteArray& bytes, std::uint32_t now);
    // Milliseconds before `bytes` may go without being dropped: 0 when it may go now or
    // while no quota server has shown itself.
    std::int64_t delay(const QByteArray& bytes, std::uint32_t now) const;

    // A server error. When it is one of the quota's, answers true: the line it stands for
    // is put aside to be sent again (split when it must be), and the guard paces from
    // now on. `firstTime` tells whether this error showed the quota.
    //
    // Some builds of the emulator send its texts unreadable (bytes of freed memory where
    // the text should be). An unreadable error stands for a drop when a line the quota
    // may have dropped waits for its answer: one over 200 bytes, or one that brought the
    // units in its window to five.
    bool onServerError(const QString& text, std::uint32_t now, bool* firstTime = nullptr);
    // Not a text a server writes: empty or blank, with a control character, or one word
    // with letters beyond ASCII.
    static bool isUnreadable(const QString& text);

    // Lines waiting to go before anything in the queue, in their order.
    bool hasPending() const { return !m_pending.empty(); }
    const Line& nextPending() const { return m_pending.front(); }
    Line takePending();
    // Puts `line` aside, split when the server could not take it whole; answers the
    // text cut from a command that had to be shortened ("" when nothing was).
    QString putAside(Line line);
    void clearPending() { m_pending.clear(); }
    int pendingCount() const { return int(m_pending.size()); }

    std::int64_t marginMs() const { return m_marginMs; }

private:
    struct Sent {
        Line line;
        std::uint32_t at = 0;
        int units = 0;
        int bytes = 0;
        bool answered = false; // an error was matched to it: it is not matched again
    };

    enum class ErrorKind { Quota, Length, Unreadable };
    // How long after a dropped command its warning may still come.
    static constexpr std::int64_t kWarningMs = 2000;

    std::int64_t holdMs() const { return kWindowMs + m_marginMs; }
    // The units in the window that `sent` closed, its own among them.
    int unitsBefore(const Sent& sent) const;
    // The line an error of `kind` stands for, or none.
    Sent* droppedLine(ErrorKind kind);
    void forget(std::uint32_t now);
    void insertPending(Line line);
    void sendAgain(Sent& sent);

    bool m_active = false;
    QString m_server;
    std::int64_t m_marginMs = kFirstMarginMs;
    bool m_blocked = false;
    std::uint32_t m_blockedUntil = 0;
    bool m_warningDue = false; // a dropped command's unreadable warning is still to come
    std::uint32_t m_warningUntil = 0;
    std::uint64_t m_orderCounter = 0;
    std::deque<Sent> m_sent; // oldest first
    std::deque<Line> m_pending;
};
