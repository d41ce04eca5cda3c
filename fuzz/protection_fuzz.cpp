// Arbitrary lines as channel traffic for the protections: joins (name, flags, ping and
// statstring), talk, whispers, sweep lines and commands from the console and from an
// operator. Nothing may crash; the ban queue never fills its last two slots; and no line
// sent to the server bans the bot itself or a safelisted user.
#include "access/safelist.h"
#include "access/userdatabase.h"
#include "channel/antiflood.h"
#include "commands/commanddispatcher.h"
#include "core/bot.h"
#include "core/text.h"
#include "coveragetrace.h"
#include "fuzzbot.h"
#include "net/tcpconnection.h"

#include <cstddef>
#include <cstdint>

namespace {

void check(const QString& line) {
    const QStringList words = line.split(QLatin1Char(' '));
    // The first join after a fast join and leave is banned whoever it is, and unbanned
    // at once when safelisted.
    if (words.size() < 2 || words[0].compare(QLatin1String("/ban"), Qt::CaseInsensitive) != 0 ||
        line.endsWith(QLatin1String(" EFP First")))
        return;
    QString target = words[1];
    while (target.startsWith(QLatin1Char('*')))
        target.remove(0, 1);
    if (target.compare(QLatin1String("pal"), Qt::CaseInsensitive) == 0 ||
        target.compare(QLatin1String("FuzzBot"), Qt::CaseInsensitive) == 0)
        __builtin_trap();
}

FuzzBot& world() {
    static FuzzBot world([](FuzzBot& w) {
        Bot& bot = w.bot();
        bot.setBotName(QStringLiteral("FuzzBot"));
        bot.connection().setOnline(true);
        bot.queue().setChatSender([](const QByteArray& bytes) { check(decodeText(bytes)); });
        bot.users().SetUser(QStringLiteral("Op"), 70, QString(), QString());
        bot.safelist().AddToSafelist(QStringLiteral("pal"));
        bot.settings().BotBan = bot.settings().IPBan = bot.settings().Clientban = true;
        bot.settings().SC = bot.settings().WC3 = bot.settings().Peonban = true;
        bot.settings().RepeatBan = 2;
        bot.settings().Password = QStringLiteral("pw");
    });
    return world;
}

void run(FuzzBot& world, const QString& text) {
    Bot& bot = world.bot();
    AntiFlood& af = bot.antiFlood();
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (world.ended())
            break;
        if (line.isEmpty())
            continue;
        const QString rest = line.mid(1);
        const QStringList f = rest.split(QLatin1Char('\t'));
        switch (line[0].unicode() % 8) {
        case 0: { // a join, named as a server names it: "character*account" on Diablo II
            const QString raw = f.value(0);
            const QString name = raw.mid(raw.indexOf(QLatin1Char('*')) + 1);
            // Account names hold no blanks and no "*": with one, "/ban pal x" or
            // "/ban **pal" would read as a ban of "pal" to the check above (and to a
            // server).
            if (raw.contains(QLatin1Char(' ')) || name.contains(QLatin1Char('*')))
                break;
            af.joinPreChecks(name, raw);
            af.OnUserJoin(name, raw, f.value(1).toUInt(), f.value(3), f.value(2).toUInt());
            break;
        }
        case 1: // talk
            af.CheckFastTalk(f.value(0));
            af.CheckRepeat(f.value(0), f.value(1));
            af.CheckSpam(f.value(0));
            break;
        case 2:
            af.CheckPasswordWhisper(f.value(1), f.value(0));
            af.CheckFastLeave(f.value(0));
            af.ForgetPending(f.value(0));
            break;
        case 3:
            if (!af.channelSweepWaiting())
                af.StartChannelSweep(f.value(0), f.value(1).toInt(),
                                     AntiFlood::SweepMode(f.value(1).toInt() & 3));
            af.ChannelSweepLine(rest);
            break;
        case 4:
            bot.commands().DispatchCommand(QLatin1Char('/') + rest, bot.botName(), true, false,
                                           false, false);
            break;
        case 5:
            bot.commands().DispatchCommand(QLatin1Char('.') + rest, QStringLiteral("Op"), false,
                                           false, false, false);
            break;
        case 6: // modes
            bot.channel().HasOps = rest.size() % 2;
            bot.channel().FloodMode = rest.size() % 3;
            bot.channel().EfpMode = (rest.size() / 3) % 3;
            bot.channel().LoadMode = rest.size() % 5 == 0;
            bot.channel().LockdownAccess = rest.size() % 7 * 5;
            af.setPasswordMode(rest.size() % 4);
            break;
        default: // time passes: the timers that fall due run, then the ticks once more
            world.advance(rest.size() * 97);
            af.ProtectionTick();
            af.PassLimitTick();
            bot.queue().QueuePump();
            break;
        }
        if (!af.banSlot(4).isEmpty() || !af.banSlot(5).isEmpty() ||
            bot.queue().QueueCount() > 25)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzBot& w = world();
    {
        CoverageTrace trace(data, size);
        run(w, decodeText(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))));
        if (CoverageTrace::active())
            trace.note(w->chatView().plainText().toUtf8());
    }
    w.reset();
    return 0;
}
