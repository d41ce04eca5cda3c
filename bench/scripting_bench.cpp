// Talk events through the whole bot with the six owner scripts of the tests loaded
// (tests/scripting/fixtures), beside the same bot with scripting switched off, and with one
// more script that fails on every line (the cost of error reports). The counter `x_off`
// says how many times slower than scripting off each is.
#include "channel/events.h"
#include "channel/protectionport.h"
#include "core/localtimezone.h"
#include "net/bnetdispatcher.h"
#include "net/packetbuffer.h"
#include "scripting/scriptinfo.h"
#include "scripting/scriptsetup.h"
#include "scripting/vbs/conversion.h"
#include "support/testbot.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

#include <ctime>
#include <vector>

namespace {

constexpr int kMembers = 50;

QByteArray chatEvent(std::uint32_t id, const QByteArray& name, const QByteArray& text) {
    QByteArray body = PacketBuffer::MakeDWORD(id) + PacketBuffer::MakeDWORD(0) +
                      PacketBuffer::MakeDWORD(42) + QByteArray(12, '\0') + name + '\0' + text +
                      '\0';
    const int length = int(body.size()) + 4;
    QByteArray m;
    m.append(char(0xFF));
    m.append(char(0x0F));
    m.append(char(length & 0xFF));
    m.append(char(length >> 8));
    return m + body;
}

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double g_offRate = 0;

// Fails on every line, as an owner's script with a fault in its talk handler does: each
// talk costs an error report (two chat lines and an entry in ScriptErrorLog.txt).
constexpr char kFailingEveryLine[] = "Dim Seen\r\n"
                                     "Sub Event_Usertalk(Username, Flags, Message, Ping)\r\n"
                                     "    Seen = Seen + 1\r\n"
                                     "    Dim log\r\n"
                                     "    log.WriteLine Message\r\n"
                                     "End Sub\r\n";

// How many talks the named script module counted in its variable Seen.
qint64 seenBy(ScriptInfo& scripts, const char16_t* module) {
    vbs::Variant seen;
    if (!scripts.engine().eval(module, u"Seen", seen)) return -1;
    return qint64(vbs::toDouble(seen));
}

enum class Scripts { Off, Fixtures, FixturesAndOneFailing };

// The bot with its channel of members and the owner scripts of the tests in its folder
// (tests/scripting/fixtures), with scripting on or off.
void talk(benchmark::State& state, Scripts which) {
    TestBot bot;
    // Protections that never act: every talk event goes the whole way, instead of the
    // spam drop taking over after a few hundred lines.
    ProtectionPort noProtections;
    bot->setProtections(&noProtections);
    bot->setBotName(QStringLiteral("Tarrow"));
    bot->profile().home = QStringLiteral("Op Tarrow");
    for (const QString& name : QDir(QStringLiteral(SCRIPT_FIXTURE_DIR)).entryList(QDir::Files)) {
        QFile in(QStringLiteral(SCRIPT_FIXTURE_DIR "/") + name);
        in.open(QIODevice::ReadOnly);
        bot.writeFile("scripts/" + name, in.readAll());
    }
    if (which == Scripts::FixturesAndOneFailing)
        bot.writeFile("scripts/failing.txt", kFailingEveryLine);
    ScriptInfo& scripts = ScriptSetup::scripts(bot.bot());
    scripts.setEnabled(which != Scripts::Off);
    scripts.LoadScripts();
    for (int i = 0; i < kMembers; ++i) {
        const QByteArray show = chatEvent(Events::ShowUser, "Member" + QByteArray::number(i),
                                          "RATS 0 0 0 0 0 0 0 0 RATS");
        bot->dispatcher().dispatch(show, int(show.size()));
    }
    std::vector<QByteArray> events;
    for (int i = 0; i < kMembers; ++i)
        events.push_back(chatEvent(Events::Talk, "Member" + QByteArray::number(i),
                                   "anyone up for a game? " + QByteArray::number(i)));
    std::size_t next = 0;
    const double start = cpuSeconds();
    for (auto _ : state) {
        const QByteArray& message = events[next];
        bot->dispatcher().dispatch(message, int(message.size()));
        next = (next + 1) % events.size();
    }
    const double took = cpuSeconds() - start;
    const double rate = took > 0 ? double(state.iterations()) / took : 0;
    state.SetItemsProcessed(state.iterations());
    // Every talk reached the scripts: the counting fixture (and the failing script) say so.
    const auto talks = qint64(state.iterations());
    if (which != Scripts::Off && seenBy(scripts, u"broken.txt") != talks)
        state.SkipWithError("talk events did not reach the scripts");
    if (which == Scripts::FixturesAndOneFailing && seenBy(scripts, u"failing.txt") != talks)
        state.SkipWithError("talk events did not reach the failing script");
    if (which == Scripts::Off) g_offRate = rate;
    else if (g_offRate > 0 && rate > 0) state.counters["x_off"] = g_offRate / rate;
}

void BM_TalkScriptingOff(benchmark::State& state) { talk(state, Scripts::Off); }
BENCHMARK(BM_TalkScriptingOff);

void BM_TalkWithSixScripts(benchmark::State& state) { talk(state, Scripts::Fixtures); }
BENCHMARK(BM_TalkWithSixScripts);

void BM_TalkWithSixScriptsAndOneFailingEveryLine(benchmark::State& state) {
    talk(state, Scripts::FixturesAndOneFailing);
}
BENCHMARK(BM_TalkWithSixScriptsAndOneFailingEveryLine);

} // namespace

int main(int argc, char** argv) {
    pinLocalTimeZone(); // as the program does at start-up
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
