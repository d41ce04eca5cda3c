#include "commands/commanddispatcher.h"

#include "access/outgoingqueueport.h"
#include "access/userdatabase.h"
#include "core/bot.h"
#include "core/filesave.h"

#include <QFile>

namespace {

const QString kChainSeparator = QStringLiteral("; ");

// Command words whose argument is a secret: the command log keeps only the word. A line
// is matched by its beginning, so that "setpass\tx" or "setkeyX" leak nothing either.
const char* const kSecretWords[] = {"setpass", "setkey", "setexpkey", "chanpass", "changepass"};

// The secret command word the text begins with, or empty.
QString secretWordAtStart(const QString& afterPrefix) {
    for (const char* word : kSecretWords) {
        if (afterPrefix.startsWith(QLatin1String(word), Qt::CaseInsensitive))
            return afterPrefix.left(qsizetype(qstrlen(word)));
    }
    return {};
}

// Lines that answer under any trigger, with their one-character prefix.
bool isFixedForm(const QString& line) {
    static const char* const kForms[] = {"?ver",   "!trigger", "!clearmsgs",
                                         "!clear", "!inbox",   "/trigger"};
    for (const char* form : kForms) {
        if (line == QLatin1String(form))
            return true;
    }
    return false;
}

} // namespace

CommandDispatcher::CommandDispatcher(Bot& bot) : m_bot(bot), m_access(bot) {}

QString CommandDispatcher::trigger() const {
    const QString& t = m_bot.profile().trigger;
    return t.isEmpty() ? QStringLiteral(".") : t;
}

QString CommandDispatcher::triggerText(const QString& trigger) {
    if (trigger.size() == 1)
        return "The bot's current trigger is: \"" + trigger + "\" (ALT+" +
               QStringLiteral("%1").arg(trigger.front().unicode(), 4, 10, QLatin1Char('0')) + ")";
    return "The bot's current trigger is: " + trigger;
}

void CommandDispatcher::DispatchCommand(const QString& received, const QString& receivedSpeaker,
                                        bool console, bool whispered, bool privateReply,
                                        bool silent) {
    UserDatabase& users = m_bot.users();
    const QString trig = trigger();
    QString line = received;
    QString speaker = receivedSpeaker;

    // Console lines are the owner's: never a guest, always the bot's own name.
    const int access = console ? UserDatabase::kBotAccess : users.GetAccess(speaker);
    if (access == 0 && m_bot.settings().IgnoreGuests)
        return;
    if (console)
        speaker = m_bot.botName();

    int prefixLength = console || isFixedForm(line) ? 1 : int(trig.size());
    const QString lowered = line.toLower();
    QString fixedReply;
    if ((lowered == QLatin1String("?trigger") || lowered == QLatin1String("/trigger")) &&
        access > 19) {
        fixedReply = triggerText(trig);
    } else {
        static const std::pair<const char*, const char*> kRewrites[] = {
            {"?ver", "/ver"},
            {"!clearmsgs", "/clearmsgs"},
            {"!clear", "/clear"},
            {"!inbox", "/inbox"}};
        bool rewritten = false;
        for (const auto& [from, to] : kRewrites) {
            if (lowered == QLatin1String(from)) {
                line = QLatin1String(to);
                // The rewritten line begins with "/", whatever the trigger's length.
                prefixLength = 1;
                rewritten = true;
                break;
            }
        }
        if (!rewritten) {
            // "<trigger><bot name> command": addressed to this bot by name. The name must
            // stand as a word of its own, or a bot named "Bo" would eat ".boot".
            const QString name = m_bot.botName().toLower();
            const QString addressed = trig.toLower() + name;
            if (!name.isEmpty() && lowered.startsWith(addressed) &&
                (lowered.size() == addressed.size() ||
                 lowered[addressed.size()] == QLatin1Char(' '))) {
                qsizetype rest = addressed.size();
                while (rest < line.size() && line[rest] == QLatin1Char(' '))
                    ++rest;
                line = trig + line.mid(rest);
            }
            if (!line.startsWith(trig) && !(console && line.startsWith(QLatin1Char('/'))))
                return;
        }
    }

    if (line.contains(kChainSeparator)) {
        const QStringList pieces = line.mid(prefixLength).split(kChainSeparator);
        for (const QString& piece : pieces)
            DispatchCommand((console ? QStringLiteral("/") : trig) + piece, speaker, console,
                            whispered, privateReply, false);
        return;
    }

    CommandContext ctx;
    ctx.speaker = speaker;
    ctx.console = console;
    ctx.whispered = whispered;
    ctx.privateReply = privateReply;
    if (line.startsWith(QLatin1String("//"))) {
        ctx.publicReply = true;
        line.remove(0, 1);
    }
    if (m_bot.settings().LogCommands)
        logCommand(speaker, line, prefixLength);

    const QString command = line.mid(prefixLength);
    const qsizetype blank = command.indexOf(QLatin1Char(' '));
    ctx.word = (blank < 0 ? command : command.left(blank)).toLower();
    ctx.argument = blank < 0 ? QString() : command.mid(blank + 1).trimmed();
    ctx.level = console ? kConsoleLevel : access;

    if (!m_access.check(access, users.GetFlags(speaker), ctx.word))
        return;

    const QString reply = fixedReply.isEmpty() ? runHandlerSets(ctx) : fixedReply;
    if (!silent && reply != QLatin1String(" "))
        output(ctx, reply);
    // Server commands typed in the console (join, who, whereis ...) that no command
    // answers go to Battle.net as typed.
    if (console && reply.isEmpty())
        m_bot.queuePort().queueAdd("/" + command, 1);
}

