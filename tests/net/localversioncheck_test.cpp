#include "net/localversioncheck.h"
#include "net/producttable.h"

#include "net/bncs/lockdown.h"

#include "nettesthelpers.h"
#include "support/testbot.h"
#include "support/testpeimage.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

const QByteArray kFormula = "A=3845581634 B=880823580 C=1363937103 4 A=A^S B=B-C C=C^A A=A+B";

// Warcraft III hash files in the bot's folder: the test PE as war3.exe (product version
// 1.16.1.1) and two files of the known-answer set.
ProductTable::HashFiles war3Files(TestBot& bot, const QByteArray& exe) {
    bot.writeFile("war3/war3.exe", exe);
    bot.writeFile("war3/Storm.dll", bncsTestData("crev/file2.bin"));
    bot.writeFile("war3/Game.dll", bncsTestData("crev/file3.bin"));
    return ProductTable::hashFiles(ProductCode::fromReversed("3RAW"), bot->folder());
}

LocalVersionCheck::Result check(TestBot& bot, const QString& archive, const QByteArray& formula,
                                const ProductTable::HashFiles& files) {
    return LocalVersionCheck::run(archive, formula, files, bot->folder());
}

} // namespace

TEST(LocalVersionCheck, ArchiveKinds) {
    using K = LocalVersionCheck::ArchiveKind;
    const struct {
        const char* name;
        K kind;
    } cases[] = {
        {"ver-IX86-1.mpq", K::Classic},        {"IX86ver7.mpq", K::Classic},
        {"ver-ix86-0.MPQ", K::Classic},        {"lockdown-IX86-07.mpq", K::Lockdown},
        {"LOCKDOWN-ix86-19.mpq", K::Lockdown}, {"ver-IX86-12.mpq", K::Unknown},
        {"CheckRevision.mpq", K::Unknown},     {"", K::Unknown},
        {"ver-IX86-1.mpq.bak", K::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalVersionCheck::archiveKind(c.name), c.kind) << c.name;
}

TEST(LocalVersionCheck, ClassicArchiveAnswersWithChecksumVersionAndExeInfo) {
    TestBot bot;
    // The known-answer files in a product folder: the checksum must be the one the
    // original library computed over them.
    bot.writeFile("d2dv/Game.exe", bncsTestData("crev/file1.bin"));
    bot.writeFile("d2dv/Bnclient.dll", bncsTestData("crev/file2.bin"));
    bot.writeFile("d2dv/D2Client.dll", bncsTestData("crev/file3.bin"));
    const auto d2 = ProductTable::hashFiles(ProductCode::fromReversed("VD2D"), bot->folder());
    const auto plain = check(bot, "ver-IX86-1.mpq", kFormula, d2);
    EXPECT_EQ(plain.outcome, LocalVersionCheck::Outcome::Answered);
    EXPECT_EQ(plain.checksum, 0xd9d83600u);
    // Game.exe here is no executable: the logon goes on with version 0.
    EXPECT_EQ(plain.exeVersion, 0u);
    EXPECT_EQ(plain.notes,
              ChatNotes({{"[Hash] Failed to calculate version hash/EXE info; proceeding anyway",
                          Color::Orange}}));
    EXPECT_FALSE(plain.disconnect());

    const auto war3 = war3Files(bot, bncsTestData("pe/test_i686_v1.exe"));
    const auto answer = check(bot, "IX86ver1.mpq", kFormula, war3);
    EXPECT_EQ(answer.outcome, LocalVersionCheck::Outcome::Answered);
    EXPECT_EQ(answer.exeVersion, 0x01100101u);
    EXPECT_TRUE(answer.notes.isEmpty());
    EXPECT_TRUE(answer.exeInfo.startsWith("war3.exe "));
    EXPECT_TRUE(answer.exeInfo.endsWith(" 4922"));
}

TEST(LocalVersionCheck, StarCraftWithAClassicArchiveUsesTheFormula) {
    TestBot bot;
    bot.writeFile("star/starcraft.exe", bncsTestData("crev/file1.bin"));
    bot.writeFile("star/storm.dll", bncsTestData("crev/file2.bin"));
    bot.writeFile("star/battle.snp", bncsTestData("crev/file3.bin"));
    const auto files = ProductTable::hashFiles(ProductCode::fromReversed("RATS"), bot->folder());
    const auto answer = check(bot, "ver-IX86-2.mpq", kFormula, files);
    EXPECT_EQ(answer.outcome, LocalVersionCheck::Outcome::Answered);
    EXPECT_EQ(answer.checksum, 0x629cc6c2u);
}

TEST(LocalVersionCheck, FailuresEndTheLogonWithAMessage) {
    TestBot bot;
    const auto war3 = war3Files(bot, bncsTestData("pe/test_i686_v1.exe"));
    auto missing = war3;
    missing.paths[1] = bot.path("war3/nothing.dll");
    bot.writeFile("war3/empty.dll", "");
    auto empty = war3;
    empty.paths[2] = bot.path("war3/empty.dll");
    const ChatNote checksumFailed{
        "[Hash] Failed to calculate checksum! Make sure your hash files are in the folder.",
        Color::Orange};

    const struct {
        const char* why;
        const char* archive;
        QByteArray formula;
        ProductTable::HashFiles files;
        LocalVersionCheck::Outcome outcome;
    } cases[] = {
        {"missing file", "ver-IX86-1.mpq", kFormula, missing, LocalVersionCheck::Outcome::Failed},
        {"empty file", "ver-IX86-1.mpq", kFormula, empty, LocalVersionCheck::Outcome::Failed},
        {"five operations", "ver-IX86-1.mpq", kFormula + " B=B^S", war3,
         LocalVersionCheck::Outcome::Failed},
        {"unknown letter", "ver-IX86-1.mpq", "A=1 B=2 C=3 4 A=A^S B=B-X", war3,
         LocalVersionCheck::Outcome::Failed},
        {"archive 8", "ver-IX86-8.mpq", kFormula, war3, LocalVersionCheck::Outcome::Failed},
        {"unknown archive", "CheckRevision.mpq", kFormula, war3,
         LocalVersionCheck::Outcome::UnknownArchive},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const auto r = check(bot, c.archive, c.formula, c.files);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_TRUE(r.disconnect());
        ASSERT_EQ(r.notes.size(), 1);
        if (c.outcome == LocalVersionCheck::Outcome::Failed)
            EXPECT_EQ(r.notes[0], checksumFailed);
        else
            EXPECT_TRUE(r.notes[0].text.contains(c.archive));
        EXPECT_FALSE(r.detail.isEmpty());
    }
}

TEST(LocalVersionCheck, ExecutablesWithoutAVersionStillLogOn) {
    TestBot bot;
    QByteArray truncated = bncsTestData("pe/test_i686_v1.exe");
    truncated.truncate(600);
    const auto war3 = war3Files(bot, truncated);
    const auto r = check(bot, "ver-IX86-0.mpq", kFormula, war3);
    EXPECT_EQ(r.outcome, LocalVersionCheck::Outcome::Answered);
    EXPECT_EQ(r.exeVersion, 0u);
    EXPECT_EQ(r.notes,
              ChatNotes({{"[Hash] Failed to calculate version hash/EXE info; proceeding anyway",
                          Color::Orange}}));
    EXPECT_TRUE(r.exeInfo.endsWith(" 600"));
}

namespace {

// A small DLL-like image for the lockdown check; `mark` makes each file different.
QByteArray lockdownImage(std::uint8_t mark) {
    TestPeImage image;
    TestPeSection text{".text", 0x1000, 0x180, std::vector<std::uint8_t>(0x180, mark)};
    image.sections = {text};
    const auto bytes = image.build();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

const QByteArray kValueString = "\x31\xC7\x05\x9E";

// StarCraft's files for the lockdown check, in the letter case of the user's disk.
ProductTable::HashFiles starcraftLockdownFiles(TestBot& bot) {
    bot.writeFile("Star/StarCraft.exe", bncsTestData("pe/test_i686_v1.exe"));
    bot.writeFile("Star/Storm.dll", lockdownImage(2));
    bot.writeFile("Star/Battle.snp", lockdownImage(3));
    bot.writeFile("Star/sexp.BIN", QByteArray(4000, '\x7F'));
    bot.writeFile("Lockdown/LOCKDOWN-IX86-13.DLL", lockdownImage(4));
    return ProductTable::hashFiles(ProductCode::fromReversed("RATS"), bot->folder());
}

const ChatNote kLockdownFailed{
    "[Hash] Failed to calculate lockdown checksum! Make sure your hash files, lockdown DLLs, "
    "and video bins are in their respective folders.",
    Color::Orange};

} // namespace

TEST(LocalVersionCheck, LockdownModuleIsTheArchiveAsADllInTheLockdownFolder) {
    TestBot bot;
    bot.writeFile("Lockdown/LOCKDOWN-ix86-13.Dll", "x");
    const struct {
        const char* archive;
        const char* module;
    } cases[] = {
        {"lockdown-IX86-13.mpq", "Lockdown/LOCKDOWN-ix86-13.Dll"},
        {"lockdown-IX86-13.MPQ", "Lockdown/LOCKDOWN-ix86-13.Dll"},
        {"lockdown-IX86-02.Mpq", "Lockdown/lockdown-IX86-02.dll"},
        // Only the file name counts, whatever folder the server puts before it.
        {"../../etc/lockdown-IX86-13.mpq", "Lockdown/LOCKDOWN-ix86-13.Dll"},
        {"C:\\x\\lockdown-IX86-13.mpq", "Lockdown/LOCKDOWN-ix86-13.Dll"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LocalVersionCheck::lockdownModulePath(c.archive, bot->folder()),
                  bot.path(c.module))
            << c.archive;
    }
}

TEST(LocalVersionCheck, LockdownArchiveAnswersWithTheLockdownCheck) {
    TestBot bot;
    const auto files = starcraftLockdownFiles(bot);
    EXPECT_EQ(files.videoBin, bot.path("Star/sexp.BIN"));
    const auto r = check(bot, "lockdown-IX86-13.mpq", kValueString, files);
    ASSERT_EQ(r.outcome, LocalVersionCheck::Outcome::Answered) << r.detail.toStdString();
    EXPECT_FALSE(r.disconnect());
    EXPECT_TRUE(r.notes.isEmpty());

    // The same answer as the hashing library gives for these files.
    const auto expected = bncs::checkRevisionLD(
        bot.path("Star/StarCraft.exe").toStdString(), bot.path("Star/Storm.dll").toStdString(),
        bot.path("Star/Battle.snp").toStdString(), kValueString.toStdString(),
        bot.path("Lockdown/LOCKDOWN-IX86-13.DLL").toStdString(),
        bot.path("Star/sexp.BIN").toStdString());
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(r.checksum, expected->checksum);
    EXPECT_EQ(r.exeInfo, QByteArray::fromStdString(expected->exeInfo));
    EXPECT_EQ(r.exeVersion, 0x01100101u);
    EXPECT_FALSE(r.exeInfo.isEmpty());
    EXPECT_FALSE(r.exeInfo.contains('\0'));
}

TEST(LocalVersionCheck, LockdownFailuresShowTheMessageAndDisconnect) {
    const struct {
        const char* why;
        const char* remove; // a file taken away, or null
        const char* archive;
        QByteArray valueString;
    } cases[] = {
        {"no lockdown module", "Lockdown/LOCKDOWN-IX86-13.DLL", "lockdown-IX86-13.mpq",
         kValueString},
        {"module of another archive", nullptr, "lockdown-IX86-12.mpq", kValueString},
        {"no video bin", "Star/sexp.BIN", "lockdown-IX86-13.mpq", kValueString},
        {"no game file", "Star/Storm.dll", "lockdown-IX86-13.mpq", kValueString},
        {"value string too long", nullptr, "lockdown-IX86-13.mpq", QByteArray(40, 'Z')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TestBot bot;
        const auto files = starcraftLockdownFiles(bot);
        if (c.remove) {
            ASSERT_TRUE(QFile::remove(bot.path(c.remove)));
        }
        const auto r = check(bot, c.archive, c.valueString, files);
        EXPECT_EQ(r.outcome, LocalVersionCheck::Outcome::Failed);
        EXPECT_TRUE(r.disconnect());
        EXPECT_EQ(r.notes, ChatNotes({kLockdownFailed}));
        EXPECT_FALSE(r.detail.isEmpty());
    }

    // Warcraft II has no files at all here.
    TestBot bot;
    const auto w2bn = ProductTable::hashFiles(ProductCode::fromReversed("NB2W"), bot->folder());
    EXPECT_EQ(w2bn.videoBin, bot.path("W2BN/W2BN.bin"));
    const auto r = check(bot, "lockdown-IX86-00.mpq", kValueString, w2bn);
    EXPECT_TRUE(r.disconnect());
    EXPECT_EQ(r.notes, ChatNotes({kLockdownFailed}));
}
