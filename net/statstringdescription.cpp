#include "net/statstringdescription.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace {

QString reversed(QString text) {
    std::reverse(text.begin(), text.end());
    return text;
}

struct Tournament {
    const char* statstringCode;
    const char* tag;
    const char* code;
};
// Searched in this order; the first one found anywhere in the statstring counts.
constexpr std::array<Tournament, 6> kTournaments = {{
    {"LPCW", "[WCG Player]", "WCPL"},
    {"FRCW", "[WCG Referee]", "WCRF"},
    {"GPCW", "[WCG Player]", "WCPG"},
    {"OGCW", "[WCG Gold Medalist]", "WCGO"},
    {"ISCW", "[WCG Silver Medalist]", "WCSI"},
    {"RBCW", "[WCG Bronze Medalist]", "WCBR"},
}};

struct RaceIcons {
    char letter;
    const char* race;
    std::array<const char*, 4> reignOfChaos; // tiers 2 to 5; empty: none
    std::array<const char*, 5> frozenThrone; // tiers 2 to 6
};
constexpr std::array<RaceIcons, 6> kIcons = {{
    {'R',
     "Random",
     {"Green Dragon Whelp", "Blue Dragon", "Red Dragon", "Deathwing"},
     {"Myrmidon", "Siren", "Dragon Turtle", "Sea Witch", "Illidan"}},
    {'N',
     "Night Elves",
     {"Archer", "Druid of the Claw", "Priestess of the Moon", "Furion Stormrage"},
     {"Huntress", "Druid of the Talon", "Dryad", "Keeper of the Grove", "Maiev"}},
    {'O',
     "Orc",
     {"Grunt", "Tauren", "Far Seer", "Thrall"},
     {"Troll Headhunter", "Shaman", "Spirit Walker", "Shadow Hunter", "Rexxar"}},
    {'U',
     "Undead",
     {"Ghoul", "Abomination", "Lich", "Tichondrius"},
     {"Crypt Fiend", "Banshee", "Destroyer", "Crypt Lord", "Sylvanas"}},
    {'H',
     "Human",
     {"Footman", "Knight", "Archmage", "Medivh"},
     {"Rifleman", "Sorceress", "Spellbreak", "Blood Mage", "Jaina"}},
    {'D',
     "Tournament",
     {"", "", "", ""},
     {"Felguard", "Infernal", "Doomguard", "Pit Lord", "Archimonde"}},
}};

// The icon and race for a tier character and race letter; false when the pair has no
// icon in this product.
bool findIcon(bool frozenThrone, QChar tier, QChar raceLetter, QString* icon, QString* race) {
    for (const RaceIcons& r : kIcons) {
        if (raceLetter != QLatin1Char(r.letter)) continue;
        if (!frozenThrone && r.reignOfChaos[0][0] == '\0') return false;
        const int t = tier.digitValue();
        const int highest = frozenThrone ? 6 : 5;
        if (t < 1 || t > highest) return false;
        *race = QString::fromLatin1(r.race);
        *icon = t == 1 ? QStringLiteral("Peon")
                       : QString::fromLatin1(frozenThrone ? r.frozenThrone[std::size_t(t - 2)]
                                                          : r.reignOfChaos[std::size_t(t - 2)]);
        return true;
    }
    return false;
}

QString starcraftRecord(const QStringList& fields) {
    const QString wins = fields.size() > 3 ? fields[3] : QStringLiteral("0");
    QString text = QStringLiteral("(") + wins + QStringLiteral(" wins");
    if (fields.size() > 1) {
        bool ok = false;
        const qlonglong rating = fields[1].toLongLong(&ok);
        if (ok && rating > 0)
            text += QStringLiteral(" and ") + fields[1] + QStringLiteral(" rating on ladder");
    }
    return text + QStringLiteral(")");
}

} // namespace

StatstringDescription StatstringDescription::describe(const QString& statstring) {
    StatstringDescription d;
    const QStringList fields = statstring.split(QLatin1Char(' '));

    int tournament = 0;
    for (std::size_t i = 0; i < kTournaments.size() && tournament == 0; ++i)
        if (statstring.contains(QLatin1String(kTournaments[i].statstringCode)))
            tournament = int(i) + 1;

    const QString product = reversed(statstring.left(4));
    QString text;
    if (product == QLatin1String("STAR")) {
        text = QStringLiteral("Starcraft") + starcraftRecord(fields);
    } else if (product == QLatin1String("SEXP")) {
        text = QStringLiteral("Starcraft Broodwar") + starcraftRecord(fields);
    } else if (product == QLatin1String("D2DV")) {
        text = QStringLiteral("Diablo 2");
    } else if (product == QLatin1String("D2XP")) {
        text = QStringLiteral("Diablo 2 Expansion");
    } else if (product == QLatin1String("W2BN")) {
        text = QStringLiteral("Warcraft II BNET Edition");
    } else if (product == QLatin1String("WAR3") || product == QLatin1String("W3XP")) {
        const bool frozenThrone = product == QLatin1String("W3XP");
        text = frozenThrone ? QStringLiteral("Warcraft III: Frozen Throne ")
                            : QStringLiteral("Warcraft III: Reign of Chaos ");
        if (fields.size() > 1 && tournament == 0) {
            const QString& iconField = fields[1];
            QString icon, race;
            if (iconField.size() >= 2 &&
                findIcon(frozenThrone, iconField[0], iconField[1], &icon, &race)) {
                d.tier = iconField.left(1);
            } else {
                d.notes.append(
                    {(frozenThrone ? QStringLiteral("[Bot] Unknown W3XP Statstring Format:")
                                   : QStringLiteral("[Bot] Unknown WAR3 Statstring Format:")) +
                         statstring,
                     Color::White});
                d.tier = QStringLiteral("1");
                icon = QStringLiteral("Peon");
                race = QStringLiteral("Random");
            }
            d.icon = icon;
            d.race = race.left(1).toUpper();
            text += QStringLiteral(" (") + icon + QStringLiteral(" Icon - ") + race +
                    QStringLiteral(" Tier:") + d.tier + QStringLiteral(")");
            if (fields.size() > 2) {
                d.level = fields[2];
                text += QStringLiteral(", Level ") + d.level;
            }
        }
        if (fields.size() > 3) {
            d.clan = reversed(fields[3]);
            text += QStringLiteral(", Clan: ") + d.clan;
        }
    } else if (product == QLatin1String("CHAT")) {
        text = QStringLiteral("Chat Client");
    } else if (product == QLatin1String("DRTL")) {
        text = QStringLiteral("Diablo 1");
    } else if (product == QLatin1String("DSHR")) {
        text = QStringLiteral("Diablo Shareware");
    } else if (product == QLatin1String("JSTR")) {
        text = QStringLiteral("Starcraft Japan");
    } else if (product == QLatin1String("SSHR")) {
        text = QStringLiteral("Starcraft Shareware");
    } else {
        text = QStringLiteral("Unknown Client");
        d.notes.append(
            {QStringLiteral("[Bot] Unknown statstring/client:") + statstring, Color::White});
    }

    d.text = QStringLiteral("[") + text + QStringLiteral("]");
    if (tournament != 0) {
        d.text += QLatin1String(kTournaments[std::size_t(tournament - 1)].tag);
        d.tournamentCode = QLatin1String(kTournaments[std::size_t(tournament - 1)].code);
    }
    return d;
}
