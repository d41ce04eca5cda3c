#include "social/wcuserstats.h"

#include <cmath>

namespace {

double percent(int wins, int losses) {
    if (wins + losses == 0) return 0;
    // Half-way cases round to even, as the scripting language's Round does.
    return std::nearbyint(double(wins) * 100.0 / double(wins + losses) * 100.0) / 100.0;
}

} // namespace

void WCUserStats::setATrecs(std::uint8_t count) {
    m_atRecs = count;
    if (count != 0) m_teams.assign(count, Team{});
}

std::optional<std::int64_t> WCUserStats::ATdays(int i, const QDate& today) const {
    const std::optional<std::uint64_t> lastGame = at(m_teams, i, &Team::lastGame);
    if (!lastGame) return std::nullopt;
    return fileTimeDate(*lastGame).daysTo(today);
}

int WCUserStats::TotalWins() const {
    return RANDOMwins + HUMANwins + ORCwins + UNDEADwins + NIGHTELFwins;
}

int WCUserStats::TotalLosses() const {
    return RANDOMlosses + HUMANlosses + ORClosses + UNDEADlosses + NIGHTELFlosses;
}

double WCUserStats::TotalPercent() const {
    return percent(TotalWins(), TotalLosses());
}

double WCUserStats::TournamentPercent() const {
    return percent(TOURNAMENTwins, TOURNAMENTlosses);
}

QDate WCUserStats::fileTimeDate(std::uint64_t fileTime) {
    // 100-ns intervals since 1601-01-01; whole days are enough for a date.
    constexpr std::uint64_t kTicksPerDay = 864'000'000'000ull;
    return QDate(1601, 1, 1).addDays(std::int64_t(fileTime / kTicksPerDay));
}
