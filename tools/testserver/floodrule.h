#pragma once

#include <QByteArray>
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
    Drop,       // the line is dropped; the sender is told
    DropSilent, // the line is dropped without a word
    Disconnect, // the connection is closed
};

// One client's flood account under one rule. `now` is in milliseconds on any clock
// that does not go backwards.
class FloodAccount {
public:
    virtual ~FloodAccount() = default;
    virtual FloodVerdict charge(const QByteArray& line, std::int64_t now) = 0;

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

    FloodVerdict charge(const QByteArray& line, std::int64_t now) override;
    std::int64_t outstanding() const { return m_charge; }

private:
    std::int64_t m_charge = 0;
    std::optional<std::int64_t> m_last;
};

// The emulator's quota: a line costs ceil(bytes / 40) units ("/me" lines 2), counted
// even when the line is dropped; units expire five seconds after their line. At 5 units
// in the window a line is dropped with kQuotaText, at 10 the client is disconnected.
// Lines over 200 bytes are dropped without a charge.
class QuotaFloodAccount final : public FloodAccount {
public:
    static constexpr int kBytesPerUnit = 40;
    static constexpr int kEmoteUnits = 2;
    static constexpr std::int64_t kWindowMs = 5000;
    static constexpr int kDropAt = 5;
    static constexpr int kDisconnectAt = 10;
    static constexpr int kMaxLineBytes = 200;
    static constexpr const char* kQuotaText = "Your message quota has been exceeded!";

    FloodVerdict charge(const QByteArray& line, std::int64_t now) override;
    int unitsInWindow() const;

private:
    struct Entry {
        std::int64_t at;
        int units;
    };
    std::deque<Entry> m_entries;
};

} // namespace testserver
