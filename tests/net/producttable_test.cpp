#include "net/producttable.h"

#include "support/testbot.h"

#include <gtest/gtest.h>

namespace {

ProductCode code(const char* reversed) {
    return ProductCode::fromReversed(QString::fromLatin1(reversed));
}

} // namespace

TEST(ProductCode, ReversedFormIsTheWireOrder) {
    const ProductCode star = code("RATS");
    EXPECT_EQ(star.forward(), "STAR");
    EXPECT_EQ(star.toWire(), 0x53544152u);
    EXPECT_EQ(ProductCode::fromWire(0x53544152u), star);
    EXPECT_EQ(ProductCode::fromForward("W3XP"), code("PX3W"));
    EXPECT_NE(code("RATS"), code("PXES"));
}

TEST(ProductTable, EveryProductRow) {
    const struct {
        const char* code;
        int bnlsId;
        quint8 verByte;
        int keys;
        const char* file1;
        LogonFamily logon;
        VersionCheckKind check;
    } rows[] = {
        {"RATS", 1, 0xD1, 1, "star/starcraft.exe", LogonFamily::OldLogon,
         VersionCheckKind::Lockdown},
        {"PXES", 2, 0xD1, 1, "star/starcraft.exe", LogonFamily::OldLogon,
         VersionCheckKind::Lockdown},
        {"NB2W", 3, 0x4F, 1, "w2bn/WarCraft II BNE.exe", LogonFamily::OldLogon,
         VersionCheckKind::Lockdown},
        {"VD2D", 4, 0x0B, 1, "d2dv/Game.exe", LogonFamily::OldLogon, VersionCheckKind::Formula},
        {"PX2D", 5, 0x0B, 2, "d2xp/Game.exe", LogonFamily::OldLogon, VersionCheckKind::Formula},
        {"3RAW", 7, 0x15, 1, "war3/war3.exe", LogonFamily::Nls, VersionCheckKind::Formula},
        {"PX3W", 8, 0x15, 2, "war3/war3.exe", LogonFamily::Nls, VersionCheckKind::Formula},
    };
    ASSERT_EQ(ProductTable::all().size(), std::size(rows));
    for (const auto& r : rows) {
        SCOPED_TRACE(r.code);
        const ProductInfo* p = ProductTable::find(code(r.code));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(ProductTable::bnlsProductId(code(r.code)).id, r.bnlsId);
        EXPECT_TRUE(ProductTable::bnlsProductId(code(r.code)).notes.isEmpty());
        EXPECT_EQ(ProductTable::versionByte(code(r.code), 0, false, std::nullopt).value, r.verByte);
        EXPECT_EQ(ProductTable::cdKeyCount(code(r.code)), r.keys);
        EXPECT_EQ(p->hashFiles[0], r.file1);
        EXPECT_EQ(p->logon, r.logon);
        EXPECT_EQ(p->versionCheck, r.check);
    }
    EXPECT_EQ(ProductTable::find(code("STAR")), nullptr) << "forward codes are not products";
}

TEST(ProductTable, BnlsIdOfAnUnknownProduct) {
    const auto id = ProductTable::bnlsProductId(code("XXXX"));
    EXPECT_EQ(id.id, 1);
    EXPECT_EQ(id.notes, ChatNotes({{"Invalid product; defaulting to RATS (0x01)", Color::Orange}}));
}

TEST(ProductTable, VersionBytePrecedence) {
    const struct {
        const char* why;
        const char* product;
        qint64 profile;
        bool bnls;
        std::optional<quint32> bnlsByte;
        quint32 value;
        const char* note;
    } cases[] = {
        {"profile digits read as hex", "3RAW", 20, true, 0x1A, 0x20,
         "[Bot] VerByte loaded from the current profile (0x20)"},
        {"profile 0 falls through to BNLS", "3RAW", 0, true, 0x1A, 0x1A,
         "[Bot] Using VerByte from BNLS (0x1A)"},
        {"BNLS byte unused without BNLS", "3RAW", 0, false, 0x1A, 0x15,
         "[Bot] Using hardcoded VerByte (0x15)"},
        {"BNLS in use but nothing reported", "RATS", 0, true, std::nullopt, 0xD1,
         "[Bot] Using hardcoded VerByte (0xD1)"},
        {"Diablo II", "VD2D", 0, false, std::nullopt, 0x0B, "[Bot] Using hardcoded VerByte (0xB)"},
        {"unknown product", "XXXX", 0, false, std::nullopt, 0,
         "[Bot] Using hardcoded VerByte (0x0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const auto v = ProductTable::versionByte(code(c.product), c.profile, c.bnls, c.bnlsByte);
        EXPECT_EQ(v.value, c.value);
        EXPECT_EQ(v.notes, ChatNotes({{QString::fromLatin1(c.note), Color::Yellow}}));
    }
}

TEST(ProductTable, HashFilesAreFoundWhateverTheirLetterCase) {
    TestBot bot;
    bot.writeFile("WAR3/War3.EXE", "x");
    bot.writeFile("WAR3/storm.DLL", "x");
    bot.writeFile("WAR3/game.dll", "x");
    const auto files = ProductTable::hashFiles(code("PX3W"), bot->folder());
    EXPECT_TRUE(files.notes.isEmpty());
    EXPECT_EQ(files.paths, QStringList({bot.path("WAR3/War3.EXE"), bot.path("WAR3/storm.DLL"),
                                        bot.path("WAR3/game.dll")}));
}

TEST(ProductTable, UnknownProductsHashStarCraftFiles) {
    TestBot bot;
    const auto files = ProductTable::hashFiles(code("ABCD"), bot->folder());
    EXPECT_EQ(files.notes,
              ChatNotes({{"[Hash] Invalid product specified; defaulting to STAR hash files.",
                          Color::Red}}));
    EXPECT_EQ(files.paths, QStringList({bot.path("star/starcraft.exe"), bot.path("star/storm.dll"),
                                        bot.path("star/battle.snp")}));
}

TEST(ChatNote, NotesAreShownInOrder) {
    TestBot bot;
    showChatNotes(bot.bot(), {{"one", Color::Yellow}, {"two", Color::White}});
    const QStringList lines = bot.chatLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith("one"));
    EXPECT_TRUE(lines[1].endsWith("two"));
}
