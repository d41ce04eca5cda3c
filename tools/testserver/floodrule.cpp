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
    FloodVerdict charge(const QByteArray&, std::int64_t) override { return FloodVerdict::Pass; }
};

bool isEmote(const QByteArray& line) {
    const QByteArray lower = line.toLower();
    return lower == "/me" || lower.startsWith("/me ") || lower == "/emote" ||
           lower.startsWith("/emote ");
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
    return std::make_unique<NoFloodAccount>();
}

FloodVerdict DrainingFloodAccount::charge(const QByteArray& line, std::int64_t now) {
    if (m_last)
        m_charge = std::max<std::int64_t>(0, m_charge - std::max<std::int64_t>(0, now - *m_last));
    m_last = m_last ? std::max(*m_last, now) : now;
    m_charge += kBaseCostMs + kPerByteCostMs * line.size();
    return m_charge > kLimitMs ? FloodVerdict::Disconnect : FloodVerdict::Pass;
}

int QuotaFloodAccount::unitsInWindow() const {
    int units = 0;
    for (const Entry& e : m_entries)
        units += e.units;
    return units;
}

FloodVerdict QuotaFloodAccount::charge(const QByteArray& line, std::int64_t now) {
    if (line.size() > kMaxLineBytes) return FloodVerdict::DropSilent;
    while (!m_entries.empty() && now - m_entries.front().at >= kWindowMs)
        m_entries.pop_front();
    const int units =
        isEmote(line) ? kEmoteUnits : int((line.size() + kBytesPerUnit - 1) / kBytesPerUnit);
    m_entries.push_back({now, units});
    const int total = unitsInWindow();
    if (total >= kDisconnectAt) return FloodVerdict::Disconnect;
    if (total >= kDropAt) return FloodVerdict::Drop;
    return FloodVerdict::Pass;
}

} // namespace testserver
