#include "core/hidekey.h"
#include "support/fakeports.h"
#include "support/testbot.h"

#include <gtest/gtest.h>

namespace {

struct HideFixture {
    TestBot t;
    FakeKeyState keys;
    HideKey hide{t.bot(), &keys};
    bool hidden = false;
    HideFixture() {
        t->profile().HideKey = u'3';
        hide.setWindow([this] { hidden = true; }, [this] { hidden = false; },
                       [this] { return hidden; });
    }
};

TEST(HideKey, HidesAndComesBackOnTheKeysWhileHidden) {
    HideFixture f;
    f.hide.hideWindow();
    EXPECT_TRUE(f.hidden);
    EXPECT_TRUE(f.t.chatLines().last().endsWith("Window hidden"));
    // The first look at the keyboard comes after 1200 ms, then every 100 ms.
    f.t.timers().advance(1199);
    EXPECT_TRUE(f.keys.asked.empty());
    f.t.timers().advance(1);
    EXPECT_EQ(f.keys.asked.size(), 1u);
    f.t.timers().advance(500);
    EXPECT_EQ(f.keys.asked.size(), 6u);
    EXPECT_EQ(f.keys.asked.front(), QChar('3'));
    EXPECT_TRUE(f.hidden);

    f.keys.heldDigit = QChar('3');
    f.t.timers().advance(100);
    EXPECT_FALSE(f.hidden);
    EXPECT_TRUE(f.t.chatLines().last().endsWith("Window visible"));
    EXPECT_FALSE(f.hide.polling());
    const size_t asked = f.keys.asked.size();
    f.t.timers().advance(5000);
    EXPECT_EQ(f.keys.asked.size(), asked);
}

TEST(HideKey, OtherDigitDoesNotShow) {
    HideFixture f;
    f.keys.heldDigit = QChar('4');
    f.hide.hideWindow();
    f.t.timers().advance(3000);
    EXPECT_TRUE(f.hidden);
    EXPECT_TRUE(f.hide.polling());
}

TEST(HideKey, WithoutKeyboardNoPolling) {
    TestBot t;
    HideKey hide(t.bot(), nullptr);
    bool hidden = false;
    hide.setWindow([&] { hidden = true; }, [&] { hidden = false; }, [&] { return hidden; });
    hide.hideWindow();
    EXPECT_TRUE(hidden);
    EXPECT_FALSE(hide.polling());
    EXPECT_FALSE(hide.canPoll());
}

TEST(HideKey, RecognisesTheKeyInTheWindow) {
    TestBot t;
    t->profile().HideKey = u'7';
    HideKey hide(t.bot(), nullptr);
    struct Case {
        int key;
        bool ctrl, shift, hides;
    };
    const Case cases[] = {
        {Qt::Key_7, true, true, true},
        {Qt::Key_Ampersand, true, true, true}, // Shift+7 on US keys
        {Qt::Key_7, true, false, false},
        {Qt::Key_7, false, true, false},
        {Qt::Key_3, true, true, false},
        {Qt::Key_A, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(hide.isHideKey(c.key, c.ctrl, c.shift), c.hides);
    }
}

} // namespace
