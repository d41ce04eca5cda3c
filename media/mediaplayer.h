#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The music player on the owner's machine as the player commands reach it: one running
// player, found again before every operation. Every operation answers false (or nothing)
// when no player answers; none waits longer than a short time-out.
class MediaPlayer {
public:
    enum class Repeat { None, Track, Playlist };

    struct Track {
        QString title;
        QString artist;
        qint64 lengthMs = 0;
        qint64 positionMs = 0;
        int playlistIndex = -1; // 0-based, -1 when the player has no track list
    };

    virtual ~MediaPlayer() = default;

    // Looks up the player; true when one runs.
    virtual bool find() = 0;
    // The player's own name ("VLC media player"), empty when none runs.
    virtual QString identity() = 0;

    virtual bool play() = 0;
    virtual bool pause() = 0;
    virtual bool stop() = 0;
    virtual bool next() = 0;
    virtual bool previous() = 0;
    // Plays the first entry of the player's track list whose title or artist contains
    // `text` (case-insensitive); false when nothing matches or the player has no list.
    virtual bool playMatching(const QString& text) = 0;
    // Plays the entry at `index` (0-based) of the track list.
    virtual bool playIndex(int index) = 0;
    virtual bool stopped() = 0;

    // Volume from 0.0 to 1.0.
    virtual std::optional<double> volume() = 0;
    virtual bool setVolume(double volume) = 0;
    virtual std::optional<bool> shuffle() = 0;
    virtual bool setShuffle(bool on) = 0;
    virtual std::optional<Repeat> repeat() = 0;
    virtual bool setRepeat(Repeat repeat) = 0;

    virtual std::optional<Track> currentTrack() = 0;
};
