#include "core/filesave.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>


// A log kept open between appends must still end up where its name leads: an owner may
// delete, rotate or replace the file while the bot runs.

namespace {

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void write(const QString& path, const QByteArray& data) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

class AppendFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString log = dir.filePath(QStringLiteral("log.txt"));
    AppendFile file;
};

TEST_F(AppendFileTest, AppendsEachEntryToTheFileItsNameLeadsTo) {
    ASSERT_TRUE(file.append(log, "one\r\n"));
    ASSERT_TRUE(file.append(log, "two\r\n"));
    EXPECT_EQ(contents(log), "one\r\ntwo\r\n");

    // Deleted: made again.
    ASSERT_TRUE(QFile::remove(log));
    ASSERT_TRUE(file.append(log, "three\r\n"));
    EXPECT_EQ(contents(log), "three\r\n");

    // Renamed aside: the old file keeps what it had, a new one starts.
    const QString aside = dir.filePath(QStringLiteral("old.txt"));
    ASSERT_TRUE(QFile::rename(log, aside));
    ASSERT_TRUE(file.append(log, "four\r\n"));
    EXPECT_EQ(contents(aside), "three\r\n");
    EXPECT_EQ(contents(log), "four\r\n");

    // Replaced by another file (an editor's save): appended to the new one.
    const QString edited = dir.filePath(QStringLiteral("edited.txt"));
    write(edited, "kept\r\n");
    ASSERT_TRUE(QFile::remove(log));
    ASSERT_TRUE(QFile::rename(edited, log));
    ASSERT_TRUE(file.append(log, "five\r\n"));
    EXPECT_EQ(contents(log), "kept\r\nfive\r\n");

    // Another name: written there, the first file left alone.
    const QString other = dir.filePath(QStringLiteral("other.txt"));
    ASSERT_TRUE(file.append(other, "six\r\n"));
    EXPECT_EQ(contents(other), "six\r\n");
    EXPECT_EQ(contents(log), "kept\r\nfive\r\n");
}

TEST_F(AppendFileTest, ALineCutShortBeforeOpeningIsEndedFirst) {
    write(log, "cut sho");
    ASSERT_TRUE(file.append(log, "next\r\n"));
    ASSERT_TRUE(file.append(log, "last\r\n"));
    EXPECT_EQ(contents(log), "cut sho\r\nnext\r\nlast\r\n");
}

TEST_F(AppendFileTest, AFileThatCannotBeOpenedFailsAndIsTriedAgain) {
    const QString inMissingFolder = dir.filePath(QStringLiteral("logs/log.txt"));
    EXPECT_FALSE(file.append(inMissingFolder, "lost\r\n"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("logs")));
    EXPECT_TRUE(file.append(inMissingFolder, "written\r\n"));
    EXPECT_EQ(contents(inMissingFolder), "written\r\n");
}

} // namespace
