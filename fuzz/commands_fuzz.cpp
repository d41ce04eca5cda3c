// Arbitrary bytes as command lines of every word the handler sets answer. Each line of
// the input (cut at "\n") is one command: its first byte picks the speaker (the console
// or a user of one of four levels) and the word, the rest is the argument, often made of
// names of users in the table. Nothing may crash; no handler may leave half a message in
// the shared PacketBuffer; and no user's line may change a user whose access is not
// below the speaker's, nor give anyone access as high as the speaker's.
#include "access/userdatabase.h"
#include "commands/commanddispatcher.h"
#include "core/bot.h"
#include "core/text.h"
#include "coveragetrace.h"
#include "fuzzbot.h"
#include "net/tcpconnection.h"

#include <QMap>

#include <cstddef>
#include <cstdint>

namespace {

struct Speaker {
    const char* name; // nullptr: the console
    int access;
};

const Speaker kSpeakers[] = {{nullptr, 0}, {"Guest", 0}, {"Regular", 40}, {"Op", 70}, {"Owner", 100}};

FuzzBot& world() {
    static FuzzBot world([](FuzzBot& w) {
        w->setBotName(QStringLiteral("FuzzBot"));
        w->profile().trigger = QStringLiteral(".");
        w->settings().CommandMode = 2;
        UserDatabase& users = w->users();
        for (const Speaker& s : kSpeakers)
            if (s.name && s.access > 0) users.SetUser(QLatin1String(s.name), s.access, {}, {});
        users.SetUser(QStringLiteral("Chief"), 200, QStringLiteral("D"), QStringLiteral("chief"));
        users.SetUser(QStringLiteral("Peon"), 10, {}, QStringLiteral("peon"));
    });
    return world;
}

// Every command word, sorted so that a byte picks the same word in every run. "quit"
// ends the process, which a fuzz run cannot go on from.
QStringList words(Bot& bot) {
    QStringList out;
    using Set = CommandRegistry::Set;
    for (Set set : {Set::Moderation, Set::General, Set::Limited, Set::Full})
        for (const QStringList& command : bot.commands().registry().commands(set))
            for (const QString& word : command)
                if (word != QLatin1String("quit") && !out.contains(word)) out.append(word);
    out.sort();
    return out;
}

QMap<QString, int> accessByName(const UserDatabase& users) {
    QMap<QString, int> out;
    for (int i = 1; i <= users.slotCount(); ++i)
        if (!users.slot(i).isFree()) out.insert(users.slot(i).name.toLower(), users.slot(i).access);
    return out;
}

void run(FuzzBot& world, const QByteArray& bytes) {
    Bot& bot = world.bot();
    static const QStringList commandWords = words(bot);
    for (const QByteArray& raw : bytes.split('\n')) {
        if (raw.size() < 2 || world.ended()) continue;
        const std::uint8_t pick = std::uint8_t(raw[0]);
        const Speaker& speaker = kSpeakers[pick % std::size(kSpeakers)];
        const QString word = commandWords[int(std::uint8_t(raw[1]) % commandWords.size())];
        const QString argument = decodeText(raw.mid(2));
        const QMap<QString, int> before = accessByName(bot.users());

        if (!speaker.name)
            bot.commands().DispatchCommand("/" + word + " " + argument, bot.botName(), true,
                                           false, false, false);
        else
            bot.commands().DispatchCommand("." + word + " " + argument,
                                           QLatin1String(speaker.name), false, pick & 0x80,
                                           pick & 0x40, false);
        if (!bot.connection().packetBuffer().body().isEmpty()) __builtin_trap();

        if (!speaker.name) continue;
        const QMap<QString, int> after = accessByName(bot.users());
        const int level = speaker.access;
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            const auto old = before.constFind(it.key());
            const bool changed = old == before.cend() || *old != it.value();
            if (changed && (it.value() >= level || (old != before.cend() && *old >= level)))
                __builtin_trap(); // raised to or past the speaker, or a higher user touched
        }
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            if (!after.contains(it.key()) && it.value() >= level)
                __builtin_trap(); // a user at or above the speaker removed
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzBot& w = world();
    {
        CoverageTrace trace(data, size);
        run(w, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        if (CoverageTrace::active()) trace.note(w->chatView().plainText().toUtf8());
    }
    w.reset();
    return 0;
}
