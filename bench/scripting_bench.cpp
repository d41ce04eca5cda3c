// Talk events through the whole bot with the six owner scripts of the tests loaded
// (tests/scripting/fixtures), beside the same bot with scripting switched off. The
// counter `x_off` says how many times slower the scripted path is.
#include "channel/events.h"
#include "channel/protectionport.h"
#include "core/localtimezone.h"
#include "net/bnetdispatcher.h"
#include "net/packetbuffer.h"
#include "scripting/scriptinfo.h"
#include "scripting/scriptsetup.h"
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

// The bot with its channel of members, the fixture scripts in its folder, and scripting
// on or off; without the faulty one, whose error report (two chat lines and an entry in
// ScriptErrorLog.txt) on every talk costs more than all the rest.
void talk(benchmark::State& state, bool scripting, bool withFaulty = true) {
    TestBot bot;
    // Protections that never act: every talk event goes the whole way, instead of the
    // spam drop taking over after a few hundred lines.
    ProtectionPort noProtections;
    bot->setProtections(&noProtections);
    bot->setBotName(QStringLiteral("Tarrow"));
    bot->profile().home = QStringLiteral("Op Tarrow");
    for (const QString& name : QDir(QStringLiteral(SCRIPT_FIXTURE_DIR)).entryList(QDir::Files)) {
        if (!withFaulty && name == QLatin1String("broken.txt")) continue;
        QFile in(QStringLiteral(SCRIPT_FIXTURE_DIR "/") + name);
        in.open(QIODevice::ReadOnly);
        bot.writeFile("scripts/" + name, in.readAll());
    }
    ScriptInfo& scripts = ScriptSetup::scripts(bot.bot());
    scripts.setEnabled(scripting);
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
    // Every talk reached the scripts: the faulty fixture script counts them.
    if (scripting && withFaulty && !bot.chatLines().join('\n').contains(
                         "broken saw " + QString::number(state.iterations())))
        state.SkipWithError("talk events did not reach the scripts");
    if (!scripting) g_offRate = rate;
    else if (g_offRate > 0 && rate > 0) state.counters["x_off"] = g_offRate / rate;
}

void BM_TalkScriptingOff(benchmark::State& state) { talk(state, false); }
BENCHMARK(BM_TalkScriptingOff);

void BM_TalkWithSixScripts(benchmark::State& state) { talk(state, true); }
BENCHMARK(BM_TalkWithSixScripts);

void BM_TalkWithFiveWorkingScripts(benchmark::State& state) { talk(state, true, false); }
BENCHMARK(BM_TalkWithFiveWorkingScripts);

} // namespace

int main(int argc, char** argv) {
    pinLocalTimeZone(); // as the program does at start-up
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
