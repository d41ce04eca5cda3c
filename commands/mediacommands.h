#pragma once

#include "commands/commandcontext.h"

#include <QString>

class Bot;
class MediaPlayer;

// The player commands of the full set. `[Options] Player` picks the family of replies:
// "Winamp" answers as Winamp does, anything else as iTunes does, under the player's
// name: "iTunes", or the MPRIS player the setting names ("vlc"). Both drive the one
// player the MediaPlayer port finds.
class MediaCommands {
public:
    explicit MediaCommands(Bot& bot) : m_bot(bot) {}
    static void registerWith(Bot& bot);

    // "mm:ss" from milliseconds, as Winamp's position and length read.
    static QString winampTime(qint64 ms);
    // "m:ss" (or "h:mm:ss"), as iTunes writes a track's time.
    static QString itunesTime(qint64 ms);

    QString play(CommandContext& ctx);
    QString stop(CommandContext& ctx);
    QString fadeStop(CommandContext& ctx);
    QString next(CommandContext& ctx);
    QString previous(CommandContext& ctx);
    QString pause(CommandContext& ctx);
    QString shuffle(CommandContext& ctx);
    QString repeat(CommandContext& ctx);
    QString setVolume(CommandContext& ctx);
    QString nowPlaying(CommandContext& ctx);
    QString playNumber(CommandContext& ctx);
    QString loadWinamp(CommandContext& ctx);
    QString loadItunes(CommandContext& ctx);

private:
    bool winamp() const;
    // "iTunes", or the named player.
    QString label() const;
    MediaPlayer& player();
    // Finds the player; false when none runs.
    bool found();
    QString notLoaded() const;
    QString winampSong();
    // The iTunes text of the current track; empty (after the error line) when there is none.
    QString itunesCurrent();
    // The full set's failure: an error line in the chat view, no reply.
    QString fail(int code, const QString& description);
    QString startProgram(const QString& key, const QString& name);

    Bot& m_bot;
};
