#include "net/statstringdescription.h"

#include <gtest/gtest.h>

TEST(StatstringDescription, CasesOfTheProtocol) {
    const auto peon = StatstringDescription::describe("3RAW 1R3W 0");
    EXPECT_EQ(peon.text, "[Warcraft III: Reign of Chaos  (Peon Icon - Random Tier:1), Level 0]");
    EXPECT_EQ(peon.tier, "1");
    EXPECT_EQ(peon.race, "R");
    EXPECT_EQ(peon.level, "0");
    EXPECT_EQ(peon.icon, "Peon");
    EXPECT_TRUE(peon.notes.isEmpty());

    const auto star = StatstringDescription::describe("RATS 0 0 5");
    EXPECT_EQ(star.text, "[Starcraft(5 wins)]");

    const auto wcg = StatstringDescription::describe("PX3W LPCW 12 NALC");
    EXPECT_EQ(wcg.text, "[Warcraft III: Frozen Throne , Clan: CLAN][WCG Player]");
    EXPECT_EQ(wcg.tournamentCode, "WCPL");
    EXPECT_EQ(wcg.clan, "CLAN");
    EXPECT_TRUE(wcg.icon.isEmpty());
    EXPECT_TRUE(wcg.level.isEmpty());
}

TEST(StatstringDescription, EveryProduct) {
    const struct {
        const char* statstring;
        const char* text;
    } cases[] = {
        {"RATS 0 0 5", "[Starcraft(5 wins)]"},
        {"RATS", "[Starcraft(0 wins)]"},
        {"RATS 1520 3 12", "[Starcraft(12 wins and 1520 rating on ladder)]"},
        {"PXES 0 0 7", "[Starcraft Broodwar(7 wins)]"},
        {"PXES x 0 7", "[Starcraft Broodwar(7 wins)]"},
        {"VD2D", "[Diablo 2]"},
        {"PX2DUSEast,Char", "[Diablo 2 Expansion]"},
        {"NB2W 0 0 0", "[Warcraft II BNET Edition]"},
        {"3RAW", "[Warcraft III: Reign of Chaos ]"},
        {"PX3W 3O3W 18 ELBA",
         "[Warcraft III: Frozen Throne  (Shaman Icon - Orc Tier:3), Level 18, Clan: ABLE]"},
        {"TAHC", "[Chat Client]"},
        {"LTRD", "[Diablo 1]"},
        {"RHSD", "[Diablo Shareware]"},
        {"RTSJ 0 0 1", "[Starcraft Japan]"},
        {"RHSS", "[Starcraft Shareware]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statstring);
        const auto d = StatstringDescription::describe(c.statstring);
        EXPECT_EQ(d.text, c.text);
        EXPECT_TRUE(d.notes.isEmpty());
    }
}

TEST(StatstringDescription, UnknownClientsAreReported) {
    for (const char* s : {"ABCD 1 2", "", "RAT"}) {
        SCOPED_TRACE(s);
        const auto d = StatstringDescription::describe(s);
        EXPECT_EQ(d.text, "[Unknown Client]");
        EXPECT_EQ(d.notes, ChatNotes({{QStringLiteral("[Bot] Unknown statstring/client:") + s,
                                       Color::White}}));
    }
}

TEST(StatstringDescription, EveryIcon) {
    const struct {
        char letter;
        const char* race;
        QStringList reignOfChaos;
        QStringList frozenThrone;
    } races[] = {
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
        {'D', "Tournament", {}, {"Felguard", "Infernal", "Doomguard", "Pit Lord", "Archimonde"}},
    };
    for (const auto& r : races) {
        for (bool frozen : {false, true}) {
            const QStringList& icons = frozen ? r.frozenThrone : r.reignOfChaos;
            const QString product = frozen ? "PX3W" : "3RAW";
            for (int tier = 1; tier <= icons.size() + 1; ++tier) {
                if (icons.isEmpty()) break;
                const QString field = QString::number(tier) + QLatin1Char(r.letter) + "3W";
                SCOPED_TRACE((product + ' ' + field).toStdString());
                const auto d = StatstringDescription::describe(product + ' ' + field + " 9");
                const QString icon = tier == 1 ? QStringLiteral("Peon") : icons[tier - 2];
                EXPECT_EQ(d.icon, icon);
                EXPECT_EQ(d.race, QString(QLatin1Char(r.letter == 'D' ? 'T' : r.letter)));
                EXPECT_EQ(d.tier, QString::number(tier));
                EXPECT_TRUE(d.text.contains(" (" + icon + " Icon - " + r.race +
                                            " Tier:" + QString::number(tier) + "), Level 9"))
                    << d.text.toStdString();
                EXPECT_TRUE(d.notes.isEmpty());
            }
        }
    }
}

TEST(StatstringDescription, UnknownIconsFallBackToPeon) {
    const struct {
        const char* statstring;
        const char* note;
    } cases[] = {
        {"3RAW 6H3W 1", "[Bot] Unknown WAR3 Statstring Format:"}, // tier 6 only in Frozen Throne
        {"3RAW 2D3W 1", "[Bot] Unknown WAR3 Statstring Format:"}, // tournament race only there too
        {"PX3W 7H3W 1", "[Bot] Unknown W3XP Statstring Format:"},
        {"PX3W 2Z3W 1", "[Bot] Unknown W3XP Statstring Format:"},
        {"PX3W 2 1", "[Bot] Unknown W3XP Statstring Format:"},
        {"PX3W  1", "[Bot] Unknown W3XP Statstring Format:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statstring);
        const auto d = StatstringDescription::describe(c.statstring);
        EXPECT_EQ(d.icon, "Peon");
        EXPECT_EQ(d.tier, "1");
        EXPECT_EQ(d.race, "R");
        EXPECT_TRUE(d.text.contains("(Peon Icon - Random Tier:1), Level 1"))
            << d.text.toStdString();
        EXPECT_EQ(d.notes, ChatNotes({{QString::fromLatin1(c.note) + c.statstring, Color::White}}));
    }
}

TEST(StatstringDescription, TournamentCodesInOrder) {
    const struct {
        const char* statstring;
        const char* tag;
        const char* code;
    } cases[] = {
        {"PX3W LPCW 1", "[WCG Player]", "WCPL"},
        {"PX3W FRCW 1", "[WCG Referee]", "WCRF"},
        {"PX3W GPCW 1", "[WCG Player]", "WCPG"},
        {"PX3W OGCW 1", "[WCG Gold Medalist]", "WCGO"},
        {"PX3W ISCW 1", "[WCG Silver Medalist]", "WCSI"},
        {"PX3W RBCW 1", "[WCG Bronze Medalist]", "WCBR"},
        {"PX3W RBCW LPCW", "[WCG Player]", "WCPL"}, // the earlier code in the list wins
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statstring);
        const auto d = StatstringDescription::describe(c.statstring);
        EXPECT_EQ(d.text, QStringLiteral("[Warcraft III: Frozen Throne ]") + c.tag);
        EXPECT_EQ(d.tournamentCode, c.code);
    }
}
