#include "commands/greetidlecommands.h"

#include "channel/timedmoderation.h"
#include "commands/commanddispatcher.h"
#include "commands/commandtext.h"
#include "core/bot.h"
#include "core/inifile.h"

#include <cmath>
#include <memory>

using namespace commandtext;

void GreetIdleCommands::registerWith(Bot& bot) {
    auto self = std::make_shared<GreetIdleCommands>(bot);
    CommandRegistry& registry = bot.commands().registry();
    using Method = QString (GreetIdleCommands::*)(CommandContext&);
    const auto add = [&](const QStringList& words, Method method) {
        registry.add(CommandRegistry::Set::Limited, words, bind(self, method));
    };
    add({"greet"}, &GreetIdleCommands::greet);
    add({"idle"}, &GreetIdleCommands::idle);
    add({"idletime"}, &GreetIdleCommands::idleTime);
    add({"setidle", "idlemsg"}, &GreetIdleCommands::setIdle);
    add({"setgreet", "greetmsg"}, &GreetIdleCommands::setGreet);
}

QString GreetIdleCommands::toggle(CommandContext& ctx, const char* label, bool& option,
                                  const char* key) {
    const QString reply =
        QLatin1String(label) + CommandDispatcher::ToggleOption(option, word(ctx.argument, 0));
    QString error;
    if (!m_bot.WriteIni(QStringLiteral("GreetIdle"), QLatin1String(key),
                        option ? QStringLiteral("True") : QStringLiteral("False"),
                        QStringLiteral("settings.ini"), &error))
        m_bot.AddChat("Error writing settings.ini: " + error, Color::Orange);
    return reply;
}

QString GreetIdleCommands::greet(CommandContext& ctx) {
    return toggle(ctx, "Greeting", m_bot.settings().GreetOn, "GreetOn");
}

QString GreetIdleCommands::idle(CommandContext& ctx) {
    return toggle(ctx, "Idling", m_bot.settings().IdleOn, "IdleOn?");
}

QString GreetIdleCommands::idleTime(CommandContext& ctx) {
    bool ok = false;
    double minutes = word(ctx.argument, 0).toDouble(&ok);
    if (!ok || !std::isfinite(minutes) || minutes < 0.5) return {};
    if (minutes > kMaxIdleMinutes)
        return "The idle time can be at most " + QString::number(kMaxIdleMinutes) + " minutes.";
    // Half minutes are the finest step: 2.3 becomes 2.5.
    if (minutes != std::floor(minutes)) minutes = std::floor(minutes) + 0.5;
    const std::int32_t ms = std::int32_t(minutes * 60000);
    m_bot.settings().IdleTime = ms;
    QString error;
    if (!m_bot.WriteIni(QStringLiteral("GreetIdle"), QStringLiteral("IdleTime"),
                        QString::number(ms), QStringLiteral("settings.ini"), &error))
        m_bot.AddChat("Error writing settings.ini: " + error, Color::Orange);
    return "Idle Time Set To: [" + QString::number(minutes) + "] Minutes.";
}

QString GreetIdleCommands::storable(const QString& text, QString* note) {
    // settings.ini gives back no more than this: a longer text would shrink at the next
    // start without a word.
    if (text.size() <= IniDocument::kMaxValueLength) return text;
    *note = " (cut to " + QString::number(IniDocument::kMaxValueLength) + " characters)";
    return text.left(IniDocument::kMaxValueLength);
}

QString GreetIdleCommands::setIdle(CommandContext& ctx) {
    if (ctx.argument.isEmpty()) return {};
    QString note;
    m_bot.timedModeration().SetIdleMessage(storable(ctx.argument, &note));
    m_bot.settings().IdleOn = true;
    return "Idle message set and enabled.(Time: " +
           QString::number(m_bot.settings().IdleTime / 1000) + " seconds.)" + note;
}

QString GreetIdleCommands::setGreet(CommandContext& ctx) {
    if (ctx.argument.isEmpty()) return {};
    QString note;
    m_bot.timedModeration().SetGreetMessage(storable(ctx.argument, &note));
    m_bot.settings().GreetOn = true;
    return "Greet message set and enabled." + note;
}
