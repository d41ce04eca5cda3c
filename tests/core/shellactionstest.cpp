#include "core/shellactions.h"
#include "support/fakeports.h"
#include "support/testbot.h"

#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(ShellActions, LoadInstanceStartsThisProgramOnTheSameFolder) {
    TestBot t;
    RecordingShell shell;
    ShellActions actions(t.bot(), shell, QCoreApplication::applicationFilePath());
    actions.loadInstance();
    ASSERT_EQ(shell.started.size(), 1u);
    EXPECT_EQ(shell.started[0].program, QCoreApplication::applicationFilePath());
    EXPECT_EQ(shell.started[0].arguments, (QStringList{"--dir", t.dir()}));
}

TEST(ShellActions, LoadInstanceWithoutTheProgramStartsNothing) {
    TestBot t;
    RecordingShell shell;
    const QStringList before = t.chatLines();
    ShellActions missing(t.bot(), shell, t.path("TarrowBot"));
    missing.loadInstance();
    t.writeFile("notes.txt", "not a program");
    ShellActions notExecutable(t.bot(), shell, t.path("notes.txt"));
    notExecutable.loadInstance();
    EXPECT_TRUE(shell.started.empty());
    EXPECT_EQ(t.chatLines(), before); // nothing is reported
}

TEST(ShellActions, EditFilesOpenTheFolderFiles) {
    TestBot t;
    t.writeFile("Users.TXT", "");
    RecordingShell shell;
    ShellActions actions(t.bot(), shell, QString());
    actions.editFile("users.txt");   // found without regard to case
    actions.editFile("banlist.txt"); // missing: the shell decides
    actions.openBotFolder();
    ASSERT_EQ(shell.opened.size(), 3u);
    EXPECT_EQ(shell.opened[0], QUrl::fromLocalFile(t.path("Users.TXT")));
    EXPECT_EQ(shell.opened[1], QUrl::fromLocalFile(t.path("banlist.txt")));
    EXPECT_EQ(shell.opened[2], QUrl::fromLocalFile(t.dir()));
}

} // namespace
