#include "commands/botcontrolcommands.h"

#include "access/outgoingqueueport.h"
#include "commands/commanddispatcher.h"
#include "commands/commandtext.h"
#include "core/bot.h"
#include "net/realmlogon.h"
#include "net/tcpconnection.h"

#include <memory>

using namespace commandtext;

namespace {

const QString kOffline = QStringLiteral("Not connected to Battle.net.");
const QString kNoWindow = QStringLiteral("This bot runs without a window.");

} // namespace

void BotControlCommands::registerWith(Bot& bot) {
    auto self = std::make_shared<BotControlCommands>(bot);
    CommandRegistry& registry = bot.commands().registry();
    using Set = CommandRegistry::Set;
    using Method = QString (BotControlCommands::*)(CommandContext&);
    const auto add = [&](Set set, const QStringList& words, Method method) {
        registry.add(set, words, bind(self, method));
    };
    add(Set::General, {"quit"}, &BotControlCommands::quit);
    add(Set::General, {"reconnect", "rc", "connect"}, &BotControlCommands::connect);
    add(Set::General, {"disconnect"}, &BotControlCommands::disconnect);
    add(Set::General, {"rejoin", "rj"}, &BotControlCommands::rejoin);
    add(Set::General, {"home"}, &BotControlCommands::home);
    add(Set::General, {"sethome"}, &BotControlCommands::setHome);
    add(Set::General, {"settrig", "settrigger"}, &BotControlCommands::setTrigger);
    add(Set::General, {"setname"}, &BotControlCommands::setName);
    add(Set::General, {"setpass"}, &BotControlCommands::setPassword);
    add(Set::General, {"setkey"}, &BotControlCommands::setKey);
    add(Set::General, {"setexpkey"}, &BotControlCommands::setExpansionKey);
    add(Set::General, {"opsmode", "ops", "commandmode"}, &BotControlCommands::opsMode);
    add(Set::General, {"whispercmds"}, &BotControlCommands::whisperCommands);
    add(Set::General, {"unignoreguests"}, &BotControlCommands::unignoreGuests);
    add(Set::General, {"forwardwhisper", "fw"}, &BotControlCommands::forwardWhisper);
    add(Set::General, {"cq", "clearqueue"}, &BotControlCommands::clearQueue);
    add(Set::General, {"scq", "silentlyclearqueue"}, &BotControlCommands::silentlyClearQueue);
    add(Set::General, {"cls", "clearscreen"}, &BotControlCommands::clearScreen);
    add(Set::General, {"vbscript", "vbs", "script", "scripting"}, &BotControlCommands::scripting);
    add(Set::Limited, {"reloadscript", "rs"}, &BotControlCommands::reloadScripts);
    add(Set::Limited, {"gamelist"}, &BotControlCommands::gameList);

    // The window commands move the main window through the actions its front end
    // registers; the terminal has none.
    const auto addWindow = [&](const QStringList& words, BotAction action) {
        registry.add(Set::Limited, words, [&bot, action](CommandContext&) {
            return bot.actions().run(action) ? kSilent : kNoWindow;
        });
    };
    addWindow({"minimize"}, BotAction::MinimizeWindow);
    addWindow({"restore", "maximize"}, BotAction::RestoreWindow);
    addWindow({"hide"}, BotAction::HideWindow);
    addWindow({"show"}, BotAction::ShowWindow);
}

QString BotControlCommands::triggerSetText(const QString& trigger) {
    if (trigger.isEmpty()) return QStringLiteral("Trigger set to nothing.");
    if (trigger.size() == 1)
        return "Trigger set to: '" + trigger + "' (ALT+" +
               QStringLiteral("%1").arg(trigger.front().unicode(), 4, 10, QLatin1Char('0')) + ")";
    return "Trigger set to: " + trigger;
}

QString BotControlCommands::savedProfile(const QString& reply) {
    if (m_bot.profiles().saveActive()) return reply;
    return reply + " (Not saved: no profile file could take it; it lasts until the bot closes.)";
}

void BotControlCommands::writeSetting(const char* section, const char* key, bool value) {
    QString error;
    if (!m_bot.WriteIni(QLatin1String(section), QLatin1String(key),
                        value ? QStringLiteral("True") : QStringLiteral("False"),
                        QStringLiteral("settings.ini"), &error))
        m_bot.AddChat("Error writing settings.ini: " + error, Color::Orange);
}

bool BotControlCommands::joinChannel(const QString& channel) {
    if (!m_bot.connection().online()) return false;
    PacketBuffer& pb = m_bot.connection().packetBuffer();
    pb.InsertDWORD(kForcedJoin);
    pb.InsertNTString(channel.toUtf8());
    return pb.SendBNCSPacket(SID_JOINCHANNEL);
}

// The process ---------------------------------------------------------------------------

QString BotControlCommands::quit(CommandContext&) {
    m_bot.lifecycle().Quit();
    return kSilent;
}

// The menus' Connect: it closes what is open first, so it reconnects as well.
QString BotControlCommands::connect(CommandContext&) {
    m_bot.actions().run(BotAction::Connect);
    return kSilent;
}

QString BotControlCommands::disconnect(CommandContext&) {
    m_bot.actions().run(BotAction::Disconnect);
    return kSilent;
}

QString BotControlCommands::rejoin(CommandContext&) {
    if (!m_bot.connection().online()) return kOffline;
    m_bot.connection().packetBuffer().SendBNCSPacket(SID_LEAVECHAT);
    joinChannel(m_bot.channel().channelName);
    return kSilent;
}

QString BotControlCommands::home(CommandContext&) {
    const QString& home = m_bot.profile().home;
    if (home.isEmpty()) return QStringLiteral("No home channel is set (sethome <channel>).");
    return joinChannel(home) ? kSilent : kOffline;
}

