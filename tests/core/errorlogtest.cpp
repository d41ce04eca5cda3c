#include "support/testbot.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

TEST(ErrorLog, ThirdCountedErrorEndsTheProcess) {
    TestBot t;
    t->errors().ReportError(13, "Type mismatch");
    t->errors().ReportError(9, "Subscript out of range");
    EXPECT_TRUE(t.endRequests().empty());
    t->errors().ReportError(5, "Invalid procedure call or argument");
    EXPECT_EQ(t.endRequests(), std::vector<int>{1});
}

TEST(ErrorLog, WildcardErrorsAreNotCounted) {
    TestBot t;
    for (int i = 0; i < 3; ++i)
        t->errors().ReportError(93, "Invalid pattern string");
    EXPECT_TRUE(t.endRequests().empty());
    EXPECT_EQ(t->errors().errorCount(), 0);
}

TEST(ErrorLog, WritesBothFilesAndTheChatView) {
    TestBot t;
    t->errors().ReportError(13, "Type mismatch");
    EXPECT_EQ(t.readFile("errors.txt"), "10:30:15 ,;Error #13 Type mismatch;,\r\n");
    EXPECT_EQ(t.readFile("debug.txt"), "[14/Dec 10:30:15],;Error #13 Type mismatch;,\r\n");
    EXPECT_EQ(t.chatLines().last(), "[10:30:15],;Error #13 Type mismatch;,");
    EXPECT_EQ(t->chatView().runs().back().color, Color::Orange);
}

TEST(ErrorLog, DebugLinesFollowTheClockAndSurviveTheFileBeingCleared) {
    TestBot t;
    t->errors().DebugLog("one");
    t->errors().DebugLog("two");
    t.clock().advance(1000);
    t->errors().DebugLog("three");
    EXPECT_EQ(t.readFile("debug.txt"),
              "[14/Dec 10:30:15]one\r\n[14/Dec 10:30:15]two\r\n[14/Dec 10:30:16]three\r\n");
    // An owner clearing the log: the next line starts a new file.
    ASSERT_TRUE(QFile::remove(t.path("debug.txt")));
    t.clock().advance(60 * 60 * 1000);
    t->errors().DebugLog("four");
    EXPECT_EQ(t.readFile("debug.txt"), "[14/Dec 11:30:16]four\r\n");
}

} // namespace
