#include "support/privatebus.h"
#include "support/wiredbot.h"

#include "media/mprisplayer.h"

#include <QDBusMessage>
#include <QDBusVariant>

#include <gtest/gtest.h>

namespace {

const QString kPlayerService = QStringLiteral("org.mpris.MediaPlayer2.tarrowtest");

// A bot whose player commands reach the fake MPRIS player on a private bus, spoken to
// by its owner in the channel.
struct MediaFixture : ::testing::Test {
    PrivateBus bus;
    WiredBot w;
    QString wanted;
    MprisPlayer player{[this] { return bus.connection(); }, [this] { return wanted; }};

    void SetUp() override {
        ASSERT_TRUE(bus.ok()) << bus.problem().toStdString();
        w->profile().trigger = ".";
        w->users().SetUser("Owner", 200, "", "");
        w->setMediaPlayer(&player);
    }
    bool startPlayer(const QString& name = QStringLiteral("tarrowtest")) {
        return bus.startPlayer(QStringLiteral(TARROW_FAKE_MPRIS), name);
    }
    // What the bot answers in the channel to one line of the owner's ("" for nothing).
    QString say(const QString& line) {
        w.queue.queued.clear();
        w->commands().DispatchCommand("." + line, "Owner", false, false, false, false);
        return w.queue.lines().join("\n");
    }
    QVariant prop(const QString& name, const QString& service = kPlayerService) {
        QDBusMessage m = QDBusMessage::createMethodCall(
            service, "/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties", "Get");
        m.setArguments({QStringLiteral("org.mpris.MediaPlayer2.Player"), name});
        const QDBusMessage r = bus.connection().call(m, QDBus::Block, 5000);
        if (r.type() != QDBusMessage::ReplyMessage)
            return {};
        return r.arguments().value(0).value<QDBusVariant>().variant();
    }
};

struct Step {
    const char* line;
    QString reply;
    const char* property = nullptr; // checked on the player afterwards, when given
    QVariant value = {};
};

void runSteps(MediaFixture& f, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        EXPECT_EQ(f.say(s.line), s.reply) << s.line;
        if (s.property) {
            EXPECT_EQ(f.prop(s.property), s.value) << s.line << ": " << s.property;
        }
    }
}

TEST_F(MediaFixture, ItunesRepliesDriveThePlayer) {
    ASSERT_TRUE(startPlayer());
    const QString second = "Track: Second Song(3:20) by: Bo Example, Cy Example";
    runSteps(*this, {
        {"np", "Track: Morning Tune(4:05) by: Ada Example"},
        {"mp3", "Track: Morning Tune(4:05) by: Ada Example"},
        {"next", "iTunes is now playing: " + second},
        {"pause", "iTunes paused.", "PlaybackStatus", "Paused"},
        {"play", "iTunes is playing: " + second, "PlaybackStatus", "Playing"},
        {"setvol 80", "iTunes's volume has been set to: 80", "Volume", 0.8},
        {"volume 20", "iTunes's volume has been set to: 20", "Volume", 0.2},
        {"sv 150", "iTunes's volume has been set to: 100", "Volume", 1.0},
        {"sv -5", "iTunes's volume has been set to: 0", "Volume", 0.0},
        {"setvol", "Please specify a volume for iTunes to use.", "Volume", 0.0},
        {"repeat", "iTunes will be repeating: " + second, "LoopStatus", "Track"},
        {"repeat", "iTunes will repeat all the songs in your playlist.", "LoopStatus", "Playlist"},
        {"repeat", "iTunes is no longer repeating your current playlist or song.", "LoopStatus",
         "None"},
        {"shuffle", "iTunes has shuffled your music.", "Shuffle", true},
        {"shuffle", "iTunes has disabled shuffling.", "Shuffle", false},
        {"stop", "iTunes music play stopped.", "PlaybackStatus", "Stopped"},
        // Going back from a stopped player starts it again.
        {"prev", "Repeating Track: Morning Tune(4:05) by: Ada Example", "PlaybackStatus",
         "Playing"},
        {"fos", "iTunes stopped.", "PlaybackStatus", "Stopped"},
        {"play hum", "iTunes is playing: Track: Untitled Hum(1:01) by: Unknown", "PlaybackStatus",
         "Playing"},
        {"play no such song", "iTunes is playing: Track: Untitled Hum(1:01) by: Unknown"},
    });
}

TEST_F(MediaFixture, WinampRepliesDriveThePlayer) {
    ASSERT_TRUE(startPlayer());
    w->settings().Player = "Winamp";
    runSteps(*this, {
        {"mp3", "Current song: Ada Example - Morning Tune  (03:07)/(04:05)"},
        {"next", ""},
        {"music", "Current song: Bo Example, Cy Example - Second Song  (03:07)/(03:20)"},
        {"pause", "", "PlaybackStatus", "Paused"},
        {"play", "Play started", "PlaybackStatus", "Playing"},
        {"setvol 204", "Volume set to: 204", "Volume", 0.8},
        {"sv 51", "Volume set to: 51", "Volume", 0.2},
        {"sv 0", "Volume set to: 0", "Volume", 0.0},
        {"sv loud", "", "Volume", 0.0},
        {"sv", "", "Volume", 0.0},
        {"shuffle", "Shuffle toggled", "Shuffle", true},
        {"repeat", "Repeat toggled", "LoopStatus", "Playlist"},
        {"repeat", "Repeat toggled", "LoopStatus", "None"},
        {"prev", ""},
        {"playnum 3", "Current song: Untitled Hum  (03:07)/(01:01)"},
        {"playnum 9", "Current song: Untitled Hum  (03:07)/(01:01)"},
        {"playnum x", ""},
        {"play second", "Play started"},
        {"np", "Current song: Bo Example, Cy Example - Second Song  (03:07)/(03:20)"},
        {"stop", "Stopped", "PlaybackStatus", "Stopped"},
        {"fos", "Fade out stop"},
    });
}

