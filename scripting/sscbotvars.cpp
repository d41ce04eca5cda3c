/*
 * Answers script reads of bot settings by name. A read enters through invoke, which asks property
 * for the value and then refuses writes and arguments. property searches a table of computed
 * values first, then two lists of names with fixed answers, True and False. Nothing is cached
 * between calls, so a script sees a changed setting on its next read.
 */
#include "scripting/sscbotvars.h"

#include "core/botsettings.h"
#include "core/connectionprofile.h"
#include "scripting/scriptbotport.h"
#include "scripting/scriptvalues.h"
#include "scripting/vbs/errors.h"

#include <QDir>

#include <functional>

using vbs::Variant;

namespace {

// 255 counts as true in a plain If, but a script comparing it with True gets False, since True is
// -1 there.
Variant flagByte(bool on) { return Variant::byte(on ? 255 : 0); }

// The hash-file folder of a product, as stored (reversed).
QString hashFolder(const QString& product) {
    // Products may share a folder: both codes here lead to "star". A code without a match gives an
    // empty text, which HashFilePath relies on.
    if (product == QLatin1String("RATS") || product == QLatin1String("PXES")) return QStringLiteral("star");
    if (product == QLatin1String("NB2W")) return QStringLiteral("war2");
    if (product == QLatin1String("VD2D")) return QStringLiteral("d2dv");
    if (product == QLatin1String("PX2D")) return QStringLiteral("d2xp");
    if (product == QLatin1String("3RAW") || product == QLatin1String("PX3W")) return QStringLiteral("war3");
    return {};
}

} // namespace

