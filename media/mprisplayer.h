#pragma once

#include "media/mediaplayer.h"

#include <QDBusConnection>
#include <QVariant>

#include <functional>

// A MediaPlayer over MPRIS 2 on a D-Bus bus: any Linux player that offers
// org.mpris.MediaPlayer2 (VLC, Rhythmbox, Audacious, Spotify, mpv with its plugin).
// Every call waits at most kTimeoutMs, so a hung player costs the event loop a moment,
// never a stall; the reply is read without running other events meanwhile.
class MprisPlayer final : public MediaPlayer {
public:
    static constexpr int kTimeoutMs = 300;
    static constexpr const char* kServicePrefix = "org.mpris.MediaPlayer2.";

    // `bus` answers the connection to use (not connected: there is no bus); `wanted`
    // answers the player to drive: empty for the first one found, else the start of its
    // bus name after the MPRIS prefix ("vlc", "spotify"), compared without case.
    MprisPlayer(std::function<QDBusConnection()> bus, std::function<QString()> wanted);

    // The user's session bus, without starting one: when no address is set and no bus
    // socket stands in the runtime folder, a connection that is not connected.
    static QDBusConnection sessionBus();

    bool find() override;
    QString identity() override;
    bool play() override;
    bool pause() override;
    bool stop() override;
    bool next() override;
    bool previous() override;
    bool playMatching(const QString& text) override;
    bool playIndex(int index) override;
    bool stopped() override;
    std::optional<double> volume() override;
    bool setVolume(double volume) override;
    std::optional<bool> shuffle() override;
    bool setShuffle(bool on) override;
    std::optional<Repeat> repeat() override;
    bool setRepeat(Repeat repeat) override;
    std::optional<Track> currentTrack() override;

    // The bus name of the player found last ("" when none).
    const QString& service() const { return m_service; }

private:
    bool callPlayer(const char* method, const QVariantList& args = {});
    bool call(const char* interface, const char* method, const QVariantList& args,
              QVariantList* out = nullptr);
    std::optional<QVariant> property(const char* interface, const char* name);
    bool setProperty(const char* interface, const char* name, const QVariant& value);
    QList<QString> trackIds();

    std::function<QDBusConnection()> m_bus;
    std::function<QString()> m_wanted;
    QString m_service;
};