QString CommandDispatcher::runHandlerSets(CommandContext& ctx) {
    using Set = CommandRegistry::Set;
    QString reply = m_registry.run(Set::Moderation, ctx);
    if (reply.isEmpty())
        reply = m_registry.runScriptHook(ctx);
    if (reply.isEmpty())
        reply = m_registry.run(Set::General, ctx);
    const int mode = m_bot.settings().CommandMode;
    const bool owner = ctx.level > kOwnerLevel;
    if (reply.isEmpty() && (mode == 1 || mode == 2 || owner))
        reply = m_registry.run(Set::Limited, ctx);
    if (reply.isEmpty() && (mode == 2 || owner))
        reply = m_registry.run(Set::Full, ctx);
    return reply;
}

void CommandDispatcher::output(const CommandContext& ctx, const QString& reply) {
    const bool whisper = !reply.startsWith(QLatin1Char('/')) &&
                         (m_bot.settings().WhisperCmds || ctx.privateReply) && !ctx.publicReply;
    const QString prefix = whisper ? "/w " + ctx.speaker + " " : QString();
    const QStringList lines = reply.split(QStringLiteral("\r\n"));
    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        if (ctx.console && !ctx.publicReply)
            m_bot.AddChat(line, kConsoleReplyColor);
        else
            m_bot.queuePort().queueAdd(prefix + line, 1);
    }
}

void CommandDispatcher::logCommand(const QString& speaker, const QString& line, int prefixLength) {
    // The log is kept only when the owner created the file.
    const QString path = m_bot.folder().filePath(QLatin1String(kLogFileName));
    if (!QFile::exists(path))
        return;
    QString logged = line;
    const QString secretWord = secretWordAtStart(line.mid(prefixLength));
    if (!secretWord.isEmpty())
        logged = line.left(prefixLength) + secretWord; // never what was typed after it
    const QString text = "[" + m_bot.clock().now().toString(QStringLiteral("hh:mm:ss")) + "] " +
                         speaker + " :: " + logged + "\r\n";
    appendToFile(path, text.toUtf8());
}

QString CommandDispatcher::ToggleOption(bool& option, const QString& value) {
    if (value == QLatin1String("on") || value == QLatin1String("1")) {
        option = true;
        return QStringLiteral(" Enabled.");
    }
    if (value == QLatin1String("off") || value == QLatin1String("0")) {
        option = false;
        return QStringLiteral(" Disabled.");
    }
    return option ? QStringLiteral(" is Enabled.") : QStringLiteral(" is Disabled.");
}

QString CommandDispatcher::HelpText() {
    return QStringLiteral(
        "Partial list: [10] whoami, [20] ?ver, whois, say, ping[me], mail [40] users, seen "
        "<user>, .uptime\r\n"
        "[50] cq, k, safelist, banned, cbl [60] whispercmds, b, u, tb, squelch, promote, demote\r\n"
        "[70] status, greet, idle, ipban, unipban, exile, unexile, shitlist, tagban, "
        "ignoreguests\r\n"
        "[80] j, home, des, rejoin, cb, <option> <on/off/1/0>, c, invite, pass [90] sethome, f, "
        "efp, fw, mailall\r\n"
        "[100] opsmode, settrig, vbs, rs, set<name/pass/key/expkey>, reconnect, quit");
}
