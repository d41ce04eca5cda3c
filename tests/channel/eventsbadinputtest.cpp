#include "chateventsupport.h"

#include "core/chatoutput.h"

#include <gtest/gtest.h>

namespace {

struct BadChatEvents : ::testing::Test {
    ChatEventBot b;
    Bot& bot() { return b.bot(); }
    QString allText() { return chatTexts(b.t).join('\n'); }
};

// Short or broken bodies are reported by the dispatcher and change nothing.
TEST_F(BadChatEvents, TruncatedBodiesAreReportedNotHandled) {
    const QByteArray whole = chatEventBody(Events::ShowUser, 0, 5, "Bob", "RATS 0");
    struct Case {
        const char* what;
        QByteArray body;
    };
    const Case cases[] = {
        {"empty", {}},
        {"id only", whole.left(4)},
        {"no ping", whole.left(10)},
        {"reserved cut short", whole.left(20)},
        {"no name", whole.left(24)},
        {"name without its end", whole.left(27)},
        {"no text", whole.left(28)},
        {"text without its end", whole.left(whole.size() - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        b.clearOutput();
        b.send(c.body);
        EXPECT_TRUE(allText().startsWith("Error #")) << allText().toStdString();
        EXPECT_EQ(colorOf(b.t, "Error #"), Color::Orange);
        EXPECT_EQ(bot().channelList().Count(), 0);
        EXPECT_TRUE(b.log.filter("script").isEmpty());
    }
    b.send(whole);
    EXPECT_EQ(bot().channelList().Count(), 1);
}

// Extra bytes after the text, empty names and texts: handled, no harm.
TEST_F(BadChatEvents, OddButCompleteBodiesAreHandled) {
    b.send(chatEventBody(Events::Talk, 0, 0, "Bob", "hi") + "trailing junk");
    b.event(Events::Talk, 0, "", "");
    b.event(Events::Join, 0, "", "");
    b.event(Events::Leave, 0, "");
    b.event(Events::FlagsUpdate, 0xFFFFFFFF, "*", "xy");
    b.event(Events::ShowUser, 0xFFFFFFFF, "Ann", "R", 0xFFFFFFFF);
    EXPECT_FALSE(allText().contains("Error #")) << allText().toStdString();
    EXPECT_EQ(bot().channelList().FindMember("ann").Product, "R");
    EXPECT_EQ(bot().channelList().Count(), 1);
}

TEST_F(BadChatEvents, HugeNamesAndTextsAreShownWhole) {
    const QByteArray name(5000, 'n');
    const QByteArray text(5000, 't');
    b.event(Events::Join, 0, name, "RATS", 1);
    b.event(Events::Talk, 0, name, text);
    b.event(Events::WhisperFrom, 0, name, text);
    EXPECT_EQ(bot().channelList().Count(), 1);
    EXPECT_EQ(bot().lastWhisperer().size(), 5000);
    EXPECT_TRUE(allText().endsWith("<From " + QString(name) + ">" + QString(text)));
}

// A flood of joins: every user is listed once, and the chat view keeps under its cap.
TEST_F(BadChatEvents, FloodOfJoinsStaysBounded) {
    constexpr int kJoins = 10000;
    qsizetype longest = 0;
    for (int i = 0; i < kJoins; ++i) {
        const QByteArray name = "user" + QByteArray::number(i % 500);
        b.event(Events::Join, i % 7 == 0 ? 0x02 : 0, name, "RATS 0 0", std::uint32_t(i));
        longest = std::max(longest, bot().chatView().length());
    }
    // Each name joined twenty times: listed once.
    EXPECT_EQ(bot().channelList().Count(), 500);
    EXPECT_EQ(bot().channelList().model().rowCount(), 500);
    // The view trims a line per new line once past its limit: it never holds much more.
    EXPECT_LE(longest, ChatOutput::kViewLimit + 200);
    EXPECT_GE(longest, ChatOutput::kViewLimit - 200);

    for (int i = 0; i < 500; ++i)
        b.event(Events::Leave, 0, "user" + QByteArray::number(i));
    EXPECT_EQ(bot().channelList().Count(), 0);
    EXPECT_EQ(bot().channelList().model().rowCount(), 0);
}

} // namespace
