#include "core/windowtext.h"
#include "support/testbot.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

TEST(WindowText, TitlesAndTooltipCut) {
    EXPECT_EQ(WindowText::connectedTitle("PX3W", "Bob", "Azeroth"),
              "Tarrow (Connected) - [PX3W]Bob@ Azeroth");
    const QString longTitle =
        WindowText::connectedTitle("RATS", "SomeLongAccount", QString(60, 'x'));
    ASSERT_GT(longTitle.size(), 63);
    EXPECT_EQ(WindowText::trayTooltip(longTitle), longTitle.left(63));
    EXPECT_EQ(WindowText::trayTooltip(QString(63, 'y')), QString(63, 'y'));
    EXPECT_EQ(WindowText::trayTooltip("Tarrow - "), "Tarrow - ");
}

TEST(WindowText, Captions) {
    EXPECT_EQ(WindowText::channelCaption("Clan Tarrow", 12), "Clan Tarrow  [12]");
    EXPECT_EQ(WindowText::clanCaption("TRW", 3), "Clan TRW  [3]");
    // 2 of 5 friends online: the others' tooltips say offline in any case.
    const QStringList tips{"Bob - in channel x", "Offline", "Carl: OFFLINE", "Dana is on",
                           "was offline yesterday"};
    EXPECT_EQ(WindowText::friendsCaption(tips), "2/5 Online Friends");
    EXPECT_EQ(WindowText::friendsCaption({}), "0/0 Online Friends");
}

TEST(WindowText, TabClickAsksTheTabsSource) {
    TestBot t;
    WindowText& text = t->windowText();
    QSignalSpy captions(&text, &WindowText::captionChanged);
    text.tabSelected(WindowText::ClanTab); // no source: unchanged
    EXPECT_EQ(text.caption(), "Tarrow");
    text.setCaptionSource(WindowText::FriendsTab, [] {
        return WindowText::friendsCaption({"a", "offline"});
    });
    text.tabSelected(WindowText::FriendsTab);
    EXPECT_EQ(text.caption(), "1/2 Online Friends");
    text.tabSelected(7);
    EXPECT_EQ(captions.count(), 1);
    EXPECT_EQ(text.title(), "Tarrow - ");
}

} // namespace
