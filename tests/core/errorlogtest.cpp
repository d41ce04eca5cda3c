#include "support/testbot.h"

#include <gtest/gtest.h>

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

} // namespace
