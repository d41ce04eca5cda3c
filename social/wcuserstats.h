#pragma once

#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// One Warcraft III ladder record as the server sent it: the three ladders, wins and
// losses by race, and the arranged teams. The members keep the names scripts use.
class WCUserStats {
public:
    std::uint16_t SOLOwins = 0, SOLOlosses = 0, TEAMwins = 0, TEAMlosses = 0, FFAwins = 0,
                  FFAlosses = 0;
    std::uint8_t SOLOlevel = 0, TEAMlevel = 0, FFAlevel = 0;
    std::uint8_t SOLOXPdecay = 0, TEAMXPdecay = 0, FFAXPdecay = 0;
    std::uint16_t SOLOXP = 0, TEAMXP = 0, FFAXP = 0;
    std::uint32_t SOLOrank = 0, TEAMrank = 0, FFArank = 0;
    std::uint16_t RANDOMwins = 0, RANDOMlosses = 0, HUMANwins = 0, HUMANlosses = 0,
                  ORCwins = 0, ORClosses = 0, UNDEADwins = 0, UNDEADlosses = 0,
                  NIGHTELFwins = 0, NIGHTELFlosses = 0, TOURNAMENTwins = 0,
                  TOURNAMENTlosses = 0;

    std::uint8_t ATrecs() const { return m_atRecs; }
    // Sizes the per-team arrays to `count` entries; 0 leaves them as they are.
    void setATrecs(std::uint8_t count);

    // Per-team values; nothing for an index outside the arrays.
    std::optional<std::uint8_t> ATtype(int i) const { return at(m_teams, i, &Team::type); }
    std::optional<std::uint16_t> ATwins(int i) const { return at(m_teams, i, &Team::wins); }
    std::optional<std::uint16_t> ATlosses(int i) const { return at(m_teams, i, &Team::losses); }
    std::optional<std::uint16_t> ATXP(int i) const { return at(m_teams, i, &Team::xp); }
    std::optional<std::uint8_t> ATlevels(int i) const { return at(m_teams, i, &Team::level); }
    std::optional<std::uint8_t> ATXPdecay(int i) const { return at(m_teams, i, &Team::xpDecay); }
    std::optional<std::uint32_t> ATranks(int i) const { return at(m_teams, i, &Team::rank); }
    std::optional<QString> ATpartners(int i) const { return at(m_teams, i, &Team::partners); }
    // Whole days from the date of the team's last game (a file time, taken as UTC) to
    // `today`.
    std::optional<std::int64_t> ATdays(int i, const QDate& today) const;

    // The setters ignore an index outside the arrays.
    void setATtype(int i, std::uint8_t v) { set(i, &Team::type, v); }
    void setATwins(int i, std::uint16_t v) { set(i, &Team::wins, v); }
    void setATlosses(int i, std::uint16_t v) { set(i, &Team::losses, v); }
    void setATlevels(int i, std::uint8_t v) { set(i, &Team::level, v); }
    void setATXPdecay(int i, std::uint8_t v) { set(i, &Team::xpDecay, v); }
    void setATXP(int i, std::uint16_t v) { set(i, &Team::xp, v); }
    void setATranks(int i, std::uint32_t v) { set(i, &Team::rank, v); }
    void setATpartners(int i, const QString& v) { set(i, &Team::partners, v); }
    // The 8 bytes of a file time as they travel (low DWORD first).
    void setATlastGame(int i, std::uint64_t fileTime) { set(i, &Team::lastGame, fileTime); }

    // Random, human, orc, undead and night-elf games; the tournament is not counted.
    int TotalWins() const;
    int TotalLosses() const;
    // Percentages rounded to two decimals; 0 when there were no games.
    double TotalPercent() const;
    double TournamentPercent() const;

    // The file time's calendar date in UTC.
    static QDate fileTimeDate(std::uint64_t fileTime);

private:
    struct Team {
        std::uint8_t type = 0;
        std::uint16_t wins = 0, losses = 0, xp = 0;
        std::uint8_t level = 0, xpDecay = 0;
        std::uint32_t rank = 0;
        QString partners;
        std::uint64_t lastGame = 0;
    };
    template <typename T>
    static std::optional<T> at(const std::vector<Team>& teams, int i, T Team::*member) {
        if (i < 0 || std::size_t(i) >= teams.size()) return std::nullopt;
        return teams[std::size_t(i)].*member;
    }
    template <typename T, typename V>
    void set(int i, T Team::*member, const V& value) {
        if (i >= 0 && std::size_t(i) < m_teams.size()) m_teams[std::size_t(i)].*member = value;
    }

    std::uint8_t m_atRecs = 0;
    std::vector<Team> m_teams;
};