// The first match wins, so a name in the table hides the same name in the lists below. `result` is
// left alone when nothing matches.
bool SSCBotVars::property(std::u16string_view name, Variant& result) const {
    const BotSettings& s = m_bot.settings();
    const ConnectionProfile& p = m_bot.profile();
    using ScriptValues::text;
    // The table is rebuilt on each call and its functions refer to this call's locals, so no row
    // may be kept after the return.
    struct Row {
        const char16_t* name;
        // Run for the matching row alone, so building the table reads no settings. Several rows
        // convert on the way: 5 reconnect minutes read as 300 seconds, 90500 ms of idle time as
        // 90, and LockChat is the opposite of ChatWindow.
        std::function<Variant()> value;
    };
    // Secrets (password, CD-keys, channel password) are not handed to scripts: scripts
    // write logs and chat lines, and a secret must never reach either.
    const Row rows[] = {
        {u"Username", [&] { return text(p.username); }},
        {u"Password", [] { return text(QString()); }},
        {u"CDKey", [] { return text(QString()); }},
        {u"LODKey", [] { return text(QString()); }},
        {u"ChannelPassword", [] { return text(QString()); }},
        {u"Server", [&] { return text(p.server); }},
        {u"BNLSServer", [&] { return text(p.BNLSserver); }},
        {u"HomeChannel", [&] { return text(p.home); }},
        {u"Product", [&] { return text(p.product); }},
        {u"BNLS", [&] { return Variant::boolean(p.usebnls); }},
        {u"Spoof", [&] { return flagByte(p.plug); }},
        {u"HashFilePath",
         [&] {
             // An unmatched product has to give an empty path; joining an empty folder name would
             // yield the program folder instead. The closing slash lets a script append a file
             // name directly: "star" under /bot gives "/bot/star/".
             const QString folder = hashFolder(p.product);
             return text(folder.isEmpty() ? QString()
                                          : QDir(m_bot.programFolder()).filePath(folder) + "/");
         }},
        {u"Trigger", [&] { return text(m_bot.trigger()); }},
        {u"BanUnderLevel", [&] { return Variant::byte(uint8_t(s.LevelBan)); }},
        {u"KickOnYell", [&] { return flagByte(s.KoY); }},
        {u"Logging", [&] { return flagByte(s.Logging); }},
        {u"LoadMode", [&] { return Variant::boolean(m_bot.loadMode()); }},
        {u"UseProxy", [&] { return Variant::boolean(s.UseProxy); }},
        {u"ProxyIP", [&] { return text(s.Proxy); }},
        {u"ProxyPort", [&] { return Variant::longValue(s.ProxyPort); }},
        {u"UseGreet", [&] { return Variant::boolean(s.GreetOn); }},
        {u"GreetMsg", [&] { return text(s.GreetMsg); }},
        {u"UseRealm", [&] { return Variant::boolean(s.UseRealm); }},
        {u"NoColoring", [&] { return Variant::boolean(s.FilterColor != 0); }},
        {u"IPBans", [&] { return Variant::boolean(s.IPBan); }},
        {u"PlugBan", [&] { return Variant::boolean(s.BotBan); }},
        {u"ClientBans", [&] { return Variant::boolean(s.Clientban); }},
        {u"UseBackupChan", [&] { return Variant::boolean(s.AutoRejoin); }},
        {u"ChannelPasswordDelay", [&] { return Variant::byte(s.PassDelay); }},
        {u"WhisperCmds", [&] { return Variant::boolean(s.WhisperCmds); }},
        {u"LockChat", [&] { return Variant::boolean(!s.ChatWindow); }},
        {u"BanPeons", [&] { return Variant::boolean(s.Peonban); }},
        {u"ReconnectDelay", [&] { return Variant::longValue(m_bot.reconnectMinutes() * 60); }},
        {u"AutofilterMS", [] { return Variant::longValue(200); }},
        {u"TSSetting", [] { return Variant::integer(1); }},
        // The idle time is kept in milliseconds; scripts ask for seconds.
        {u"SecondsToIdle", [&] { return Variant::longValue(s.IdleTime / 1000); }},
        {u"BackupChan", [] { return text(QString()); }},
        {u"BotOwner", [] { return text(QString()); }},
        {u"BanD2UnderLevel", [] { return Variant::integer(0); }},
        {u"MaxLogfileSize", [] { return Variant::longValue(0); }},
    };
    for (const Row& r : rows) {
        if (vbs::sameName(name, r.name)) {
            result = r.value();
            return true;
        }
    }
    // These names answer True whatever the settings say, so scripts that ask for them get a value
    // instead of an unknown-property failure.
    for (const char16_t* on : {u"NoAutocompletion", u"ShowOfflineFriends", u"BanEvasion", u"DoScroll"}) {
        if (vbs::sameName(name, on)) {
            result = Variant::boolean(true);
            return true;
        }
    }
    // The counterpart for names that answer False regardless of settings. A name that gains a real
    // setting belongs in the table above, and leaving it here as well would do nothing.
    for (const char16_t* off :
         {u"DisableMP3Commands", u"UseUDP", u"FlashOnEvents", u"ProxyIsSocks5", u"WhisperGreet",
          u"NoTray", u"UsingPacketFList", u"ScriptMessageVeto", u"QuietTime", u"LogDBActions",
          u"LogCommands"}) {
        if (vbs::sameName(name, off)) {
            result = Variant::boolean(false);
            return true;
        }
    }
    return false;
}

bool SSCBotVars::invoke(std::u16string_view name, vbs::InvokeKind kind, std::span<Variant> args,
                        Variant& result) {
    // The name is settled first: an unknown one returns false whether it was read or written,
    // while a known one goes on to the checks that raise. Assigning to Server therefore raises
    // IllegalAssignment, and assigning to a name found nowhere returns false.
    if (!property(name, result)) return false;
    // Read-only, without parameters.
    if (kind == vbs::InvokeKind::Let || kind == vbs::InvokeKind::Set) vbs::raise(vbs::err::IllegalAssignment, name);
    // Reached by reads alone, because a write has raised by now. `result` is already filled, but
    // the raise keeps the call from returning it as a success.
    if (!args.empty()) vbs::raise(vbs::err::WrongArgCount, name);
    return true;
}
