/*
 * Turns chat commands into calls on the bot's one media player and words the outcome. A single
 * shared object is bound to the command words at registration, and its handlers look for the
 * player first, then ask it to act, then build a reply. The Player setting is read afresh each
 * time and splits the replies in two families, Winamp and the rest. When the player does not
 * answer, the first family mostly says it is not loaded, while the other prints an error line in
 * the chat view and sends no reply.
 */
#include "commands/mediacommands.h"

#include "commands/commanddispatcher.h"
#include "core/bot.h"
#include "media/mediaplayer.h"
#include "commands/commandtext.h"

#include <QProcess>

#include <cmath>
#include <memory>

namespace {

using commandtext::kSilent;
using commandtext::kUnhandled;

// The top of the volume scale a user types in, one for each family of replies. setVolume divides
// by it, so the player itself is handed a fraction from 0 to 1.
constexpr int kWinampMaxVolume = 255;
constexpr int kItunesMaxVolume = 100;

// Two is the least width, not the greatest: 5 becomes "05", while 125 stays "125".
QString twoDigits(qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// A whole number as the commands take one: digits with an optional sign.
std::optional<long long> number(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // The clamp comes before the rounding because llround has no defined result for a value that
    // long long can't hold. The limit of 1e15 fits both types exactly.
    return static_cast<long long>(std::llround(std::clamp(value, -1e15, 1e15)));
}

} // namespace

// Binds the command words to the methods. The bot must outlive the registry's handlers, as the
// object they share keeps only a reference to it.
void MediaCommands::registerWith(Bot& bot) {
    // Each handler below captures a copy of this pointer, so the object lives on after this
    // function returns, for as long as a handler is held.
    auto self = std::make_shared<MediaCommands>(bot);
    CommandRegistry& registry = bot.commands().registry();
    using Method = QString (MediaCommands::*)(CommandContext&);
    // The words in one list are synonyms for the same method.
    const auto add = [&](const QStringList& words, Method method) {
        registry.add(CommandRegistry::Set::Full, words,
                     [self, method](CommandContext& ctx) { return (*self.*method)(ctx); });
    };
    add({"play"}, &MediaCommands::play);
    add({"stop"}, &MediaCommands::stop);
    add({"fos"}, &MediaCommands::fadeStop);
    add({"next"}, &MediaCommands::next);
    add({"previous", "prev"}, &MediaCommands::previous);
    add({"pause"}, &MediaCommands::pause);
    add({"shuffle"}, &MediaCommands::shuffle);
    add({"repeat"}, &MediaCommands::repeat);
    add({"setvol", "sv", "volume"}, &MediaCommands::setVolume);
    add({"mp3", "music", "np"}, &MediaCommands::nowPlaying);
    add({"playnum"}, &MediaCommands::playNumber);
    add({"loadwinamp", "usewinamp"}, &MediaCommands::loadWinamp);
    add({"loaditunes", "useitunes"}, &MediaCommands::loadItunes);
}

// Minutes are not carried into hours: 3725000 ms gives "62:05". A negative time reads as "00:00".
QString MediaCommands::winampTime(qint64 ms) {
    ms = std::max<qint64>(ms, 0);
    return twoDigits(ms / 60000) + ':' + twoDigits((ms / 1000) % 60);
}

// Hours appear only from 3600 seconds on, and the leading part is not padded: 65000 ms gives
// "1:05" and 3725000 ms gives "1:02:05". A negative time counts as zero.
QString MediaCommands::itunesTime(qint64 ms) {
    const qint64 seconds = std::max<qint64>(ms, 0) / 1000;
    if (seconds >= 3600)
        return QString::number(seconds / 3600) + ':' + twoDigits((seconds / 60) % 60) + ':' +
               twoDigits(seconds % 60);
    return QString::number(seconds / 60) + ':' + twoDigits(seconds % 60);
}

// Nothing is cached, so a change of the setting by loadWinamp or loadItunes holds from the next
// call on.
bool MediaCommands::winamp() const {
    return m_bot.settings().Player.compare(QLatin1String("Winamp"), Qt::CaseInsensitive) == 0;
}

// An empty setting counts as iTunes, and "itunes" in any case is put in its usual spelling. Other
// names are shown as set, less the blanks around them.
QString MediaCommands::label() const {
    const QString name = m_bot.settings().Player.trimmed();
    if (name.isEmpty() || name.compare(QLatin1String("iTunes"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("iTunes");
    return name;
}

MediaPlayer& MediaCommands::player() { return m_bot.mediaPlayer(); }

bool MediaCommands::found() { return player().find(); }

QString MediaCommands::notLoaded() const {
    return (winamp() ? QStringLiteral("Winamp") : label()) + QStringLiteral(" is not loaded.");
}

// Handlers return this result directly, which ends the command with no reply. The code only goes
// into the text; nothing branches on it.
QString MediaCommands::fail(int code, const QString& description) {
    m_bot.AddChat("Error #" + QString::number(code) + ": " + description, Color::Orange);
    return kSilent;
}

// With no current track the line is still built, with an empty title and both times at 00:00, so
// callers need no check of their own.
QString MediaCommands::winampSong() {
    const auto track = player().currentTrack();
    QString title;
    qint64 position = 0, length = 0;
    if (track) {
        title = track->artist.isEmpty() ? track->title : track->artist + " - " + track->title;
        position = track->positionMs;
        length = track->lengthMs;
    }
    return "Current song: " + title + "  (" + winampTime(position) + ")/(" + winampTime(length) +
           ")";
}

// A track always gives text that starts with "Track: ", so an empty result can only mean that
// there is no track. Callers test for that before they add their own words.
QString MediaCommands::itunesCurrent() {
    const auto track = player().currentTrack();
    if (!track)
        return {};
    return "Track: " + track->title + "(" + itunesTime(track->lengthMs) + ") by: " +
           (track->artist.isEmpty() ? QStringLiteral("Unknown") : track->artist);
}

// Outside Winamp, a name that fails to match is an error only if the player can no longer be found
// either. Without a name, a failed play() is an error at once.
QString MediaCommands::play(CommandContext& ctx) {
    if (!found())
        return notLoaded();
    const QString file = ctx.argument;
    if (winamp()) {
        // The result of the match is not looked at: play() follows in either case, and it alone
        // decides the reply.
        if (!file.isEmpty())
            player().playMatching(file);
        if (!player().play())
            return notLoaded();
        return QStringLiteral("Play started");
    }
    // A name that matches no track plays nothing, as a missing library entry does; the
    // reply names what plays all the same.
    if (file.isEmpty() ? !player().play() : !player().playMatching(file) && !player().find())
        return fail(440, label() + " did not answer.");
    // Read after the play request, so the reply names the track the player reports now, which need
    // not be the one asked for.
    const QString current = itunesCurrent();
    if (current.isEmpty())
        return fail(91, label() + " has no current track.");
    return label() + " is playing: " + current;
}

QString MediaCommands::stop(CommandContext&) {
    if (!found())
        return notLoaded();
    // The player can go away between found() and this call, so a failure here is reported as well.
    if (!player().stop())
        return winamp() ? notLoaded() : fail(440, label() + " did not answer.");
    return winamp() ? QStringLiteral("Stopped") : label() + " music play stopped.";
}

// Makes the same request of the player as stop(); the two commands differ in the words of the
// reply.
QString MediaCommands::fadeStop(CommandContext&) {
    if (!found())
        return notLoaded();
    if (!player().stop())
        return winamp() ? notLoaded() : fail(440, label() + " did not answer.");
    return winamp() ? QStringLiteral("Fade out stop") : label() + " stopped.";
}

QString MediaCommands::next(CommandContext&) {
    if (!found())
        return notLoaded();
    if (!player().next())
        return winamp() ? notLoaded() : fail(440, label() + " did not answer.");
    if (winamp())
        return kSilent;
    // The track is read after the skip, so the reply names the new one.
    const QString current = itunesCurrent();
    if (current.isEmpty())
        return fail(91, label() + " has no current track.");
    return label() + " is now playing: " + current;
}

QString MediaCommands::previous(CommandContext&) {
    if (!found())
        return notLoaded();
    if (!player().previous())
        return winamp() ? notLoaded() : fail(440, label() + " did not answer.");
    if (winamp())
        return kSilent;
    // Stepping back can leave the player stopped, so it is started again before the track is read.
    // If that fails, the check on the current track below still decides the reply.
    if (player().stopped())
        player().play();
    const QString current = itunesCurrent();
    if (current.isEmpty())
        return fail(91, label() + " has no current track.");
    return "Repeating " + current;
}

QString MediaCommands::pause(CommandContext&) {
    if (!found())
        return notLoaded();
    if (!player().pause())
        return winamp() ? notLoaded() : fail(440, label() + " did not answer.");
    return winamp() ? kSilent : label() + " paused.";
}

QString MediaCommands::shuffle(CommandContext&) {
    if (!found())
        return notLoaded();
    // Shuffling has no toggle call, so the state is read and its opposite set. An empty optional
    // means the player gave no answer; the test short-circuits, so it is never dereferenced then.
    const auto on = player().shuffle();
    if (!on || !player().setShuffle(!*on))
        return winamp() ? notLoaded() : fail(440, label() + " did not answer.");
    if (winamp())
        return QStringLiteral("Shuffle toggled");
    // "on" still holds the state from before the change, so its negation is the state now in
    // force.
    return !*on ? label() + " has shuffled your music." : label() + " has disabled shuffling.";
}

QString MediaCommands::repeat(CommandContext&) {
    using Repeat = MediaPlayer::Repeat;
    if (!found())
        return notLoaded();
    // The next mode is worked out from the present one, so without an answer nothing is changed.
    const auto now = player().repeat();
    if (!now)
        return winamp() ? notLoaded() : fail(440, label() + " did not answer.");
    if (winamp()) {
        // Winamp's repeat is on or off: all of the playlist, or nothing.
        if (!player().setRepeat(*now == Repeat::None ? Repeat::Playlist : Repeat::None))
            return notLoaded();
        return QStringLiteral("Repeat toggled");
    }
    // Off, one song, all songs, and round again.
    const Repeat after = *now == Repeat::None    ? Repeat::Track
                         : *now == Repeat::Track ? Repeat::Playlist
                                                 : Repeat::None;
    if (!player().setRepeat(after))
        return fail(440, label() + " did not answer.");
    // The mode is already set by now: if no track can be named, the error line appears but the
    // player keeps repeating.
    if (after == Repeat::Track) {
        const QString current = itunesCurrent();
        if (current.isEmpty())
            return fail(91, label() + " has no current track.");
        return label() + " will be repeating: " + current;
    }
    if (after == Repeat::Playlist)
        return label() + " will repeat all the songs in your playlist.";
    return label() + " is no longer repeating your current playlist or song.";
}

QString MediaCommands::setVolume(CommandContext& ctx) {
    // Only the first word counts; the rest of the argument is ignored.
    const QString value = ctx.argument.section(QLatin1Char(' '), 0, 0);
    // In the Winamp family an empty value gets no hint: number() finds nothing in it and the
    // command goes unhandled.
    if (!winamp() && value.isEmpty())
        return "Please specify a volume for " + label() + " to use.";
    const auto volume = number(value);
    if (!volume)
        return kUnhandled;
    if (!found())
        return notLoaded();
    const int max = winamp() ? kWinampMaxVolume : kItunesMaxVolume;
    // Clamped before the division, so the fraction stays within 0 and 1. For iTunes 50 gives 0.5,
    // 300 gives 1 and -5 gives 0; for Winamp 51 gives 51/255, or 0.2.
    const long long clamped = std::clamp<long long>(*volume, 0, max);
    if (!player().setVolume(double(clamped) / max))
        return winamp() ? notLoaded() : fail(440, label() + " did not answer.");
    if (winamp())
        return "Volume set to: " + value;
    // The volume is read back, so the reply shows what the player reports, not what was asked: a
    // reported 0.504 reads as 50.
    const auto reported = player().volume();
    if (!reported)
        return fail(440, label() + " did not answer.");
    return label() + "'s volume has been set to: " + QString::number(std::lround(*reported * max));
}

QString MediaCommands::nowPlaying(CommandContext&) {
    if (!found())
        return notLoaded();
    if (winamp())
        return winampSong();
    const QString current = itunesCurrent();
    if (current.isEmpty())
        return fail(91, label() + " has no current track.");
    return current;
}

QString MediaCommands::playNumber(CommandContext& ctx) {
    const auto position = number(ctx.argument.section(QLatin1Char(' '), 0, 0));
    // The upper bound keeps the cast to int below in range, and the lower one keeps the index from
    // going negative.
    if (!position || *position < 1 || *position > std::numeric_limits<int>::max())
        return kUnhandled;
    if (!found())
        return QStringLiteral("Winamp is not loaded.");
    // Users count tracks from 1 and the player from 0, so "playnum 1" asks for index 0.
    player().playIndex(int(*position - 1));
    return winampSong();
}

// Returns an empty string when the program was started, else the text to reply with.
QString MediaCommands::startProgram(const QString& key, const QString& name) {
    const QString path = m_bot.ReadIni(QStringLiteral("Options"), key, QStringLiteral("settings.ini"));
    if (path.isEmpty())
        return "No program is set for " + name + " ([Options] " + key + ").";
    // The path is the program itself, run without a shell: nothing in it is read as
    // arguments or commands.
    if (!QProcess::startDetached(path, {}))
        return "Could not start " + name + " (" + path + ").";
    return {};
}

QString MediaCommands::loadWinamp(CommandContext&) {
    // Set before the search and kept even if the program can't be started, so later commands
    // answer as Winamp from here on.
    m_bot.settings().Player = QStringLiteral("Winamp");
    if (found())
        return QStringLiteral("Using Winamp");
    // The start is detached and not waited for: success means that the process was launched, not
    // that the player can be found yet.
    const QString problem = startProgram(QStringLiteral("WinampPath"), QStringLiteral("Winamp"));
    return problem.isEmpty() ? QStringLiteral("Winamp loaded; using Winamp") : problem;
}

QString MediaCommands::loadItunes(CommandContext&) {
    m_bot.settings().Player = QStringLiteral("iTunes");
    // A player already running and one just launched get the same reply here.
    if (found())
        return QStringLiteral("iTunes loaded; using iTunes");
    const QString problem = startProgram(QStringLiteral("iTunesPath"), QStringLiteral("iTunes"));
    return problem.isEmpty() ? QStringLiteral("iTunes loaded; using iTunes") : problem;
}
