/*
 * Controls a music player over D-Bus through the MPRIS interfaces. find() picks a running player
 * and keeps its bus name in m_service; the other operations go through call(), which fails at once
 * while that name is empty, so find() has to come first. Properties are read and written through
 * the standard Properties interface, and the helpers at the top unpack the shapes in which their
 * values arrive. Calls block up to a time-out, and a failure comes back as false, an empty value
 * or nothing rather than as an exception.
 */
#include "media/mprisplayer.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

// MPRIS fixes this path for every player; players differ only in their bus name.
const char* const kPath = "/org/mpris/MediaPlayer2";
const char* const kRootInterface = "org.mpris.MediaPlayer2";
const char* const kPlayerInterface = "org.mpris.MediaPlayer2.Player";
// This interface is optional in MPRIS, so a player may handle play and pause and still fail
// everything that needs a track list.
const char* const kTrackListInterface = "org.mpris.MediaPlayer2.TrackList";
const char* const kPropertiesInterface = "org.freedesktop.DBus.Properties";

// A value as D-Bus delivers it inside a variant: containers arrive still marshalled.
QVariantMap toMap(const QVariant& v) {
    if (v.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(v.value<QDBusArgument>());
    return v.toMap();
}

// MPRIS defines the artist as a list, but a player that sends plain text is accepted too and gives
// a list of one entry.
QStringList toStringList(const QVariant& v) {
    if (v.canConvert<QDBusArgument>())
        return qdbus_cast<QStringList>(v.value<QDBusArgument>());
    if (v.typeId() == QMetaType::QString)
        return {v.toString()};
    return v.toStringList();
}

// Track ids should be object paths; one sent as an ordinary string is taken as it is, and a
// missing one becomes an empty string.
QString toObjectPath(const QVariant& v) {
    if (v.canConvert<QDBusObjectPath>())
        return v.value<QDBusObjectPath>().path();
    return v.toString();
}

} // namespace

// Both functions are called anew when needed, so a changed connection or player choice takes
// effect without a new object. `wanted` may be empty, but `bus` must be callable, since it is used
// unchecked.
MprisPlayer::MprisPlayer(std::function<QDBusConnection()> bus, std::function<QString()> wanted)
    : m_bus(std::move(bus)), m_wanted(std::move(wanted)) {}

// With no usable address it returns a connection that was never opened; isConnected() is then
// false, and find() and call() give up without waiting.
QDBusConnection MprisPlayer::sessionBus() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return QDBusConnection::sessionBus();
    // Desktops with a user bus put its socket here and may leave the address unset; asking
    // libdbus instead could start a bus of its own (autolaunch).
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString socket = runtime + QStringLiteral("/bus");
    // Without the test for an empty directory the path would become "/bus" in the file system
    // root. With /run/user/1000 the address is unix:path=/run/user/1000/bus.
    if (!runtime.isEmpty() && QFileInfo(socket).exists())
        return QDBusConnection::connectToBus("unix:path=" + socket, QStringLiteral("tarrow-user-bus"));
    return QDBusConnection(QStringLiteral("tarrow-no-bus"));
}

