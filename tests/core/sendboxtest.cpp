#include "core/sendbox.h"
#include "support/testbot.h"

#include <gtest/gtest.h>

namespace {

// A bot whose typed lines are recorded instead of dispatched.
struct SendBoxFixture {
    TestBot t;
    QStringList sent;
    SendBox box{t.bot()};
    SendBoxFixture() {
        t->setTypedLineHandler([this](const QString& line) { sent << line; });
    }
};

TEST(SendBox, EnterSendsAndKeepsSevenNewestFirst) {
    SendBoxFixture f;
    for (int i = 1; i <= 9; ++i)
        f.box.enter(QString::number(i));
    EXPECT_EQ(f.sent.size(), 9);
    EXPECT_EQ(f.box.history(), (QStringList{"9", "8", "7", "6", "5", "4", "3"}));
}

TEST(SendBox, EmptyEnterSendsNothingAndKeepsTheList) {
    SendBoxFixture f;
    f.box.enter("hello");
    f.box.enter("");
    EXPECT_EQ(f.sent, QStringList{"hello"});
    EXPECT_EQ(f.box.history(), QStringList{"hello"});
}

TEST(SendBox, ScriptsMayChangeOrVetoTheLine) {
    SendBoxFixture f;
    QStringList seen;
    f.t->setPressedEnterHandler([&](QString& text) {
        seen << text;
        if (text == "secret") return false;
        text = text.toUpper();
        return true;
    });
    f.box.enter("secret");
    f.box.enter("loud");
    EXPECT_EQ(seen, (QStringList{"secret", "loud"}));
    EXPECT_EQ(f.sent, QStringList{"LOUD"});
    // A vetoed line still goes to the list, as typed lines do.
    EXPECT_EQ(f.box.history(), (QStringList{"LOUD", "secret"}));
}

TEST(SendBox, ReplyShortcutNeedsAWhisperer) {
    SendBoxFixture f;
    EXPECT_FALSE(f.box.expandReply("/r "));
    f.t->setLastWhisperer("Bob");
    struct Case {
        const char* typed;
        std::optional<QString> result;
    };
    const Case cases[] = {
        {"/r ", QString("/w Bob ")}, {"/w r ", QString("/w Bob ")}, {"/r", std::nullopt},
        {"/r hi", std::nullopt},     {"/R ", std::nullopt},         {"x/r ", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(f.box.expandReply(c.typed), c.result);
        EXPECT_EQ(f.box.textChanged(c.typed), c.result);
    }
    EXPECT_TRUE(f.sent.isEmpty());
}

TEST(SendBox, PasteOfThreeLinesSendsTwoAndKeepsTheThird) {
    SendBoxFixture f;
    bool scriptSaw = false;
    f.t->setPressedEnterHandler([&](QString&) { return scriptSaw = true; });
    EXPECT_EQ(f.box.paste("", "a\r\nb\r\nc"), QString("c"));
    EXPECT_EQ(f.sent, (QStringList{"a", "b"}));
    EXPECT_EQ(f.box.history(), (QStringList{"b", "a"}));
    EXPECT_FALSE(scriptSaw); // pasted lines bypass the scripts' Enter event
}

TEST(SendBox, PasteJoinsTheBoxTextAndSkipsEmptyLines) {
    SendBoxFixture f;
    EXPECT_EQ(f.box.paste("/w Bob ", "hi\n\n\nthere\n"), QString());
    EXPECT_EQ(f.sent, (QStringList{"/w Bob hi", "there"}));
    EXPECT_FALSE(f.box.paste("abc", "def")); // no line break: an ordinary paste
    EXPECT_EQ(f.sent.size(), 2);
}

TEST(SendBox, PastedLinesLeaveSixInTheList) {
    SendBoxFixture f;
    for (int i = 1; i <= 7; ++i)
        f.box.enter(QString::number(i));
    f.box.paste("", "p\n");
    EXPECT_EQ(f.box.history(), (QStringList{"p", "7", "6", "5", "4", "3"}));
}

TEST(SendBox, TextWithLineEndIsSentAsEnter) {
    SendBoxFixture f;
    EXPECT_EQ(f.box.textChanged("one\r\ntwo"), QString());
    EXPECT_EQ(f.sent, QStringList{"one\r\ntwo"});
}

} // namespace
