/*
 * Turns chat commands into changes of the channel's protection settings and into the text of the
 * reply. Registration binds the command words to handlers of one shared object; a handler reads
 * words from its context's argument, changes state and returns the answer. That state lies outside
 * the class: in the bot's settings, in the channel state (lockdown, flood and EFP modes) and in
 * the AntiFlood object. The on/off switches share two helpers that change the setting in memory
 * first and then write it to the ini file, so the file receives the resulting value.
 */
#include "channel/protectioncommands.h"

#include "access/outgoingqueueport.h"
#include "access/userdatabase.h"
#include "channel/antiflood.h"
#include "commands/commanddispatcher.h"
#include "commands/commandtext.h"
#include "core/bot.h"

#include <memory>
#include <optional>

namespace {

using commandtext::kSilent;
using commandtext::kUnhandled;
using commandtext::word;

const QString kSettingsFile = QStringLiteral("settings.ini");
// The level lockdown takes when its word is no number, "off" or "full", so also when no word is
// given.
constexpr int kDefaultLockdown = 20;
// The largest value of std::uint8_t, the type passdelay casts to before storing; a higher limit
// would let the cast wrap, 256 becoming 0.
constexpr int kMaxSeconds = 255;

QString trueFalse(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

// A whole number, or nothing for any other text.
std::optional<int> number(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    // toInt clears `ok` for empty text, for trailing letters such as "12abc" and for numbers
    // beyond int. Callers can therefore tell a typed 0 from no number at all.
    return ok ? std::optional<int>(value) : std::nullopt;
}

// One client that can be banned: the words that choose it, the setting they switch and the texts
// for file and reply. Two entries may share a setting, as the two for WC3 do.
struct Product {
    QStringList words;   // as typed, lower-cased
    bool removeOnly;     // words only the removal takes
    // A pointer to member, so the table can be constant and is applied to the live settings only
    // when a command runs.
    bool BotSettings::*setting;
    // The ini key in section Ops, passed on to setVariable.
    const char* key;
    // Ends with a space because setVariable's "is Enabled." or "is Disabled." is appended
    // directly.
    const char* label;
};

// Searched from the top, and the first entry holding the word wins. The words must be lower case,
// since clientbanProduct lowers the typed text before comparing. "wc3" has its own entry with
// removeOnly set, so "clientrem wc3" clears WC3 while "cadd wc3" finds no entry.
const Product kProducts[] = {
    {{"warcraft", "warcraft iii", "warcraftiii", "warcraft 3", "warcraft3"}, false,
     &BotSettings::WC3, "WC3", "Clientbanning for WarCraft III "},
    {{"wc3"}, true, &BotSettings::WC3, "WC3", "Clientbanning for WarCraft III "},
    {{"warcraft3tft", "tft", "the frozen throne"}, false, &BotSettings::TFT, "TFT",
     "Clientbanning for WarCraft III: TFT "},
    {{"starcraft", "sc"}, false, &BotSettings::SC, "SC", "Clientbanning for StarCraft "},
    {{"starcraft bw", "starcraftbw", "bw", "brood war"}, false, &BotSettings::BW, "BW",
     "Clientbanning for StarCraft: BW "},
    {{"d2", "diablo2", "diablo 2", "diablo ii", "diabloii", "diablo"}, false, &BotSettings::D2,
     "D2", "Clientbanning for Diablo II "},
    {{"lod", "diablo2 lod", "d2lod", "lord of destruction"}, false, &BotSettings::LoD, "LoD",
     "Clientbanning for Diablo II: LoD "},
    {{"wc2", "warcraft ii", "warcraftii", "warcraft2", "warcraft 2"}, false, &BotSettings::WC2,
     "WC2", "Clientbanning for WarCraft II BNE "},
};

} // namespace

// Creates the one handler object and adds its commands to the registry. Each registered lambda
// holds a copy of the shared pointer, so the object lives as long as any of them does. It keeps
// `bot` and `protections` as plain references, so both must outlive the registered commands.
void ProtectionCommands::registerWith(Bot& bot, AntiFlood& protections) {
    auto self = std::make_shared<ProtectionCommands>(bot, protections);
    CommandRegistry& registry = bot.commands().registry();
    using Set = CommandRegistry::Set;
    using Method = QString (ProtectionCommands::*)(CommandContext&);
    // Binds words to a handler that needs only the context; handlers with an extra parameter, such
    // as sweep and clientbanProduct, need a lambda of their own.
    const auto add = [&](Set set, const QStringList& words, Method method) {
        registry.add(set, words, [self, method](CommandContext& ctx) { return (*self.*method)(ctx); });
    };
    // `mode` must stay within 1 to 4: sweep casts it to AntiFlood::SweepMode and also uses it as
    // an index into its five reply words.
    const auto addSweep = [&](const QStringList& words, int mode) {
        registry.add(Set::Moderation, words,
                     [self, mode](CommandContext& ctx) { return self->sweep(ctx, mode); });
    };
    addSweep({"channelban", "cban", "sweepban", "csweep", "channelsweep"}, 1);
    addSweep({"channelsquelch", "cs", "csquelch", "sweepsquelch"}, 2);
    addSweep({"channelshitlist", "cshit", "cshitlist", "sweepshit"}, 3);
    addSweep({"channelexile", "ce", "cexile", "sweepexile"}, 4);

    add(Set::Moderation, {"passprotect", "chpw", "pass", "passmode"}, &ProtectionCommands::passprotect);
    add(Set::Moderation, {"chanpass", "changepass"}, &ProtectionCommands::chanpass);
    add(Set::Moderation, {"getpass", "password"}, &ProtectionCommands::getpass);
    add(Set::Moderation, {"passdelay"}, &ProtectionCommands::passdelay);
    add(Set::Moderation, {"open", "openchannel"}, &ProtectionCommands::open);
    add(Set::Moderation, {"auth", "authorize"}, &ProtectionCommands::auth);
    add(Set::Moderation, {"resetauth", "resetpasslist", "clearauth"}, &ProtectionCommands::resetauth);
    add(Set::Moderation, {"lockdown"}, &ProtectionCommands::lockdown);
    add(Set::Moderation, {"floodmode", "f", "flood", "floodprotect"}, &ProtectionCommands::floodmode);
    add(Set::Moderation, {"efp"}, &ProtectionCommands::efp);
    add(Set::Moderation, {"levelkick"}, &ProtectionCommands::levelkick);
    add(Set::Moderation, {"levelban"}, &ProtectionCommands::levelban);
    add(Set::Moderation, {"levelmessage", "levelmsg"}, &ProtectionCommands::levelmessage);
    add(Set::Moderation, {"status"}, &ProtectionCommands::status);
    add(Set::Moderation, {"rr", "reloadsettings", "reloadranks", "rset", "reloadset"},
        &ProtectionCommands::reloadSettings);
    add(Set::Moderation, {"clientban", "cb"}, &ProtectionCommands::clientban);
    registry.add(Set::Moderation, {"cadd", "cbadd", "clientbanadd"},
                 [self](CommandContext& ctx) { return self->clientbanProduct(ctx, true); });
    registry.add(Set::Moderation, {"clientrem", "clientremove", "cbrem", "cbremove"},
                 [self](CommandContext& ctx) { return self->clientbanProduct(ctx, false); });
    add(Set::Moderation, {"peonban", "pb"}, &ProtectionCommands::peonban);
    add(Set::Moderation, {"removeonyell", "roy"}, &ProtectionCommands::removeonyell);
    add(Set::Moderation, {"quiettime", "qt"}, &ProtectionCommands::quiettime);

    // Label and key are captured as bare pointers, so callers must pass string literals or other
    // text that outlives the registry.
    const auto addToggle = [&](Set set, const QStringList& words, const char* label,
                               bool BotSettings::*option, const char* key) {
        registry.add(set, words, [self, label, option, key](CommandContext& ctx) {
            // The member pointer is resolved on each call, so toggle changes the bot's current
            // settings and not a value copied at registration.
            return self->toggle(ctx, label, self->m_bot.settings().*option, key);
        });
    };
    addToggle(Set::Moderation, {"ignoreguests", "ig"}, "IgnoreGuests", &BotSettings::IgnoreGuests,
              "IgnoreGuests");
    addToggle(Set::General, {"ipbans"}, "IPBanning", &BotSettings::IPBan, "IPBan");
    addToggle(Set::General, {"spamban"}, "SpamBan", &BotSettings::SpamBan, "SpamBan");
    addToggle(Set::General, {"fasttalk", "fasttalkban"}, "FastTalk (JoinTalk) Ban",
              &BotSettings::FastTalkBan, "FastTalkBan");
    addToggle(Set::General, {"rejoinban"}, "Fast Rejoin Ban", &BotSettings::RejoinBan, "RejoinBan");
    addToggle(Set::General, {"massload"}, "MassLoad Ban", &BotSettings::MassLoadBan, "MassLoadBan");
    addToggle(Set::General, {"botban", "bb"}, "BotBan", &BotSettings::BotBan, "BotBan");
    addToggle(Set::General, {"smartban"}, "SmartBan", &BotSettings::SmartBan, "SmartBan");
    add(Set::General, {"loadmode", "lm"}, &ProtectionCommands::loadmode);
    add(Set::General, {"repeatban", "rb"}, &ProtectionCommands::repeatban);
    add(Set::General, {"clansafe", "clansafelist", "csl"}, &ProtectionCommands::clansafe);
}

// Writes one key to settings.ini. A failure is only shown in the bot's chat window: the caller
// isn't told, its reply stays the same and the value in memory keeps its change.
void ProtectionCommands::writeSetting(const char* section, const char* key, const QString& value) {
    QString error;
    if (!m_bot.WriteIni(QLatin1String(section), QLatin1String(key), value, kSettingsFile, &error))
        m_bot.AddChat("Error writing settings.ini: " + error, Color::Orange);
}

QString ProtectionCommands::toggle(CommandContext& ctx, const char* label, bool& option,
                                   const char* key) {
    // ToggleOption has to run before the write, because it works on `option` itself and the file
    // must get the value it leaves there.
    const QString reply = QLatin1String(label) + CommandDispatcher::ToggleOption(option, word(ctx.argument, 0));
    writeSetting("Ops", key, trueFalse(option));
    // Runs the bot check at once when BotBan ends up on, even if it was on before. QLatin1String
    // compares the characters of the key; comparing the two pointers would depend on where the
    // literals are stored.
    if (option && QLatin1String(key) == QLatin1String("BotBan"))
        m_bot.channelList().runBanCheck(ChannelList::BanCheck::Bot);
    return reply;
}

// Sets the switch from one word in any letter case and answers with the resulting state. An
// unknown word leaves the switch alone but still writes its current value. An empty word writes
// nothing, which makes the command a plain query.
QString ProtectionCommands::setVariable(bool& option, const char* key, const QString& valueWord) {
    const QString value = valueWord.toLower();
    if (value == "1" || value == "on" || value == "enable" || value == "true")
        option = true;
    else if (value == "0" || value == "off" || value == "disable" || value == "false")
        option = false;
    if (!value.isEmpty())
        writeSetting("Ops", key, trueFalse(option));
    return option ? QStringLiteral("is Enabled.") : QStringLiteral("is Disabled.");
}

// Sweeps ---------------------------------------------------------------------------------

QString ProtectionCommands::sweep(CommandContext& ctx, int mode) {
    if (ctx.argument.isEmpty())
        return kUnhandled;
    // The speaker's level goes along with the pattern, so the sweep knows the rank of whoever
    // ordered it.
    m_af.StartChannelSweep(ctx.argument, ctx.level, AntiFlood::SweepMode(mode));
    // Only a speaker whose name isBotName accepts gets the confirmation; for anyone else the sweep
    // starts without a reply.
    if (!m_bot.users().isBotName(ctx.speaker))
        return kSilent;
    // Indexed by mode, so the order must match the numbers given in registerWith; the empty entry
    // fills index 0, which no command uses. With mode 1 and argument "abc*" the reply is
    // "Sweep-Banning Channel [abc*]".
    static const char* const kind[] = {"", "Banning", "Squelching", "Shitlisting", "Exiling"};
    return "Sweep-" + QLatin1String(kind[mode]) + " Channel [" + ctx.argument + "]";
}

// Password protection --------------------------------------------------------------------

QString ProtectionCommands::passprotect(CommandContext& ctx) {
    const QString mode = word(ctx.argument, 0).toLower();
    const int before = m_af.passwordMode();
    if (mode == "0" || mode == "off") {
        // Mode 3 is the one that sends "/clan private", so switching off from it has to make the
        // clan channel public again. From modes 1 and 2 there is nothing to undo.
        if (before == 3)
            m_bot.queuePort().queueAdd(QStringLiteral("/clan public"), 3);
        m_af.setPasswordMode(0);
    } else if (mode == "1" || mode == "on") {
        m_af.setPasswordMode(1);
    } else if (mode == "2" || mode == "full") {
        m_af.setPasswordMode(2);
    } else if (mode == "3" || mode == "clan" || mode == "cp") {
        m_af.setPasswordMode(3);
        m_bot.queuePort().queueAdd(QStringLiteral("/clan private"), 3);
    } else if (mode != "status" && before == 0) {
        // A bare command, or an unknown word, switches mode 1 on if protection was off. If some
        // mode is already active it's kept and merely reported, and "status" never changes
        // anything.
        m_af.setPasswordMode(1);
    }
    // The answer is built from the mode now in force and not from the typed word, so changes and
    // queries share it.
    switch (m_af.passwordMode()) {
    case 0:
        return QStringLiteral("Pass Protection Disabled");
    case 1:
        return QStringLiteral("Pass Protection Enabled");
    case 2:
        return QStringLiteral("Pass Protection Enabled (Pass Before Channel Join)");
    default:
        return QStringLiteral("Pass Protection Enabled (Open Sesame Mode)");
    }
}

QString ProtectionCommands::chanpass(CommandContext& ctx) {
    // Set before the first return, so both the error and the answer that shows the password are
    // marked as private.
    ctx.privateReply = true;
    // Only the first word counts, so a password can't contain a space: "red fox" sets "red".
    const QString password = word(ctx.argument, 0);
    if (password.isEmpty())
        return QStringLiteral("You must choose a password to change to!");
    m_bot.settings().Password = password;
    return "Channel Password set to \"" + password + "\"";
}

QString ProtectionCommands::getpass(CommandContext& ctx) {
    ctx.privateReply = true;
    return "Current Password: [" + m_bot.settings().Password + "]";
}

QString ProtectionCommands::passdelay(CommandContext& ctx) {
    const std::optional<int> value = number(word(ctx.argument, 0));
    // Too large a number is refused before the cast below could shorten it. Zero, a negative
    // number or other text passes this test, changes nothing and gets the current delay as answer.
    if (value && *value > kMaxSeconds)
        return QStringLiteral("The password delay can be 1 to 255 seconds.");
    if (value && *value > 0)
        m_bot.settings().PassDelay = std::uint8_t(*value);
    return "Password delay set to [" + QString::number(m_bot.settings().PassDelay) + "] seconds";
}

QString ProtectionCommands::open(CommandContext& ctx) {
    std::optional<int> value = number(word(ctx.argument, 0));
    if (value && *value > kMaxSeconds)
        return QStringLiteral("The channel can be opened for 1 to 255 seconds.");
    // Without a positive number the password delay serves as the time: with PassDelay 30, "open"
    // and "open 0" both give 30 seconds, while "open 60" gives 60.
    const int seconds = value && *value > 0 ? *value : m_bot.settings().PassDelay;
    m_bot.queuePort().queueAdd(QStringLiteral("/clan public"), 3);
    m_af.setOpenChannelSeconds(seconds);
    return "Channel opened for [" + QString::number(seconds) + "] seconds";
}

QString ProtectionCommands::auth(CommandContext& ctx) {
    const QString target = word(ctx.argument, 0);
    if (target.isEmpty())
        return kUnhandled;
    // A name without a star is authorised as typed, with no lookup in the channel here, so it can
    // be given before the user joins. With a star, the pattern is resolved to the names found in
    // the channel at this moment; later arrivals aren't covered.
    if (!target.contains(QLatin1Char('*'))) {
        m_af.AuthorizeUser(target);
        return "[" + target + "] Authorized for Channel Entry";
    }
    QString reply = QStringLiteral("Authorized: ");
    const QStringList members = m_bot.channelList().WildCardChannel(target, true);
    for (const QString& name : members) {
        if (name.isEmpty())
            continue;
        m_af.AuthorizeUser(name);
        reply += name + ' ';
    }
    return reply;
}

QString ProtectionCommands::resetauth(CommandContext&) {
    m_af.clearAuthorised();
    return QStringLiteral("Pass Authorization List Cleared");
}

// Lockdown and flood mode -----------------------------------------------------------------

QString ProtectionCommands::lockdown(CommandContext& ctx) {
    // Chooses a level from the word, then tests it against the speaker's rank before anything is
    // stored. No word gives 20, "35" gives 35, and "0" or "off" gives 0, which lifts the lockdown.
    ChannelState& channel = m_bot.channel();
    const QString first = word(ctx.argument, 0).toLower();
    int level = kDefaultLockdown;
    const std::optional<int> given = number(first);
    // Zero is left to the next branch, where it means off; otherwise the parsed 0 would be handled
    // apart from the word "off".
    if (given && *given != 0) {
        level = *given;
    } else if (first == "0" || first == "off") {
        level = 0;
    } else if (first == "full") {
        channel.EfpMode = 1;
        return QStringLiteral("Full lockdown enabled (EFP)");
    }
    if (level < 0)
        return QStringLiteral("The lockdown level must be 0 or more.");
    // The speaker must rank above the level asked for and at least as high as the lockdown in
    // force, which also applies to lifting it. A speaker of level 20 can't set the default 20, but
    // one of level 21 can. With a lockdown of 50, a speaker of level 40 can't change it.
    if (level >= ctx.level || ctx.level < channel.LockdownAccess)
        return QStringLiteral("You do not have enough access for that.");
    // Two further steps for high levels: above 20 the speaker needs 90, above 60 he needs 100. A
    // speaker of level 80 asking for 30 passes the test before but is refused here.
    if ((level > 20 && ctx.level < 90) || (level > 60 && ctx.level < 100))
        return QStringLiteral("Not enough access to enable lockdown that high.");
    channel.LockdownAccess = level;
    if (level == 0) {
        // Lifting the lockdown also ends the mode that "lockdown full" sets.
        channel.EfpMode = 0;
        return QStringLiteral("Channel lockdown disabled");
    }
    const QString reply = "Channel lockdown enabled; required access: " + QString::number(level);
    // Must follow the store into LockdownAccess, so that the check starts with the new level
    // already in place.
    m_bot.channelList().runBanCheck(ChannelList::BanCheck::Lockdown);
    return reply;
}

QString ProtectionCommands::floodmode(CommandContext& ctx) {
    ChannelState& channel = m_bot.channel();
    // Cleared ahead of the branches so that modes 0, 1 and 2 end a full lockdown; 3 and "own" set
    // it again.
    channel.EfpMode = 0;
    const QString mode = word(ctx.argument, 0).toLower();
    if (mode == "0" || mode == "off") {
        channel.FloodMode = 0;
    } else if (mode == "1" || mode == "on") {
        channel.FloodMode = 1;
    } else if (mode == "2") {
        channel.FloodMode = 2;
    } else if (mode == "3" || mode == "efp") {
        // Mode 3 isn't a flood mode of its own but mode 2 plus EFP. The reply to "floodmode 3"
        // therefore reads "FloodProtection turned to: 2. (FloodProtection Maximum) {Full Lockdown
        // Enabled}".
        channel.FloodMode = 2;
        channel.EfpMode = 1;
    } else if (mode == "own") {
        channel.FloodMode = 2;
        channel.EfpMode = 1;
        m_af.ProtectionPreset(true);
    } else {
        return kUnhandled;
    }
    QString reply = "FloodProtection turned to: " + QString::number(channel.FloodMode) + ". ";
    if (channel.FloodMode == 1)
        reply += QStringLiteral("(FloodProtection Elevated)");
    if (channel.FloodMode == 2) {
        reply += QStringLiteral("(FloodProtection Maximum)");
        // Maximum protection also raises the repeat ban to its mimic stage. This changes the
        // setting in memory; no write to the ini file happens here.
        m_bot.settings().RepeatBan = 2;
    }
    if (channel.EfpMode > 0)
        reply += QStringLiteral(" {Full Lockdown Enabled}");
    if (channel.FloodMode == 0) {
        // What waits to be said goes; the bans waiting in the ban queue stay.
        m_bot.queue().clearSlotsKeepBans();
        reply += QStringLiteral("(FloodProtection Off)");
    }
    return reply;
}

QString ProtectionCommands::efp(CommandContext& ctx) {
    const QString value = word(ctx.argument, 0).toLower();
    // Any word other than the three below, and no word at all, switches EFP off. FloodMode isn't
    // touched, and modes 1 and 2 give the same reply.
    int mode = 0;
    if (value == "enable" || value == "on")
        mode = 1;
    else if (value == "smart")
        mode = 2;
    m_bot.channel().EfpMode = mode;
    return mode > 0 ? QStringLiteral(" {Full Lockdown Enabled}")
                    : QStringLiteral("{Full Lockdown Disabled}");
}

// Level limits ---------------------------------------------------------------------------

QString ProtectionCommands::levelkick(CommandContext& ctx) {
    bool ok = false;
    // toShort fails on text that isn't a number and on numbers outside -32768 to 32767. In both
    // cases, and for a bare command, the limit becomes 0: "40000" gives 0, "25" gives 25.
    const std::int16_t value = word(ctx.argument, 0).toShort(&ok);
    m_bot.settings().LevelKick = ok ? value : 0;
    return "Level-Kick Set to(" + QString::number(m_bot.settings().LevelKick) + ")";
}

QString ProtectionCommands::levelban(CommandContext& ctx) {
    bool ok = false;
    const std::int16_t value = word(ctx.argument, 0).toShort(&ok);
    // The same rule as for levelkick: whatever doesn't fit a 16-bit number sets the limit to 0.
    m_bot.settings().LevelBan = ok ? value : 0;
    return "Level-Ban Set to(" + QString::number(m_bot.settings().LevelBan) + ")";
}

QString ProtectionCommands::levelmessage(CommandContext& ctx) {
    if (ctx.argument.isEmpty())
        return kUnhandled;
    // The whole argument is kept, spaces and letter case included, unlike the commands that take a
    // single word.
    m_bot.settings().LevelMessage = ctx.argument;
    return "LevelBan Message: \"" + ctx.argument + "\"";
}

QString ProtectionCommands::status(CommandContext&) { return m_af.ProtectionStatus(); }

QString ProtectionCommands::reloadSettings(CommandContext&) {
    m_bot.settingsFile().LoadSettings(); // the rank table follows the settings
    return QStringLiteral("Reloading Settings");
}

QString ProtectionCommands::loadmode(CommandContext& ctx) {
    // ToggleOption works on this copy. The result goes through SetLoadMode instead of straight
    // into the channel state, so AntiFlood takes part in the change.
    bool on = m_bot.channel().LoadMode;
    const QString reply =
        "Loadmode" + CommandDispatcher::ToggleOption(on, word(ctx.argument, 0).toLower());
    m_af.SetLoadMode(on);
    return reply;
}

// Client bans and the set-variable switches ------------------------------------------------

QString ProtectionCommands::clientban(CommandContext& ctx) {
    BotSettings& s = m_bot.settings();
    const QString value = word(ctx.argument, 0);
    // With a word this is the master switch for client bans, while the products have switches of
    // their own. Without one, the command lists both and changes nothing.
    if (!value.isEmpty())
        return "Clientbanning " + setVariable(s.Clientban, "Clientban", value);
    QString banned;
    const std::pair<bool, const char*> products[] = {
        {s.WC3, "WarCraft III, "},   {s.TFT, "WC III: The Frozen Throne, "},
        {s.SC, "StarCraft, "},       {s.BW, "SC: BroodWar, "},
        {s.D2, "Diablo II, "},       {s.LoD, "Diablo II: Lord of Destruction, "},
        {s.WC2, "WarCraft II BNE"}};
    for (const auto& [on, name] : products)
        if (on)
            banned += QLatin1String(name);
    // Every name but the last carries its separator, so the list ends in ", " unless WarCraft II
    // is banned. With SC and BW on, "StarCraft, SC: BroodWar, " loses its last two characters.
    if (banned.endsWith(QLatin1String(", ")))
        banned.chop(2);
    return "Tarrow Clientban: Enable: " + trueFalse(s.Clientban) + "; Banned Clients: " + banned;
}

QString ProtectionCommands::clientbanProduct(CommandContext& ctx, bool on) {
    // The whole argument is compared and not its first word, because several product names contain
    // spaces, such as "diablo 2" or "lord of destruction".
    const QString product = ctx.argument.toLower();
    if (product.isEmpty())
        return on ? QStringLiteral("Please specify which client you would like to ban.")
                  : QStringLiteral("Please specify which client you would like to disable.");
    for (const Product& p : kProducts) {
        // A word must equal a table entry in full; "diab" matches nothing and ends in kUnhandled.
        if ((p.removeOnly && on) || !p.words.contains(product))
            continue;
        return QLatin1String(p.label) +
               setVariable(m_bot.settings().*p.setting, p.key, on ? "on" : "off");
    }
    return kUnhandled;
}

QString ProtectionCommands::peonban(CommandContext& ctx) {
    BotSettings& s = m_bot.settings();
    const QString value = word(ctx.argument, 0);
    if (!value.isEmpty())
        return "Peonban " + setVariable(s.Peonban, "Peonban", value);
    // The ban length appears only for the timeban style, since a plain ban doesn't use it.
    return "Peonban status: " + QString(s.Peonban ? "Enabled" : "Disabled") + "; Remove style: " +
           (s.PeonbanBan ? QStringLiteral("Ban")
                         : "Timeban; Ban Length: " + QString::number(s.PBTBLength)) +
           "; Exempted Level: " + QString::number(s.PBExempted);
}

QString ProtectionCommands::removeonyell(CommandContext& ctx) {
    BotSettings& s = m_bot.settings();
    const QString style = word(ctx.argument, 0).toLower();
    const QString value = word(ctx.argument, 1);
    if (style == "banonyell" || style == "boy" || style == "ban") {
        // The three styles exclude one another, so the other two are cleared before the chosen one
        // is switched; after this at most one is on. The two branches below do the same for their
        // style.
        s.KoYK = s.KoYTB = false;
        return "Ban on Yell " + setVariable(s.KoYB, "KoYB", value);
    }
    if (style == "kickonyell" || style == "koy" || style == "kick") {
        s.KoYB = s.KoYTB = false;
        return "Kick on Yell " + setVariable(s.KoYK, "KoYK", value);
    }
    if (style == "tbonyell" || style == "timebanonyell" || style == "timeban") {
        s.KoYB = s.KoYK = false;
        return "Timeban on Yell " + setVariable(s.KoYTB, "KoYTB", value);
    }
    // Without a style word the first word is itself the on/off value and switches KoY, the general
    // setting beside the three styles. A bare command just reports it.
    return "Remove on Yell " + setVariable(s.KoY, "KoY", word(ctx.argument, 0));
}

QString ProtectionCommands::quiettime(CommandContext& ctx) {
    BotSettings& s = m_bot.settings();
    const QString value = ctx.argument.toLower();
    // These numbers choose a punishment and are tested before the on/off rule, so "quiettime 1"
    // means kick and not merely on. To switch on and keep the current punishment, use "on".
    if (value == "1" || value == "kick") {
        s.QuietTime = true;
        s.QTPun = 1;
        return QStringLiteral("Quiet time enabled; Punishment set to: Kick");
    }
    if (value == "2" || value == "ban") {
        s.QuietTime = true;
        s.QTPun = 2;
        return QStringLiteral("Quiet time enabled; Punishment set to: Ban");
    }
    if (value == "3" || value == "timeban" || value == "tb") {
        s.QuietTime = true;
        s.QTPun = 3;
        return QStringLiteral("Quiet time enabled; Punishment set to: Timeban (1 minute)");
    }
    // The remaining words switch or query quiet time and leave QTPun alone. With QTPun 2, "off"
    // answers "Quiet Time is Disabled. Punishment: Banning".
    const QString result = setVariable(s.QuietTime, "QuietTime", value);
    // Anything but 2 or 3 is shown as kicking, which also covers a punishment that was never
    // chosen.
    const QString punishment = s.QTPun == 2   ? QStringLiteral("Banning")
                               : s.QTPun == 3 ? QStringLiteral("Timebanning (1 minute)")
                                              : QStringLiteral("Kicking");
    return "Quiet Time " + result + " Punishment: " + punishment;
}

QString ProtectionCommands::repeatban(CommandContext& ctx) {
    BotSettings& s = m_bot.settings();
    const QString value = word(ctx.argument, 0);
    QString reply;
    if (value == "off" || value == "0") {
        s.RepeatBan = 0;
        reply = QStringLiteral("RepeatBan disabled.");
    } else if (value == "on" || value == "1") {
        s.RepeatBan = 1;
        reply = QStringLiteral("RepeatBan enabled.");
    } else if (value == "mimic" || value == "2") {
        s.RepeatBan = 2;
        reply = QStringLiteral("MimicBan enabled.");
    } else {
        reply = s.RepeatBan == 2   ? QStringLiteral("MimicBan is enabled.")
                : s.RepeatBan == 1 ? QStringLiteral("RepeatBan is enabled.")
                                   : QStringLiteral("RepeatBan is disabled.");
    }
    // Written after every branch, even a plain query, so a stage that floodmode raised in memory
    // reaches the file with the next use of this command.
    writeSetting("Ops", "RepeatBan", QString::number(s.RepeatBan));
    return reply;
}

QString ProtectionCommands::clansafe(CommandContext& ctx) {
    BotSettings& s = m_bot.settings();
    const QString value = word(ctx.argument, 0);
    QString reply;
    // "0", "off" and "status" are taken as orders, so none of them can be used as a clan tag. An
    // empty tag stands for the disabled state, which is why no separate switch exists.
    if (value == "0" || value.toLower() == "off") {
        s.AutoSafeTag.clear();
        reply = QStringLiteral("Clan auto safelist disabled.");
    } else if (value.isEmpty() || value.toLower() == "status") {
        reply = s.AutoSafeTag.isEmpty() ? QStringLiteral("Auto safelist is disabled.")
                                        : "Currently auto-safelisting Clan Tag [" + s.AutoSafeTag + "].";
    } else {
        // Only the first word is kept, in the letter case in which it was typed.
        s.AutoSafeTag = value;
        reply = "Safelisting clan tag [" + value + "] on join.";
    }
    // Runs for queries too and then rewrites the tag unchanged; after "off" it stores an empty
    // value, so the tag is gone from the file as well.
    writeSetting("Clan", "AutoSafeTag", s.AutoSafeTag);
    return reply;
}
