#pragma once

#include "media/mediaplayer.h"

// A music player that is not running: the player commands answer without touching a
// session bus, whatever the machine has.
class AbsentPlayer final : public MediaPlayer {
public:
    bool find() override { return false; }
    QString identity() override { return {}; }
    bool play() override { return false; }
    bool pause() override { return false; }
    bool stop() override { return false; }
    bool next() override { return false; }
    bool previous() override { return false; }
    bool playMatching(const QString&) override { return false; }
    bool playIndex(int) override { return false; }
    bool stopped() override { return true; }
    std::optional<double> volume() override { return std::nullopt; }
    bool setVolume(double) override { return false; }
    std::optional<bool> shuffle() override { return std::nullopt; }
    bool setShuffle(bool) override { return false; }
    std::optional<Repeat> repeat() override { return std::nullopt; }
    bool setRepeat(Repeat) override { return false; }
    std::optional<Track> currentTrack() override { return std::nullopt; }
};
