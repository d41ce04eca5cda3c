#include "core/programfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

TEST(ProgramFolder, ResolvesInOrderOfPrecedence) {
    QTemporaryDir portable;
    QFile(portable.filePath("settings.ini")).open(QIODevice::WriteOnly);
    QTemporaryDir plain;
    const struct {
        const char* name;
        QString dir, env, exe, xdg;
        QString expected;
    } cases[] = {
        {"--dir wins", "/a", "/b", portable.path(), "/x", "/a"},
        {"TARROW_HOME next", "", "/b", portable.path(), "/x", "/b"},
        {"portable install", "", "", portable.path(), "/x", portable.path()},
        {"XDG data home", "", "", plain.path(), "/x", "/x/tarrow"},
        {"relative XDG is ignored", "", "", plain.path(), "rel", "/home/u/.local/share/tarrow"},
        {"home fallback", "", "", plain.path(), "", "/home/u/.local/share/tarrow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProgramFolder::resolve(c.dir, c.env, c.exe, c.xdg, "/home/u"), c.expected);
    }
    EXPECT_EQ(ProgramFolder::resolve("rel", "", "", "", "/h"), QDir::current().absoluteFilePath("rel"));
}

TEST(ProgramFolder, FindsFilesWithoutRegardToCase) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("Profiles");
    QFile(dir.filePath("Profiles/Main.INI")).open(QIODevice::WriteOnly);
    QFile(dir.filePath("Settings.ini")).open(QIODevice::WriteOnly);
    const ProgramFolder folder(dir.path());
    EXPECT_EQ(folder.filePath("settings.ini"), dir.filePath("Settings.ini"));
    EXPECT_EQ(folder.filePath("profiles\\main.ini"), dir.filePath("Profiles/Main.INI"));
    EXPECT_EQ(folder.filePath("profiles/new.ini"), dir.filePath("Profiles/new.ini"));
    EXPECT_EQ(folder.filePath("logs/12-14-26.log"), dir.filePath("logs/12-14-26.log"));
    EXPECT_EQ(folder.filePath("../../etc/passwd"), dir.filePath("etc/passwd"));

    // Two names for one file on a case-blind system: the same one is taken every time.
    QFile(dir.filePath("Profiles/MAIN.INI")).open(QIODevice::WriteOnly);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(folder.filePath("profiles/main.ini"), dir.filePath("Profiles/MAIN.INI"));
}

TEST(ProgramFolder, SeesEntriesAddedAndRemovedBetweenLookUps) {
    QTemporaryDir dir;
    const ProgramFolder folder(dir.path());
    // Twice each: the first reading of a folder may be kept, the second then uses it.
    for (int pass = 0; pass < 2; ++pass) {
        // Past the tick of the file system's clock in which the folder last changed, so
        // that what was read may be kept.
        QThread::msleep(30);
        EXPECT_EQ(folder.filePath("mail.dat"), dir.filePath("mail.dat"));
        EXPECT_EQ(folder.filePath("mail.dat"), dir.filePath("mail.dat"));
        QFile(dir.filePath("MAIL.DAT")).open(QIODevice::WriteOnly);
        EXPECT_EQ(folder.filePath("mail.dat"), dir.filePath("MAIL.DAT"));
        QThread::msleep(30);
        EXPECT_EQ(folder.filePath("mail.dat"), dir.filePath("MAIL.DAT"));
        QFile::rename(dir.filePath("MAIL.DAT"), dir.filePath("Mail.Dat"));
        EXPECT_EQ(folder.filePath("mail.dat"), dir.filePath("Mail.Dat"));
        QFile::remove(dir.filePath("Mail.Dat"));
        EXPECT_EQ(folder.filePath("mail.dat"), dir.filePath("mail.dat"));
    }
}

} // namespace
