#include "core/programfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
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
}

} // namespace