TEST_F(MediaFixture, EveryCommandSaysNotLoadedWithoutAPlayerOrABus) {
    const char* words[] = {"play", "stop", "fos", "next", "prev", "pause", "shuffle",
                           "repeat", "setvol 10", "np", "mp3"};
    const auto check = [&](const char* situation) {
        for (const char* player : {"Winamp", "iTunes", "vlc"}) {
            w->settings().Player = player;
            const QString expected =
                QString(player == QString("vlc") ? "vlc" : player) + " is not loaded.";
            for (const char* word : words)
                EXPECT_EQ(say(word), expected) << situation << ' ' << player << ' ' << word;
            EXPECT_EQ(say("playnum 2"), "Winamp is not loaded.") << situation << ' ' << player;
        }
    };
    check("bus without a player");
    // A player of another name is not the one asked for.
    ASSERT_TRUE(startPlayer("othername"));
    wanted = "vlc";
    w->settings().Player = "vlc";
    EXPECT_EQ(say("np"), "vlc is not loaded.");
    wanted.clear();

    MprisPlayer noBus([] { return QDBusConnection(QStringLiteral("tarrow-test-no-bus")); },
                      [] { return QString(); });
    w->setMediaPlayer(&noBus);
    check("no bus");
}

TEST_F(MediaFixture, APlayerThatHangsIsReportedAndAskedOnlyOnce) {
    ASSERT_TRUE(bus.startPlayer(QStringLiteral(TARROW_FAKE_MPRIS), "tarrowtest", {"--hang"}));
    EXPECT_EQ(say("next"), "");
    EXPECT_TRUE(w->chatView().plainText().contains("Error #440: iTunes did not answer."));
    // After the one time-out the player is left alone until the next command looks it up.
    EXPECT_EQ(player.service(), "");
    w->settings().Player = "Winamp";
    EXPECT_EQ(say("mp3"), "Current song:   (00:00)/(00:00)");
    EXPECT_EQ(say("stop"), "Winamp is not loaded.");
}

TEST_F(MediaFixture, TheNamedPlayerIsTheOneDriven) {
    ASSERT_TRUE(startPlayer("alpha"));
    ASSERT_TRUE(startPlayer("beta.instance42"));
    wanted = "BETA";
    EXPECT_EQ(say("next"), "iTunes is now playing: Track: Second Song(3:20) by: Bo Example, Cy Example");
    EXPECT_EQ(prop("Metadata", "org.mpris.MediaPlayer2.alpha").isValid(), true);
    EXPECT_EQ(say("pause"), "iTunes paused."); // the label follows [Options] Player
    EXPECT_EQ(prop("PlaybackStatus", "org.mpris.MediaPlayer2.beta.instance42"), "Paused");
    EXPECT_EQ(prop("PlaybackStatus", "org.mpris.MediaPlayer2.alpha"), "Playing");
    // Without a name, the first player found (in name order).
    wanted.clear();
    EXPECT_EQ(say("pause"), "iTunes paused.");
    EXPECT_EQ(prop("PlaybackStatus", "org.mpris.MediaPlayer2.alpha"), "Paused");
}

TEST_F(MediaFixture, LoadCommandsStartThePlayerFromItsPathWhenNoneRuns) {
    ASSERT_TRUE(w->WriteIni("Options", "WinampPath", w->folder().filePath("missing-player"),
                            "settings.ini"));
    EXPECT_EQ(say("loadwinamp"), "Could not start Winamp (" +
                                     w->folder().filePath("missing-player") + ").");
    EXPECT_EQ(w->settings().Player, "Winamp");
    EXPECT_EQ(say("loaditunes"), "No program is set for iTunes ([Options] iTunesPath).");
    EXPECT_EQ(w->settings().Player, "iTunes");

    // The started player finds this test's bus through the environment.
    ASSERT_TRUE(w->WriteIni("Options", "WinampPath", TARROW_FAKE_MPRIS, "settings.ini"));
    EXPECT_EQ(say("usewinamp"), "Winamp loaded; using Winamp");
    ASSERT_TRUE(bus.waitForName(kPlayerService));
    EXPECT_EQ(say("loadwinamp"), "Using Winamp");
    EXPECT_EQ(say("mp3"), "Current song: Ada Example - Morning Tune  (03:07)/(04:05)");
    EXPECT_EQ(say("useitunes"), "iTunes loaded; using iTunes");
    EXPECT_EQ(say("mp3"), "Track: Morning Tune(4:05) by: Ada Example");
}

} // namespace