// The profile ---------------------------------------------------------------------------

QString BotControlCommands::setHome(CommandContext& ctx) {
    if (ctx.argument.isEmpty()) return kUnhandled;
    m_bot.profile().home = ctx.argument;
    return savedProfile("Home Channel: " + ctx.argument);
}

QString BotControlCommands::setTrigger(CommandContext& ctx) {
    const QString trigger = word(ctx.argument, 0).trimmed();
    m_bot.profile().trigger = trigger;
    return savedProfile(triggerSetText(trigger));
}

QString BotControlCommands::setName(CommandContext& ctx) {
    const QString name = word(ctx.argument, 0);
    if (name.isEmpty()) return kUnhandled;
    m_bot.profile().username = name;
    return savedProfile("New username set (" + name + ").");
}

// The secrets are never repeated in a reply; the profile file keeps them protected.
QString BotControlCommands::setPassword(CommandContext& ctx) {
    const QString password = word(ctx.argument, 0);
    if (password.isEmpty()) return kUnhandled;
    m_bot.profile().password = password;
    return savedProfile(QStringLiteral("New password set."));
}

QString BotControlCommands::setKey(CommandContext& ctx) {
    QString key = word(ctx.argument, 0);
    if (key.isEmpty()) return kUnhandled;
    m_bot.profile().cdkey = key.toLower().remove(QLatin1Char('-'));
    return savedProfile(QStringLiteral("New CDkey set."));
}

QString BotControlCommands::setExpansionKey(CommandContext& ctx) {
    const QString key = word(ctx.argument, 0);
    if (key.isEmpty()) return kUnhandled;
    m_bot.profile().expkey = key;
    return savedProfile(QStringLiteral("New expansion CDkey set."));
}

// Options -------------------------------------------------------------------------------

QString BotControlCommands::opsMode(CommandContext& ctx) {
    const QString& mode = ctx.argument;
    int value = -1;
    if (mode == "off" || mode == "opsonly" || mode == "ops")
        value = 0;
    else if (mode == "limited" || mode == "greet")
        value = 1;
    else if (mode == "full")
        value = 2;
    else {
        bool ok = false;
        const int number = mode.toInt(&ok);
        if (ok && number >= 0 && number <= 2) value = number;
    }
    // Any other mode would leave the command sets in a state no mode describes.
    if (value < 0) return QStringLiteral("Use: opsmode off|limited|full (or 0, 1, 2)");
    m_bot.settings().CommandMode = std::int16_t(value);
    switch (value) {
    case 0:
        return QStringLiteral("Bot set to Ops-Only Mode/Commands");
    case 1:
        return QStringLiteral("Bot set to Limited Mode (Ops Commands + Greet/Idle)");
    default:
        return QStringLiteral("Bot set to Full Mode (all features activated)");
    }
}

QString BotControlCommands::whisperCommands(CommandContext&) {
    bool& whisper = m_bot.settings().WhisperCmds;
    const bool was = whisper;
    whisper = !whisper;
    writeSetting("Options", "WhisperCmds", whisper);
    return was ? QStringLiteral("Responses will now be displayed in channel.")
               : QStringLiteral("Responses will now be whispered back.");
}

// The way back from "ignoreguests on" in one word: guests are heard again.
QString BotControlCommands::unignoreGuests(CommandContext&) {
    m_bot.settings().IgnoreGuests = false;
    writeSetting("Ops", "IgnoreGuests", false);
    return QStringLiteral("IgnoreGuests Disabled.");
}

QString BotControlCommands::forwardWhisper(CommandContext& ctx) {
    const QString name = word(ctx.argument, 0);
    if (name.isEmpty() || name == "0" || name == "off") {
        m_bot.settings().ForwardWhisper.clear();
        return QStringLiteral("Whisper forwarding disabled.");
    }
    m_bot.settings().ForwardWhisper = name;
    return "Forwarding whispers to [" + name + "].";
}

QString BotControlCommands::clearQueue(CommandContext&) {
    m_bot.queuePort().queueClear();
    return QStringLiteral("Queue cleared.");
}

QString BotControlCommands::silentlyClearQueue(CommandContext&) {
    m_bot.queuePort().queueClear();
    return kSilent;
}

QString BotControlCommands::clearScreen(CommandContext& ctx) {
    if (!ctx.console) return kUnhandled;
    m_bot.chatView().clear();
    return kSilent;
}

// Scripts and the realm -----------------------------------------------------------------

QString BotControlCommands::scripting(CommandContext& ctx) {
    const QString value = word(ctx.argument, 0).toLower();
    bool& on = m_bot.profile().VBScripting;
    const QString reply = "VBScripting" + CommandDispatcher::ToggleOption(on, value);
    if (value == "on" || value == "1")
        m_bot.actions().run(BotAction::ScriptingOn);
    else if (value == "off" || value == "0")
        m_bot.actions().run(BotAction::ScriptingOff);
    return reply;
}

QString BotControlCommands::reloadScripts(CommandContext&) {
    if (!m_bot.actions().run(BotAction::ReloadScripts))
        return QStringLiteral("Scripts cannot be loaded in this bot.");
    return QStringLiteral("Script files reloaded.");
}

QString BotControlCommands::gameList(CommandContext&) {
    TCPConnection& net = m_bot.connection();
    if (net.sckMCP().isConnected()) {
        PacketBuffer& pb = net.packetBuffer();
        pb.InsertWORD(1);
        pb.InsertDWORD(0);
        pb.InsertNTString({});
        pb.SendMCPPacket(RealmLogon::MCP_GAMELIST);
    }
    return kUnhandled;
}
