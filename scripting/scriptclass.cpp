/*
 * Implements the functions scripts call to talk, query users, change settings and steer the bot. A
 * table maps each member name to a handler; invoke finds the row, packs arguments and result into
 * a Call, and the handler checks the argument count before it asks the bot port or the script
 * host. Answers go into the result or, for a few members, back into the script's own variables.
 * BotFlags and D2 are properties and are handled outside the table. The text helpers at the end
 * cut long messages and replace text.
 */
#include "scripting/scriptclass.h"

#include "channel/channelmember.h"
#include "core/connectionprofile.h"
#include "access/likepattern.h"
#include "scripting/scinet.h"
#include "scripting/scriptbotport.h"
#include "scripting/scriptcontrol.h"
#include "scripting/scriptinfo.h"
#include "scripting/scriptrecord.h"
#include "scripting/scriptvalues.h"
#include "scripting/vbs/conversion.h"
#include "scripting/vbs/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>
#include <functional>

using vbs::Variant;
using ScriptValues::text;

namespace {

// One call of a member: its arguments and result, with the language's argument rules.
struct Call {
    ScriptClass& ssc;
    ScriptInfo& host;
    ScriptBotPort& bot;
    std::span<Variant> args;
    Variant& result;

    // Both bounds are inclusive. Handlers call this first, so a wrong count raises before anything
    // is sent or written.
    void need(std::size_t min, std::size_t max) const {
        if (args.size() < min || args.size() > max) vbs::raise(vbs::err::WrongArgCount);
    }
    bool given(std::size_t i) const { return ScriptValues::given(args, i); }
    QString str(std::size_t i) const { return given(i) ? text(args[i]) : QString(); }
    // The fallback stands in for an omitted argument alone; a given 0 stays 0.
    std::int32_t number(std::size_t i, std::int32_t fallback = 0) const {
        return given(i) ? vbs::toLong(args[i].deref()) : fallback;
    }
    bool flag(std::size_t i, bool fallback = false) const {
        return given(i) ? vbs::toBool(args[i].deref()) : fallback;
    }
    void setText(const QString& s) { result = text(s); }
    // Writes back into an argument the script passed by reference.
    void out(std::size_t i, Variant v) const {
        // Assigning through deref reaches the variable behind the reference, so the script sees
        // the new value after the call. An index past the arguments is ignored.
        if (i < args.size()) args[i].deref() = std::move(v);
    }
};

// Platform colour numbers keep red in the lowest byte; the chat view wants 0xRRGGBB.
Rgb chatColor(std::int32_t c) {
    // For example 0x00A5FF, red 255 and green 165, becomes 0xFFA500. Bits above the lower 24 are
    // dropped.
    const std::uint32_t v = std::uint32_t(c);
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

// Tests and reads in one step, without raising for a text that is no number; the caller should use
// the output when the answer is true.
bool numericText(const Variant& v, double& out) {
    const Variant& d = v.deref();
    if (d.isNumeric()) {
        out = vbs::toDouble(d);
        return true;
    }
    return d.isString() && vbs::parseNumber(d.text(), out);
}

// ranks.txt: lines "{name|access...}"; created empty when missing.
std::optional<int> rankAccess(ScriptBotPort& bot, const QString& rank) {
    QFile file(QDir(bot.programFolder()).filePath(QStringLiteral("ranks.txt")));
    if (!file.exists()) {
        // Opening for writing is enough to create the file, and it is closed when the object goes
        // out of scope.
        file.open(QIODevice::WriteOnly);
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (!line.startsWith(QLatin1Char('{'))) continue;
        line.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
        // "{Officer|60}" gives the fields "Officer" and "60", so asking for "officer" answers 60.
        // The first matching line wins, and a missing or unreadable number answers 0.
        const QStringList fields = line.split(QLatin1Char('|'));
        if (fields.value(0).compare(rank, Qt::CaseInsensitive) == 0)
            return fields.value(1).trimmed().toInt();
    }
    return std::nullopt;
}

// ssc.D2: "*" while the loaded profile is a Diablo II one, which whispers need before
// a name.
QString d2Prefix(ScriptBotPort& bot) {
    const QString product = bot.profile().product;
    return product == QLatin1String("VD2D") || product == QLatin1String("PX2D") ? QStringLiteral("*")
                                                                                 : QString();
}

Variant channelUser(ScriptBotPort& bot, const QString& name) {
    auto* record = new ScriptRecord(u"SSCchanneluser");
    // The reference takes hold of the record before the fields are filled, so an exception on the
    // way does not leak it.
    Variant ref = Variant::object(record);
    // Someone who is not in the channel yields a record built from a default member instead of an
    // error, so scripts can tell by the empty Username.
    const ChannelMember m = bot.member(name).value_or(ChannelMember{});
    const std::uint32_t now = bot.tickCount();
    auto seconds = [now](std::uint32_t since) {
        // The unsigned difference stays right when the tick counter wraps: since 0xFFFFFF00 and
        // now 0x100 gives 512 ms, which rounds to 1 second.
        return Variant::longValue(std::int32_t(std::lround((now - since) / 1000.0)));
    };
    record->set(u"Username", text(m.Username));
    record->set(u"Clan", text(m.Clan));
    record->set(u"Icon", text(m.Icon));
    record->set(u"Ping", Variant::longValue(m.Ping));
    record->set(u"Flags", Variant::longValue(std::int32_t(m.Flags)));
    record->set(u"RawStatString", text(m.RawStatString));
    record->set(u"ParsedStatString", text(m.ParsedStatString));
    record->set(u"Product", text(m.Product));
    record->set(u"Race", text(m.Race));
    record->set(u"Tier", text(m.Tier));
    record->set(u"JoinedTime", seconds(m.JoinedTime));
    record->set(u"LastTalk", seconds(m.LastTalk));
    return ref;
}

Variant internalData(ScriptBotPort& bot, const QString& user, int type) {
    const std::optional<ChannelMember> m = bot.member(user);
    // -5 marks a user who is not in the channel, while an unknown type for a present user answers
    // Empty.
    if (!m) return Variant::integer(-5);
    const std::uint32_t now = bot.tickCount();
    switch (type) {
    case 0: return text(m->Clan);
    case 1: return Variant::longValue(std::int32_t(m->Flags));
    case 2: return Variant::longValue(m->Ping);
    case 3: return text(m->Product);
    case 4: return Variant::boolean(bot.isSafelisted(user));
    case 5: return text(m->RawStatString);
    // These two keep the fraction, unlike the record above: 2500 ms is 2.5 here and 3 there.
    case 6: return Variant::dbl((now - m->JoinedTime) * 0.001);
    case 7: return Variant::dbl((now - m->LastTalk) * 0.001);
    default: return Variant();
    }
}

using Handler = std::function<void(Call&)>;
// One callable member: the name scripts use and the code behind it.
struct MemberRow {
    const char16_t* name;
    Handler run;
};

// Built once, on the first call, and shared by hasMember and invoke, so that a new row is both
// announced and callable. The search runs from the top, so of two rows with the same name the
// first would be used.
const std::vector<MemberRow>& members() {
    static const std::vector<MemberRow> rows = {
        {u"dsp",
         [](Call& c) {
             c.need(2, 5);
             const int id = c.number(0);
             const QString message = c.str(1);
             // Ids above 3 print to the bot's own chat view in the colour of the fourth argument.
             // Nothing is queued, and the text is not split.
             if (id > 3) {
                 c.bot.addChat(message, chatColor(c.number(3)), false);
                 return;
             }
             const int priority = c.number(4, 1);
             const QString user = c.str(2);
             for (const QString& piece : ScriptClass::splitMessage(message)) {
                 // An empty message, or one whose first word is too long for a piece, yields an
                 // empty piece, which must not reach the queue.
                 if (piece.isEmpty()) continue;
                 // 1 is plain chat, 2 an emote and 3 a whisper to the user in the third argument;
                 // 0 and below send nothing. The prefix is repeated on each piece, so the later
                 // parts of a long whisper stay whispers.
                 if (id == 1) c.bot.queueAdd(piece, priority);
                 else if (id == 2) c.bot.queueAdd("/me " + piece, priority);
                 else if (id == 3)
                     c.bot.queueAdd("/w " + d2Prefix(c.bot) + user + " " + piece, priority);
             }
         }},
        {u"AddQ",
         [](Call& c) {
             c.need(1, 2);
             double p = 1;
             // Text that is no number falls back to priority 1 instead of raising. Setting p again
             // keeps that default independent of what a failed parse left in it.
             if (!c.given(1) || !numericText(c.args[1], p)) p = 1;
             c.bot.queueAdd(c.str(0), int(p));
         }},
        {u"getTrigger", [](Call& c) { c.need(0, 0), c.setText(c.bot.trigger()); }},
        {u"myTrigger", [](Call& c) { c.need(0, 0), c.setText(c.bot.trigger()); }},
        {u"myUsername", [](Call& c) { c.need(0, 0), c.setText(c.bot.botName()); }},
        {u"myChannel", [](Call& c) { c.need(0, 0), c.setText(c.bot.channelName()); }},
        {u"getUserAccess",
         [](Call& c) { c.need(1, 1), c.result = Variant::integer(int16_t(c.bot.access(c.str(0)))); }},
        {u"GetDBEntry",
         [](Call& c) {
             c.need(3, 4);
             const QString name = c.str(0);
             ScriptBotPort::UserEntry e;
             // A listed entry wins even for the bot's own name; unlisted, the bot counts as access
             // 1000, and other names get 0 with empty flags and rank.
             if (auto found = c.bot.userEntry(name))
                 e = *found;
             else if (name.compare(c.bot.botName(), Qt::CaseInsensitive) == 0)
                 e.access = 1000;
             // The answers go out through the second to fourth arguments, and the function result
             // is left alone. The rank is written when the script passed a variable for it.
             c.out(1, Variant::integer(int16_t(e.access)));
             c.out(2, text(e.flags));
             if (c.given(3)) c.out(3, text(e.rank));
         }},
        {u"AddChat",
         [](Call& c) {
             c.need(2, 3);
             c.bot.addChat(c.str(1), chatColor(c.number(0)), c.flag(2));
         }},
        {u"BotCommand",
         [](Call& c) {
             // The line comes first and the speaker second; Command below takes them the other way
             // round.
             c.need(3, 5);
             c.bot.dispatchCommand(c.str(0), c.str(1), c.flag(2), c.flag(3), false, c.flag(4));
         }},
        {u"Command",
         [](Call& c) {
             c.need(3, 3);
             // Swapped on purpose of the port's order: the script gives the speaker first,
             // dispatchCommand wants the line first.
             c.bot.dispatchCommand(c.str(1), c.str(0), c.flag(2), false, false, false);
         }},
        {u"banAccess",
         [](Call& c) { c.need(2, 2), c.result = Variant::boolean(c.bot.canActOn(c.str(0), c.str(1))); }},
        {u"isSafelisted",
         [](Call& c) { c.need(1, 1), c.result = Variant::boolean(c.bot.isSafelisted(c.str(0))); }},
        {u"isShitlisted",
         [](Call& c) { c.need(1, 1), c.result = Variant::boolean(c.bot.isBanlisted(c.str(0))); }},
        {u"WCChannel",
         [](Call& c) {
             c.need(1, 1);
             c.result = ScriptValues::array(c.bot.wildcardMembers(c.str(0)));
         }},
        {u"DoReplace",
         [](Call& c) {
             c.need(3, 6);
             c.setText(ScriptClass::DoReplace(c.str(0), c.str(1), c.str(2), c.number(3, 1),
                                              c.number(4, -1), c.number(5, 0) == 1));
         }},
        {u"Eval",
         [](Call& c) {
             c.need(1, 1);
             vbs::Engine& engine = c.host.engine();
             // The expression is evaluated in the Global module and its value lands straight in
             // the result. A failure is raised again with the same number and message, so the
             // calling script can handle it as its own error.
             if (!engine.eval(u"Global", c.str(0).toStdU16String(), c.result)) {
                 const vbs::ScriptError e = engine.lastError();
                 vbs::raiseCustom(e.number, e.message());
             }
         }},
        {u"GetGTC",
         [](Call& c) { c.need(0, 0), c.result = Variant::longValue(std::int32_t(c.bot.tickCount())); }},
        {u"PingByName",
         [](Call& c) {
             c.need(1, 1);
             const auto m = c.bot.member(c.str(0));
             // 0 stands for a user who is not in the channel.
             c.result = Variant::longValue(m ? m->Ping : 0);
         }},
        {u"BanKickUnban",
         [](Call& c) {
             c.need(2, 3);
             const QString input = c.str(0);
             // The first word is the name and the rest a reason: "Bob too loud" looks up Bob's
             // access, while the whole text goes into the command.
             const QString target = input.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
             const int mode = c.number(2, 0);
             // Acts when the target's access is below the given limit: with a limit of 60, access
             // 59 is banned and 60 is spared. A mode other than 0, 1 or 2 queues nothing.
             if (c.bot.access(target) < c.number(1)) {
                 if (mode == 0) c.bot.queueAdd("/ban " + input, 3);
                 else if (mode == 1) c.bot.queueAdd("/kick " + input, 2);
                 else if (mode == 2) c.bot.queueAdd("/unban " + input, 2);
             }
             c.setText(QString());
         }},
        {u"PrepareLikeCheck", [](Call& c) { c.need(1, 1), c.setText(QString()); }},
        {u"DoBeep",
         [](Call& c) {
             // Neither a desktop bell nor a terminal's has a pitch or a length: both
             // numbers are checked and otherwise unused.
             c.need(2, 2);
             c.number(0), c.number(1);
             c.result = Variant::longValue(c.host.beep() ? 1 : 0);
         }},
        {u"Match",
         [](Call& c) {
             c.need(2, 3);
             c.result = Variant::boolean(LikePattern::matches(c.str(0), c.str(1)));
         }},
        {u"ReloadSettings", [](Call& c) { c.need(0, 1), c.bot.reloadSettings(); }},
        {u"BotPath", [](Call& c) { c.need(0, 0), c.setText(c.bot.programFolder() + "\\"); }},
        {u"GetInternalUserCount",
         [](Call& c) { c.need(0, 0), c.result = Variant::integer(int16_t(c.bot.memberNames().size())); }},
        {u"GetInternalDataByUsername",
         [](Call& c) { c.need(2, 2), c.result = internalData(c.bot, c.str(0), c.number(1)); }},
        {u"GetInternalData",
         [](Call& c) {
             c.need(2, 2);
             // Positions count from 1, list indexes from 0. A position outside the list turns into
             // an empty name instead of reading past the end.
             c.result = internalData(c.bot, c.bot.memberNames().value(c.number(0) - 1), c.number(1));
         }},
        {u"GetPositionByName",
         [](Call& c) {
             c.need(1, 1);
             const QStringList names = c.bot.memberNames();
             // Doubles as the stop condition: the loop ends at the first match, and 0 is left when
             // there is none.
             int position = 0;
             for (int i = 0; i < names.size() && !position; ++i)
                 if (names[i].compare(c.str(0), Qt::CaseInsensitive) == 0) position = i + 1;
             c.result = Variant::integer(int16_t(position));
         }},
        {u"GetNameByPosition",
         [](Call& c) { c.need(1, 1), c.setText(c.bot.memberNames().value(c.number(0) - 1)); }},
        {u"GetBotVersion",
         [](Call& c) {
             c.need(0, 0);
             c.setText(QStringLiteral("Tarrow v%1.%2.%3  (Quillon Edition)")
                           .arg(TARROW_VERSION_MAJOR)
                           .arg(TARROW_VERSION_MINOR)
                           .arg(TARROW_VERSION_PATCH));
         }},
        {u"Connect", [](Call& c) { c.need(0, 0), c.bot.connect(); }},
        {u"Disconnect",
         [](Call& c) { c.need(0, 0), c.bot.disconnect(QStringLiteral("BNET: Disconnected. (VBS)")); }},
        {u"BotClose", [](Call& c) { c.need(0, 0), c.host.requestClose(); }},
        {u"IsOnline", [](Call& c) { c.need(0, 0), c.result = Variant::boolean(c.bot.isOnline()); }},
        {u"GetConfigEntry",
         [](Call& c) {
             c.need(3, 3);
             // An empty file name means the bot's main settings file, here as in WriteConfigEntry
             // and sVar.
             const QString file = c.str(2).isEmpty() ? QStringLiteral("settings.ini") : c.str(2);
             c.setText(c.bot.readIni(c.str(0), c.str(1), file));
         }},
        {u"WriteConfigEntry",
         [](Call& c) {
             c.need(4, 4);
             const QString file = c.str(3).isEmpty() ? QStringLiteral("settings.ini") : c.str(3);
             c.bot.writeIni(c.str(0), c.str(1), c.str(2), file);
         }},
        {u"VetoThisMessage", [](Call& c) { c.need(0, 0), c.host.vetoTypedLine(); }},
        {u"PrintURLToFile",
         [](Call& c) {
             c.need(2, 2);
             // Downloaded before the file is touched, so a failed request leaves an existing file
             // as it was.
             const std::optional<QByteArray> body = c.host.scInet().fetch(c.str(1));
             if (!body) vbs::raiseCustom(35761, u"Request timed out");
             // QSaveFile writes to a temporary file and replaces the target on commit, so a failed
             // write leaves no half-written page behind.
             QSaveFile file(QDir(c.bot.programFolder()).filePath(c.str(0)));
             if (!file.open(QIODevice::WriteOnly) || file.write(*body) < 0 || !file.commit())
                 vbs::raise(75); // Path/File access error
         }},
        {u"PadQueue",
         [](Call& c) {
             c.need(0, 1);
             const int amount = c.number(0, 1);
             // The bound is inclusive: without an argument two empty lines are queued, with 3
             // four, and with a negative number none.
             for (int i = 0; i <= amount; ++i)
                 c.bot.queueAdd(QString(), 1);
         }},
        {u"GetQueueSize",
         [](Call& c) { c.need(0, 0), c.result = Variant::integer(int16_t(c.bot.queueCount())); }},
        {u"FlashBotWindow", [](Call& c) { c.need(0, 0); }},
        {u"ReloadScript", [](Call& c) { c.need(0, 0), c.host.requestReload(); }},
        {u"SetSCTimeout",
         [](Call& c) { c.need(1, 1), c.host.scInet().setRequestTimeout(c.number(0)); }},
        {u"GetScriptControl",
         [](Call& c) { c.need(0, 0), c.result = Variant::object(new ScriptControl(c.host)); }},
        {u"GetCommandLine", [](Call& c) { c.need(0, 0), c.setText(QString()); }},
        {u"GetConfigPath", [](Call& c) { c.need(0, 0), c.setText(c.bot.configPath()); }},
        {u"CreateTimerWithName",
         [](Call& c) {
             c.need(3, 3);
             c.result = c.host.createTimer(c.args[0], c.args[1], c.args[2]);
         }},
        {u"sVar",
         [](Call& c) {
             c.need(5, 5);
             // Lowercased, so that "ON" and "on" are the same command.
             const QString cmd = c.str(2).toLower();
             if (cmd == "1" || cmd == "on" || cmd == "enable" || cmd == "true")
                 c.out(3, Variant::boolean(true));
             else if (cmd == "0" || cmd == "off" || cmd == "disable" || cmd == "false")
                 c.out(3, Variant::boolean(false));
             // Read after the command was applied, so the answer and the saved setting reflect the
             // new value. A command that is neither an on-word nor an off-word keeps the old one.
             const bool on = vbs::toBool(c.args[3].deref());
             const QString file = c.str(4).isEmpty() ? QStringLiteral("settings.ini") : c.str(4);
             // An empty command is a mere query: it reports the state and leaves the file alone.
             if (!cmd.isEmpty()) c.bot.writeIni(c.str(0), c.str(1), text(c.args[3]), file);
             c.setText(on ? QStringLiteral("is Enabled.") : QStringLiteral("is Disabled."));
         }},
        {u"isRank",
         [](Call& c) { c.need(1, 1), c.result = Variant::boolean(rankAccess(c.bot, c.str(0)).has_value()); }},
        {u"GetRankAccess",
         [](Call& c) {
             c.need(1, 1);
             // An unknown rank and one listed with access 0 both answer 0; isRank tells them
             // apart. The two read ranks.txt afresh on each call, so edits count at once.
             c.result = Variant::integer(int16_t(rankAccess(c.bot, c.str(0)).value_or(0)));
         }},
        {u"SepText", [](Call& c) { c.need(2, 2), c.setText(ScriptClass::SepText(c.str(0), c.str(1))); }},
        {u"isPlugin",
         [](Call& c) {
             c.need(1, 1);
             const QDir scripts(QDir(c.bot.programFolder()).filePath(QLatin1String(ScriptInfo::kFolderName)));
             const QString name = c.str(0) + ".txt";
             // 0 means no such script, 1 one in the scripts folder and 2 one in its Disabled
             // subfolder. A script present in both answers 1.
             std::uint8_t where = 0;
             if (QFileInfo(scripts.filePath(name)).isFile()) where = 1;
             else if (QFileInfo(scripts.filePath("Disabled/" + name)).isFile()) where = 2;
             c.result = Variant::byte(where);
         }},
        {u"doSleep",
         [](Call& c) {
             c.need(1, 1);
             const int ms = c.number(0);
             // Run outside the script's time, so that a long sleep is not charged against its
             // limit.
             c.host.outsideScriptTime([&] { c.bot.pumpEvents(ms); });
         }},
        {u"Channel", [](Call& c) { c.need(1, 1), c.result = channelUser(c.bot, c.str(0)); }},
        {u"ChannelList", [](Call& c) { c.need(0, 0), c.result = ScriptValues::array(c.bot.memberNames()); }},
        {u"SetBotProfile",
         [](Call& c) {
             c.need(3, 3);
             // Text on the wire is UTF-8, as the queue sends chat lines.
             static const char* const kKeys[] = {"Profile\\Sex", "Profile\\Location",
                                                 "Profile\\Description"};
             QList<QPair<QByteArray, QByteArray>> fields;
             // The keys stand in the order of the arguments. An empty argument is left out of the
             // list instead of being sent as an empty value, so this call cannot ask for a field
             // to be blanked.
             for (int i = 0; i < 3; ++i)
                 if (!c.str(std::size_t(i)).isEmpty())
                     fields.append({kKeys[i], c.str(std::size_t(i)).toUtf8()});
             c.bot.writeOwnProfile(fields);
         }},
        {u"BotFriend",
         [](Call& c) {
             c.need(1, 2);
             // Only the one friend asked for; with OnlineOnly no object is answered.
             if (c.flag(1)) {
                 c.result = Variant::nothing();
                 return;
             }
             auto* record = new ScriptRecord(u"SSCfriendlist");
             c.result = Variant::object(record);
             // A friend who is not listed gives a record with empty fields instead of an error.
             const auto f = c.bot.friendEntry(c.str(0)).value_or(ScriptBotPort::FriendEntry{});
             record->set(u"Username", text(f.username));
             record->set(u"Product", text(f.product));
             record->set(u"Status", text(f.status));
             record->set(u"Where", text(f.where));
             record->set(u"Location", text(f.location));
         }},
        {u"GetUserProfile", [](Call& c) { c.need(1, 1), c.bot.requestProfile(c.str(0)); }},
        {u"requestUserStats",
         [](Call& c) { c.need(2, 2), c.bot.requestUserStats(c.str(0), c.flag(1)); }},
        {u"isMember",
         [](Call& c) { c.need(1, 1), c.result = Variant::boolean(c.bot.clanMember(c.str(0)).has_value()); }},
        {u"ClanList", [](Call& c) { c.need(0, 0), c.result = ScriptValues::array(c.bot.clanMembers()); }},
        {u"Clan",
         [](Call& c) {
             c.need(1, 1);
             auto* record = new ScriptRecord(u"SSCclanmember");
             c.result = Variant::object(record);
             // Someone outside the clan gives an empty name with rank and status 0; isMember
             // answers the question directly.
             const auto m = c.bot.clanMember(c.str(0)).value_or(ScriptBotPort::ClanMemberEntry{});
             record->set(u"Name", text(m.name));
             record->set(u"Rank", Variant::byte(std::uint8_t(m.rank)));
             record->set(u"Status", Variant::byte(std::uint8_t(m.status)));
             record->set(u"Location", text(m.location));
         }},
        {u"DDP", [](Call& c) { c.need(0, 0), c.result = Variant::boolean(c.bot.designateRejoinRunning()); }},
        {u"isBanned",
         [](Call& c) { c.need(1, 1), c.result = Variant::boolean(c.bot.isChannelBanned(c.str(0))); }},
    };
    return rows;
}

} // namespace

QStringList ScriptClass::splitMessage(const QString& message) {
    // Up to 220 characters go out whole; longer text is cut into pieces of fewer than 210, which
    // leaves room for a command prefix.
    if (message.size() <= 220) return {message};
    QStringList pieces;
    QString running;
    for (const QString& word : message.split(QLatin1Char(' '))) {
        // The 1 is the blank added after the word. With 200 characters gathered, a word of 8 makes
        // 209 and still fits, while one of 9 makes 210 and starts a new piece. A word too long for
        // a piece is not broken up and stands alone.
        if (running.size() + word.size() + 1 < 210) {
            running += word + ' ';
        } else {
            pieces << running;
            running = word + ' ';
        }
    }
    // Drops the blank added after the last word; earlier pieces keep theirs.
    running.chop(1);
    pieces << running;
    return pieces;
}

// Breaks long text into lines joined by CR LF. Lines end at a blank or at the symbol, which
// matches when it is a single character.
QString ScriptClass::SepText(const QString& text, const QString& symbol) {
    if (text.size() <= 225) return text;
    QString answer, running;
    auto separator = [&](QChar ch) { return ch == QLatin1Char(' ') || QString(ch) == symbol; };
    for (const QChar ch : text) {
        running += ch;
        // A separator at the start of a line is dropped, so the second of two blanks at a break
        // does not indent the next line.
        if (running.size() == 1 && separator(ch)) {
            running.clear();
            continue;
        }
        // 210 is the least length of a broken line, not the greatest: with separators at 205 and
        // 214 the cut comes after 214. The separator stays at the end of its line.
        if (separator(ch) && running.size() >= 210) {
            answer += running + "\r\n";
            running.clear();
        }
    }
    if (!running.isEmpty()) answer += running + "\r\n";
    // Takes off the line break added after the last line.
    answer.chop(2);
    return answer;
}

QString ScriptClass::DoReplace(const QString& expression, const QString& find, const QString& replace,
                               int start, int count, bool ignoreCase) {
    if (start < 1) vbs::raise(vbs::err::InvalidCall);
    // Text before the start position is not part of the answer, as with the language's own
    // Replace: "abcabc" with "b" replaced by "x" from position 3 gives "caxc".
    QString rest = expression.mid(start - 1);
    // An empty search text would match without moving forward, and the loop below would not end.
    if (find.isEmpty() || count == 0) return rest;
    const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QString out;
    qsizetype from = 0;
    int done = 0;
    // A negative count, the default, means no limit.
    while (count < 0 || done < count) {
        const qsizetype at = rest.indexOf(find, from, cs);
        if (at < 0) break;
        out += rest.mid(from, at - from) + replace;
        // Goes on behind the match in the source, so inserted text is not searched again:
        // replacing "a" by "aa" comes to an end.
        from = at + find.size();
        ++done;
    }
    return out + rest.mid(from);
}

bool ScriptClass::hasMember(std::u16string_view name) const {
    // These two have no row in the table, so a property handled directly in invoke has to be named
    // here as well.
    if (vbs::sameName(name, u"BotFlags") || vbs::sameName(name, u"D2")) return true;
    for (const MemberRow& row : members())
        if (vbs::sameName(name, row.name)) return true;
    return false;
}

bool ScriptClass::invoke(std::u16string_view name, vbs::InvokeKind kind, std::span<Variant> args,
                         Variant& result) {
    const bool write = kind == vbs::InvokeKind::Let || kind == vbs::InvokeKind::Set;
    if (vbs::sameName(name, u"BotFlags")) {
        // The assigned value is the last argument.
        if (write)
            BotFlags = vbs::toLong(args.back().deref());
        else
            result = Variant::longValue(BotFlags);
        return true;
    }
    if (vbs::sameName(name, u"D2")) {
        // An assignment is accepted and changes nothing, since the prefix follows from the loaded
        // profile.
        if (!write) result = text(d2Prefix(m_host.bot()));
        return true;
    }
    for (const MemberRow& row : members()) {
        if (!vbs::sameName(name, row.name)) continue;
        // Table members are functions, so assigning to one raises before its handler can act.
        if (write) vbs::raise(vbs::err::IllegalAssignment, name);
        // Holds references to the caller's arguments and result, so it must not outlive this call.
        // A handler that sets no result leaves it as it came in.
        Call call{*this, m_host, m_host.bot(), args, result};
        row.run(call);
        return true;
    }
    return false;
}
