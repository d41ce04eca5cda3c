#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

namespace testserver {

// Which flood limit the chat server enforces on chat lines (SID_CHATCOMMAND).
enum class FloodRuleKind {
    Off,   // every line passes
    Own,   // charge and drain: a line charges time, the charge drains in real time
    Quota, // the server emulator's quota of units per five seconds
};

std::optional<FloodRuleKind> floodRuleFromName(const QString& name);
QString floodRuleName(FloodRuleKind kind);

// What happens to one line.
enum class FloodVerdict {
    Pass,       // the line is handled
    Drop,       // dropped for the quota; the sender is told
    TooLong,    // dropped for its length; the sender is told
    Ignored,    // not even read (too long for the message): dropped without a word
    Disconnect, // the connection is closed
};

struct FloodOutcome {
    FloodVerdict verdict = FloodVerdict::Pass;
    // What the sender is told, as server errors (0x13), in this order.
    QList<QByteArray> errors;
    // A disconnect is announced with SID_FLOODDETECTED; the emulator only closes.
    bool floodNotice = false;
};

// One client's flood account under one rule. `now` is in milliseconds on any clock
// that does not go backwards; `inChannel` says whether the sender is in a channel.
class FloodAccount {
public:
    virtual ~FloodAccount() = default;
    virtual FloodOutcome charge(const QByteArray& line, std::int64_t now, bool inChannel) = 0;

    static std::unique_ptr<FloodAccount> create(FloodRuleKind kind);
};

// Charge and drain. Every line adds kBaseCostMs + kPerByteCostMs per byte to the
// client's charge; the charge drains by one millisecond every millisecond. A charge above
// kLimitMs disconnects. So a client may keep up one short line every 1.2 s (one line of
// 200 bytes every 3.2 s) and may send five lines of 20 bytes at once on an empty charge;
// lines of 20 bytes ten a second are cut at the seventh.
class DrainingFloodAccount final : public FloodAccount {
public:
    static constexpr std::int64_t kBaseCostMs = 1200;
    static constexpr std::int64_t kPerByteCostMs = 10;
    static constexpr std::int64_t kLimitMs = 8000;

    FloodOutcome charge(const QByteArray& line, std::int64_t now, bool inChannel) override;
    std::int64_t outstanding() const { return m_charge; }

private:
    std::int64_t m_charge = 0;
    std::optional<std::int64_t> m_last;
};

// The emulator's quota, as its defaults set it:
// - a text costs ceil(bytes / 40) units, at least one, counted even when it is dropped;
// - time is counted in whole seconds: units of second s expire at second s + 5, so they
//   stay between four and five seconds after their line;
// - when the units in the window reach 5 the text is dropped with kQuotaText, at 10 the
//   client is disconnected;
// - a text over 200 bytes is dropped uncharged with kLineTooLongText;
// - a command ("/" line) is charged as a whole, and a failed charge adds kCommandTooFastText;
//   an emote ("/me", "/emote") that passes is charged a second time for its message (the
//   words after the command joined by single blanks);
// - talk is charged only in a channel;
// - a message longer than 255 bytes is not read at all, so nothing is charged or said.
class QuotaFloodAccount final : public FloodAccount {
public:
    static constexpr int kBytesPerUnit = 40;
    static constexpr std::int64_t kWindowSeconds = 5;
    static constexpr int kDropAt = 5;
    static constexpr int kDisconnectAt = 10;
    static constexpr int kMaxLineBytes = 200;
    static constexpr int kMaxMessageBytes = 255;
    static constexpr const char* kQuotaText = "Your message quota has been exceeded!";
    static constexpr const char* kLineTooLongText = "Your line length quota has been exceeded!";
    static constexpr const char* kCommandTooFastText =
        "You are sending commands to PvPGN Realm too quickly and risk being disconnected for "
        "flooding. Please slow down.";

    // The units one text costs.
    static int unitsOf(const QByteArray& text);
    // The message of an emote command, or nullopt when `line` is not one.
    static std::optional<QByteArray> emoteMessage(const QByteArray& line);

    FloodOutcome charge(const QByteArray& line, std::int64_t now, bool inChannel) override;
    int unitsInWindow() const;

private:
    // One charge of `text` at `now`: the emulator's quota check.
    FloodOutcome tally(const QByteArray& text, std::int64_t now);

    struct Entry {
        std::int64_t second;
        int units;
    };
    std::deque<Entry> m_entries;
};

} // namespace testserver
