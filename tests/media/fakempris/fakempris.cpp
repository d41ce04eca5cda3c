// A small MPRIS 2 player for the tests: three tracks, no sound. It registers
// org.mpris.MediaPlayer2.<name> on the bus named by DBUS_SESSION_BUS_ADDRESS (the tests
// start a private bus for it) and ends when that bus goes away.
//
//   tarrow-fakempris [name] [--hang]   name defaults to "tarrowtest"; with --hang it
//                                      never answers a call (a player that hangs)

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QTimer>

#include <cstdio>

namespace {

struct Track {
    QString id;
    QString title;
    QStringList artists;
    qlonglong lengthUs;
};

const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kTrackList = QStringLiteral("org.mpris.MediaPlayer2.TrackList");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

class FakePlayer : public QDBusVirtualObject {
public:
    QList<Track> tracks = {
        {"/org/tarrow/track/0", "Morning Tune", {"Ada Example"}, 245'000'000},
        {"/org/tarrow/track/1", "Second Song", {"Bo Example", "Cy Example"}, 200'000'000},
        {"/org/tarrow/track/2", "Untitled Hum", {}, 61'000'000},
    };
    int current = 0;
    QString status = "Playing";
    double volume = 0.5;
    bool shuffle = false;
    QString loop = "None";
    // Fixed, so the tests know it: 3 minutes 7 seconds.
    qlonglong positionUs = 187'000'000;

    bool hang = false;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
        if (hang)
            return true;
        const QString iface = m.interface();
        const QString member = m.member();
        const QVariantList args = m.arguments();
        QVariantList out;
        if (iface == kProperties && member == "Get" && args.size() == 2) {
            const QVariant v = property(args[0].toString(), args[1].toString());
            if (!v.isValid())
                return reply(bus, m.createErrorReply(QDBusError::UnknownProperty, "no such property"));
            out << QVariant::fromValue(QDBusVariant(v));
        } else if (iface == kProperties && member == "GetAll" && args.size() == 1) {
            QVariantMap all;
            for (const char* name : {"PlaybackStatus", "LoopStatus", "Shuffle", "Volume",
                                     "Metadata", "Position"})
                all.insert(name, property(kPlayer, name));
            out << all;
        } else if (iface == kProperties && member == "Set" && args.size() == 3) {
            const QVariant v = args[2].value<QDBusVariant>().variant();
            const QString name = args[1].toString();
            if (name == "Volume")
                volume = qBound(0.0, v.toDouble(), 1.0);
            else if (name == "Shuffle")
                shuffle = v.toBool();
            else if (name == "LoopStatus")
                loop = v.toString();
            else
                return reply(bus, m.createErrorReply(QDBusError::PropertyReadOnly, "read only"));
        } else if (iface == kPlayer && member == "Play") {
            status = "Playing";
        } else if (iface == kPlayer && member == "Pause") {
            status = "Paused";
        } else if (iface == kPlayer && member == "PlayPause") {
            status = status == "Playing" ? "Paused" : "Playing";
        } else if (iface == kPlayer && member == "Stop") {
            status = "Stopped";
        } else if (iface == kPlayer && member == "Next") {
            current = (current + 1) % tracks.size();
        } else if (iface == kPlayer && member == "Previous") {
            current = (current + tracks.size() - 1) % tracks.size();
        } else if (iface == kTrackList && member == "GoTo" && args.size() == 1) {
            const QString id = args[0].value<QDBusObjectPath>().path();
            for (int i = 0; i < tracks.size(); ++i)
                if (tracks[i].id == id)
                    current = i;
        } else if (iface == kTrackList && member == "GetTracksMetadata") {
            QList<QVariantMap> list;
            for (const Track& t : tracks)
                list.append(metadata(t));
            out << QVariant::fromValue(list);
        } else {
            return false;
        }
        return reply(bus, m.createReply(out));
    }

private:
    static bool reply(const QDBusConnection& bus, const QDBusMessage& r) {
        bus.send(r);
        return true;
    }

    static QVariantMap metadata(const Track& t) {
        QVariantMap map;
        map.insert("mpris:trackid", QVariant::fromValue(QDBusObjectPath(t.id)));
        map.insert("xesam:title", t.title);
        if (!t.artists.isEmpty())
            map.insert("xesam:artist", t.artists);
        map.insert("mpris:length", t.lengthUs);
        return map;
    }

    QVariant property(const QString& iface, const QString& name) const {
        if (iface == kRoot && name == "Identity")
            return QStringLiteral("Tarrow Test Player");
        if (iface == kTrackList && name == "Tracks") {
            QList<QDBusObjectPath> ids;
            for (const Track& t : tracks)
                ids.append(QDBusObjectPath(t.id));
            return QVariant::fromValue(ids);
        }
        if (iface != kPlayer)
            return {};
        if (name == "PlaybackStatus") return status;
        if (name == "LoopStatus") return loop;
        if (name == "Shuffle") return shuffle;
        if (name == "Volume") return volume;
        if (name == "Position") return positionUs;
        if (name == "Metadata") return metadata(tracks[current]);
        return {};
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qDBusRegisterMetaType<QList<QVariantMap>>();
    const QString name = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("tarrowtest");
    QDBusConnection bus = QDBusConnection::sessionBus();
    FakePlayer player;
    player.hang = argc > 2 && QByteArray(argv[2]) == "--hang";
    if (!bus.isConnected() || !bus.registerVirtualObject(kPath, &player) ||
        !bus.registerService("org.mpris.MediaPlayer2." + name)) {
        std::fprintf(stderr, "tarrow-fakempris: cannot register on the bus\n");
        return 1;
    }
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!QDBusConnection::sessionBus().isConnected())
            app.quit();
    });
    watch.start(200);
    return app.exec();
}
