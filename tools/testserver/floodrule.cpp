/*
 * Judges chat lines against a flood limit and says whether a line passes, is dropped or ends the
 * connection. create() turns a rule into an account object that keeps one client's history;
 * charge() updates that history and returns the verdict with the texts for the sender. The
 * draining account remembers one charge and a time, the quota account a queue of charges, oldest
 * first.
 */
#include "testserver/floodrule.h"

namespace testserver {

std::optional<FloodRuleKind> floodRuleFromName(const QString& name) {
    const QString n = name.trimmed().toLower();
    if (n == u"off") return FloodRuleKind::Off;
    if (n == u"own") return FloodRuleKind::Own;
    if (n == u"quota") return FloodRuleKind::Quota;
    return std::nullopt;
}

QString floodRuleName(FloodRuleKind kind) {
    switch (kind) {
    case FloodRuleKind::Off:
        return QStringLiteral("off");
    case FloodRuleKind::Own:
        return QStringLiteral("own");
    case FloodRuleKind::Quota:
        return QStringLiteral("quota");
    }
    return {};
}

namespace {

class NoFloodAccount final : public FloodAccount {
public:
    FloodOutcome charge(const QByteArray&, std::int64_t, bool) override { return {}; }
};

// Whole seconds, rounded down also before zero.
std::int64_t secondOf(std::int64_t ms) { return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000); }

// Whether `line` begins with the command `word` ("/me") followed by a blank or nothing,
// without regard to case.
bool startsWithCommand(const QByteArray& line, const char* word) {
    const QByteArray w(word);
    return line.size() >= w.size() && line.left(w.size()).compare(w, Qt::CaseInsensitive) == 0 &&
           (line.size() == w.size() || line.at(w.size()) == ' ');
}

} // namespace

std::unique_ptr<FloodAccount> FloodAccount::create(FloodRuleKind kind) {
    switch (kind) {
    case FloodRuleKind::Own:
        return std::make_unique<DrainingFloodAccount>();
    case FloodRuleKind::Quota:
        return std::make_unique<QuotaFloodAccount>();
    case FloodRuleKind::Off:
        break;
    }
    // Never null: for Off, or a value outside the enumerators, the caller gets an account that
    // passes every line.
    return std::make_unique<NoFloodAccount>();
}

FloodOutcome DrainingFloodAccount::charge(const QByteArray& line, std::int64_t now, bool) {
    // Drains before the new cost is added. The outer max keeps idle time from building up credit,
    // the inner one ignores a clock that went back.
    if (m_last)
        m_charge = std::max<std::int64_t>(0, m_charge - std::max<std::int64_t>(0, now - *m_last));
    m_last = m_last ? std::max(*m_last, now) : now;
    // Twenty bytes cost 1200 + 200 = 1400. At ten lines a second the sixth brings the charge to
    // 8400 - 500 = 7900 and passes, the seventh to 9200 and disconnects.
    m_charge += kBaseCostMs + kPerByteCostMs * line.size();
    if (m_charge > kLimitMs) return {FloodVerdict::Disconnect, {}, true};
    return {};
}

int QuotaFloodAccount::unitsOf(const QByteArray& text) {
    // Rounds up: 40 bytes cost 1 unit, 41 bytes cost 80 / 40 = 2.
    return text.size() > kBytesPerUnit ? int((text.size() + kBytesPerUnit - 1) / kBytesPerUnit)
                                       : 1;
}

std::optional<QByteArray> QuotaFloodAccount::emoteMessage(const QByteArray& line) {
    if (!startsWithCommand(line, "/me") && !startsWithCommand(line, "/emote")) return std::nullopt;
    QList<QByteArray> words = line.simplified().split(' ');
    words.removeFirst();
    return words.join(' ');
}

int QuotaFloodAccount::unitsInWindow() const {
    int units = 0;
    for (const Entry& e : m_entries)
        units += e.units;
    return units;
}

FloodOutcome QuotaFloodAccount::tally(const QByteArray& text, std::int64_t now) {
    if (text.size() > kMaxLineBytes) return {FloodVerdict::TooLong, {kLineTooLongText}};
    const std::int64_t second = secondOf(now);
    // A text at 10.9 s counts for second 10 and leaves the window at 15.0 s.
    while (!m_entries.empty() && second >= m_entries.front().second + kWindowSeconds)
        m_entries.pop_front();
    m_entries.push_back({second, unitsOf(text)});
    const int total = unitsInWindow();
    // The higher limit is tested first, since a total of 10 also reaches kDropAt.
    if (total >= kDisconnectAt) return {FloodVerdict::Disconnect, {kQuotaText}};
    if (total >= kDropAt) return {FloodVerdict::Drop, {kQuotaText}};
    return {};
}

FloodOutcome QuotaFloodAccount::charge(const QByteArray& line, std::int64_t now, bool inChannel) {
    if (line.size() > kMaxMessageBytes) return {FloodVerdict::Ignored, {}};
    if (!line.startsWith('/')) return inChannel ? tally(line, now) : FloodOutcome{};
    FloodOutcome outcome = tally(line, now);
    if (outcome.verdict != FloodVerdict::Pass) {
        outcome.errors.append(kCommandTooFastText);
        return outcome;
    }
    const std::optional<QByteArray> message = emoteMessage(line);
    // On an empty window "/me hi" costs 1 + 1 units, so the third in a row brings the total to 5
    // and is dropped as a command.
    if (!message || message->isEmpty() || !inChannel) return outcome;
    return tally(*message, now);
}

} // namespace testserver
