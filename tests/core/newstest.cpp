#include "core/news.h"
#include "support/fakeports.h"
#include "support/testbot.h"

#include <gtest/gtest.h>

namespace {

QString lastLines(TestBot& t, int n) {
    return t.chatLines().mid(t.chatLines().size() - n).join('|');
}

TEST(News, FirstServerAnswers) {
    TestBot t;
    FakeHttpFetch http;
    News news(t.bot(), http);
    news.getNewsFromInet();
    EXPECT_TRUE(t.chatLines().last().endsWith("Attempting to download news..."));
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(http.requests[0].url, News::primaryUrl());
    EXPECT_EQ(http.requests[0].timeoutMs, 5000);
    http.answer(QString("Server moved."));
    EXPECT_EQ(lastLines(t, 2), "[10:30:15]News: |Server moved.");
    EXPECT_TRUE(http.requests.empty());
}

TEST(News, FallsBackToTheSecondServer) {
    struct Case {
        std::optional<QString> second;
        const char* last;
    };
    const Case cases[] = {{QString("Hello"), "Hello"},
                          {std::nullopt, "[10:30:15]Unable to contact either Tarrow news server."},
                          {QString(), "[10:30:15]Unable to contact either Tarrow news server."}};
    for (const Case& c : cases) {
        TestBot t;
        FakeHttpFetch http;
        News news(t.bot(), http);
        news.getNewsFromInet();
        http.answer(std::nullopt); // time-out or error
        EXPECT_TRUE(t.chatLines().last().endsWith("Unable to contact Tarrow news server 1."));
        ASSERT_EQ(http.requests.size(), 1u);
        EXPECT_EQ(http.requests[0].url, News::secondaryUrl());
        http.answer(c.second);
        EXPECT_EQ(t.chatLines().last(), c.last);
    }
}

TEST(News, AskingAgainCancelsTheRunningDownload) {
    TestBot t;
    FakeHttpFetch http;
    News news(t.bot(), http);
    news.getNewsFromInet();
    news.getNewsFromInet();
    EXPECT_EQ(http.cancels, 1);
    EXPECT_EQ(http.requests.size(), 1u);
}

} // namespace
