#include "net/localversioncheck.h"
#include "net/producttable.h"

#include "support/testbot.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

const QByteArray kFormula = "A=3845581634 B=880823580 C=1363937103 4 A=A^S B=B-C C=C^A A=A+B";

QByteArray testData(const QString& relative) {
    QFile file(QStringLiteral(TARROW_TEST_DATA "/bncs/") + relative);
    if (!file.open(QIODevice::ReadOnly)) qFatal("missing test data %s", qPrintable(relative));
    return file.readAll();
}

// Warcraft III hash files in the bot's folder: the test PE as war3.exe (product version
// 1.16.1.1) and two files of the known-answer set.
QStringList war3Files(TestBot& bot, const QByteArray& exe) {
    bot.writeFile("war3/war3.exe", exe);
    bot.writeFile("war3/Storm.dll", testData("crev/file2.bin"));
    bot.writeFile("war3/Game.dll", testData("crev/file3.bin"));
    return ProductTable::hashFiles(ProductCode::fromReversed("3RAW"), bot->folder()).paths;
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
    bot.writeFile("d2dv/Game.exe", testData("crev/file1.bin"));
    bot.writeFile("d2dv/Bnclient.dll", testData("crev/file2.bin"));
    bot.writeFile("d2dv/D2Client.dll", testData("crev/file3.bin"));
    const QStringList d2 =
        ProductTable::hashFiles(ProductCode::fromReversed("VD2D"), bot->folder()).paths;
    const auto plain = LocalVersionCheck::run("ver-IX86-1.mpq", kFormula, d2);
    EXPECT_EQ(plain.outcome, LocalVersionCheck::Outcome::Answered);
    EXPECT_EQ(plain.checksum, 0xd9d83600u);
    // Game.exe here is no executable: the logon goes on with version 0.
    EXPECT_EQ(plain.exeVersion, 0u);
    EXPECT_EQ(plain.notes,
              ChatNotes({{"[Hash] Failed to calculate version hash/EXE info; proceeding anyway",
                          Color::Orange}}));
    EXPECT_FALSE(plain.disconnect());

    const QStringList war3 = war3Files(bot, testData("pe/test_i686_v1.exe"));
    const auto answer = LocalVersionCheck::run("IX86ver1.mpq", kFormula, war3);
    EXPECT_EQ(answer.outcome, LocalVersionCheck::Outcome::Answered);
    EXPECT_EQ(answer.exeVersion, 0x01100101u);
    EXPECT_TRUE(answer.notes.isEmpty());
    EXPECT_TRUE(answer.exeInfo.startsWith("war3.exe "));
    EXPECT_TRUE(answer.exeInfo.endsWith(" 4922"));
}

TEST(LocalVersionCheck, StarCraftWithAClassicArchiveUsesTheFormula) {
    TestBot bot;
    bot.writeFile("star/starcraft.exe", testData("crev/file1.bin"));
    bot.writeFile("star/storm.dll", testData("crev/file2.bin"));
    bot.writeFile("star/battle.snp", testData("crev/file3.bin"));
    const QStringList files =
        ProductTable::hashFiles(ProductCode::fromReversed("RATS"), bot->folder()).paths;
    const auto answer = LocalVersionCheck::run("ver-IX86-2.mpq", kFormula, files);
    EXPECT_EQ(answer.outcome, LocalVersionCheck::Outcome::Answered);
    EXPECT_EQ(answer.checksum, 0x629cc6c2u);
}

TEST(LocalVersionCheck, FailuresEndTheLogonWithAMessage) {
    TestBot bot;
    const QStringList war3 = war3Files(bot, testData("pe/test_i686_v1.exe"));
    QStringList missing = war3;
    missing[1] = bot.path("war3/nothing.dll");
    bot.writeFile("war3/empty.dll", "");
    QStringList empty = war3;
    empty[2] = bot.path("war3/empty.dll");
    const ChatNote checksumFailed{
        "[Hash] Failed to calculate checksum! Make sure your hash files are in the folder.",
        Color::Orange};

    const struct {
        const char* why;
        const char* archive;
        QByteArray formula;
        QStringList files;
        LocalVersionCheck::Outcome outcome;
    } cases[] = {
        {"missing file", "ver-IX86-1.mpq", kFormula, missing, LocalVersionCheck::Outcome::Failed},
        {"empty file", "ver-IX86-1.mpq", kFormula, empty, LocalVersionCheck::Outcome::Failed},
        {"five operations", "ver-IX86-1.mpq", kFormula + " B=B^S", war3,
         LocalVersionCheck::Outcome::Failed},
        {"unknown letter", "ver-IX86-1.mpq", "A=1 B=2 C=3 4 A=A^S B=B-X", war3,
         LocalVersionCheck::Outcome::Failed},
        {"archive 8", "ver-IX86-8.mpq", kFormula, war3, LocalVersionCheck::Outcome::Failed},
        {"lockdown", "lockdown-IX86-05.mpq", kFormula, war3,
         LocalVersionCheck::Outcome::LockdownUnavailable},
        {"unknown archive", "CheckRevision.mpq", kFormula, war3,
         LocalVersionCheck::Outcome::UnknownArchive},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const auto r = LocalVersionCheck::run(c.archive, c.formula, c.files);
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
    QByteArray truncated = testData("pe/test_i686_v1.exe");
    truncated.truncate(600);
    const QStringList war3 = war3Files(bot, truncated);
    const auto r = LocalVersionCheck::run("ver-IX86-0.mpq", kFormula, war3);
    EXPECT_EQ(r.outcome, LocalVersionCheck::Outcome::Answered);
    EXPECT_EQ(r.exeVersion, 0u);
    EXPECT_EQ(r.notes,
              ChatNotes({{"[Hash] Failed to calculate version hash/EXE info; proceeding anyway",
                          Color::Orange}}));
    EXPECT_TRUE(r.exeInfo.endsWith(" 600"));
}