bool MprisPlayer::find() {
    // Cleared first, so that a failed look-up leaves no earlier player to be called.
    m_service.clear();
    const QDBusConnection bus = m_bus();
    if (!bus.isConnected())
        return false;
    QDBusMessage msg = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
    const QDBusMessage reply = bus.call(msg, QDBus::Block, kTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    QStringList players;
    const QString prefix = QString::fromLatin1(kServicePrefix);
    for (const QString& name : reply.arguments().first().toStringList())
        if (name.startsWith(prefix))
            players.append(name);
    // The bus promises no order; sorting makes the choice the same each time while the same
    // players run.
    players.sort();
    const QString wanted = m_wanted ? m_wanted().trimmed() : QString();
    for (const QString& name : players) {
        // Only the part after the common prefix is compared, and only its beginning: "VL" finds
        // "vlc.instance7". With no wish set, the first name in sorted order wins.
        if (wanted.isEmpty() || name.mid(prefix.size()).startsWith(wanted, Qt::CaseInsensitive)) {
            m_service = name;
            return true;
        }
    }
    return false;
}

// Sends one blocking call to the player chosen by find(). True means that the player replied
// without an error, not that its state has changed. `out` is written only on success.
bool MprisPlayer::call(const char* interface, const char* method, const QVariantList& args,
                       QVariantList* out) {
    if (m_service.isEmpty())
        return false;
    const QDBusConnection bus = m_bus();
    if (!bus.isConnected())
        return false;
    QDBusMessage msg = QDBusMessage::createMethodCall(m_service, QString::fromLatin1(kPath),
                                                      QString::fromLatin1(interface),
                                                      QString::fromLatin1(method));
    msg.setArguments(args);
    const QDBusMessage reply = bus.call(msg, QDBus::Block, kTimeoutMs);
    // Errors other than a time-out, such as an unsupported interface, keep m_service, so later
    // calls still reach the player.
    if (reply.type() != QDBusMessage::ReplyMessage) {
        // A player that let one call time out is not asked again until the next look-up,
        // so one command waits out one time-out at most.
        if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
            reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.Timeout"))
            m_service.clear();
        return false;
    }
    if (out)
        *out = reply.arguments();
    return true;
}

bool MprisPlayer::callPlayer(const char* method, const QVariantList& args) {
    return call(kPlayerInterface, method, args);
}

// Nothing means that the call failed, which callers can tell apart from a real value such as false
// or 0. Get wraps its answer in a D-Bus variant, which is removed here.
std::optional<QVariant> MprisPlayer::property(const char* interface, const char* name) {
    QVariantList out;
    if (!call(kPropertiesInterface, "Get",
              {QString::fromLatin1(interface), QString::fromLatin1(name)}, &out) ||
        out.isEmpty())
        return std::nullopt;
    const QVariant& v = out.first();
    if (v.canConvert<QDBusVariant>())
        return v.value<QDBusVariant>().variant();
    return v;
}

// Set expects its third argument to be a variant; without the QDBusVariant wrapper the value would
// go out under its own type and the signature would not match.
bool MprisPlayer::setProperty(const char* interface, const char* name, const QVariant& value) {
    return call(kPropertiesInterface, "Set",
                {QString::fromLatin1(interface), QString::fromLatin1(name),
                 QVariant::fromValue(QDBusVariant(value))});
}

QString MprisPlayer::identity() {
    const auto v = property(kRootInterface, "Identity");
    return v ? v->toString() : QString();
}

bool MprisPlayer::play() { return callPlayer("Play"); }
bool MprisPlayer::pause() { return callPlayer("Pause"); }
bool MprisPlayer::stop() { return callPlayer("Stop"); }
bool MprisPlayer::next() { return callPlayer("Next"); }
bool MprisPlayer::previous() { return callPlayer("Previous"); }

// False covers playing, paused and no answer alike.
bool MprisPlayer::stopped() {
    const auto v = property(kPlayerInterface, "PlaybackStatus");
    return v && v->toString() == QLatin1String("Stopped");
}

// Keeps the player's order, so a position in this list is the index used by playIndex() and
// currentTrack(). It is empty when the player has no track list or does not answer.
QList<QString> MprisPlayer::trackIds() {
    QList<QString> ids;
    const auto v = property(kTrackListInterface, "Tracks");
    if (!v)
        return ids;
    if (v->canConvert<QDBusArgument>()) {
        const auto paths = qdbus_cast<QList<QDBusObjectPath>>(v->value<QDBusArgument>());
        for (const QDBusObjectPath& p : paths)
            ids.append(p.path());
    } else {
        for (const QVariant& p : v->toList())
            ids.append(toObjectPath(p));
    }
    return ids;
}

bool MprisPlayer::playIndex(int index) {
    const QList<QString> ids = trackIds();
    // The list is fetched afresh, so the index is checked against what the player holds now.
    if (index < 0 || index >= ids.size())
        return false;
    if (!call(kTrackListInterface, "GoTo", {QVariant::fromValue(QDBusObjectPath(ids[index]))}))
        return false;
    // GoTo only selects the track; Play follows for a player that would otherwise stay paused or
    // stopped.
    return play();
}

bool MprisPlayer::playMatching(const QString& text) {
    const QList<QString> ids = trackIds();
    if (ids.isEmpty())
        return false;
    QList<QDBusObjectPath> paths;
    for (const QString& id : ids)
        paths.append(QDBusObjectPath(id));
    QVariantList out;
    // Asks for the metadata of all tracks in one call, which keeps a long list from costing a
    // round trip per track.
    if (!call(kTrackListInterface, "GetTracksMetadata", {QVariant::fromValue(paths)}, &out) ||
        out.isEmpty() || !out.first().canConvert<QDBusArgument>())
        return false;
    const auto tracks = qdbus_cast<QList<QVariantMap>>(out.first().value<QDBusArgument>());
    for (const QVariantMap& meta : tracks) {
        const QString title = meta.value(QStringLiteral("xesam:title")).toString();
        const QString artist =
            toStringList(meta.value(QStringLiteral("xesam:artist"))).join(QStringLiteral(", "));
        if (title.contains(text, Qt::CaseInsensitive) || artist.contains(text, Qt::CaseInsensitive)) {
            const QString id = toObjectPath(meta.value(QStringLiteral("mpris:trackid")));
            // A match without an id cannot be addressed, and the search ends here instead of
            // trying later matches.
            if (id.isEmpty())
                return false;
            return call(kTrackListInterface, "GoTo", {QVariant::fromValue(QDBusObjectPath(id))}) &&
                   play();
        }
    }
    return false;
}

std::optional<double> MprisPlayer::volume() {
    const auto v = property(kPlayerInterface, "Volume");
    if (!v)
        return std::nullopt;
    // Passed on as reported, so it can exceed 1.0 if the player allows that; only setVolume()
    // clamps, turning 1.5 into 1.0.
    return v->toDouble();
}

bool MprisPlayer::setVolume(double volume) {
    return setProperty(kPlayerInterface, "Volume", std::clamp(volume, 0.0, 1.0));
}

std::optional<bool> MprisPlayer::shuffle() {
    const auto v = property(kPlayerInterface, "Shuffle");
    if (!v)
        return std::nullopt;
    return v->toBool();
}

bool MprisPlayer::setShuffle(bool on) { return setProperty(kPlayerInterface, "Shuffle", on); }

std::optional<MediaPlayer::Repeat> MprisPlayer::repeat() {
    const auto v = property(kPlayerInterface, "LoopStatus");
    if (!v)
        return std::nullopt;
    const QString s = v->toString();
    if (s == QLatin1String("Track"))
        return Repeat::Track;
    if (s == QLatin1String("Playlist"))
        return Repeat::Playlist;
    // "None" and any unknown text both read as no repeat; only a failed call gives nothing.
    return Repeat::None;
}

bool MprisPlayer::setRepeat(Repeat repeat) {
    const char* text = repeat == Repeat::Track      ? "Track"
                       : repeat == Repeat::Playlist ? "Playlist"
                                                    : "None";
    return setProperty(kPlayerInterface, "LoopStatus", QString::fromLatin1(text));
}

// Makes up to three calls: metadata, position and track list. Only the first must succeed; if a
// later one fails, its field keeps its default or becomes -1.
std::optional<MediaPlayer::Track> MprisPlayer::currentTrack() {
    const auto meta = property(kPlayerInterface, "Metadata");
    if (!meta)
        return std::nullopt;
    const QVariantMap map = toMap(*meta);
    // An empty map is taken to mean that no track is loaded.
    if (map.isEmpty())
        return std::nullopt;
    Track t;
    t.title = map.value(QStringLiteral("xesam:title")).toString();
    t.artist = toStringList(map.value(QStringLiteral("xesam:artist"))).join(QStringLiteral(", "));
    // MPRIS counts in microseconds: 215000000 becomes 215000 ms. A missing length gives 0.
    t.lengthMs = map.value(QStringLiteral("mpris:length")).toLongLong() / 1000;
    if (const auto pos = property(kPlayerInterface, "Position"))
        t.positionMs = pos->toLongLong() / 1000;
    const QString id = toObjectPath(map.value(QStringLiteral("mpris:trackid")));
    // indexOf() gives -1 for an id that is not in the list, which is also the value for a player
    // without one.
    if (!id.isEmpty())
        t.playlistIndex = int(trackIds().indexOf(id));
    return t;
}
