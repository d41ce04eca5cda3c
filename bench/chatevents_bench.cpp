// Talk events through the whole chat-event path (receive dispatcher, decoding, the talk
// handler with a channel of 200 members, the chat view), beside the baseline of decoding
// the same events alone. The full path's counter `x_decode` says how many times slower
// than decoding it is.
#include "channel/events.h"
#include "core/localtimezone.h"
#include "net/bnetdispatcher.h"
#include "net/packet.h"
#include "net/packetbuffer.h"
#include "support/testbot.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <ctime>
#include <vector>

namespace {

constexpr int kMembers = 200;

QByteArray chatEvent(std::uint32_t id, std::uint32_t flags, const QByteArray& name,
                     const QByteArray& text) {
    QByteArray body = PacketBuffer::MakeDWORD(id) + PacketBuffer::MakeDWORD(flags) +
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

QByteArray memberName(int i) {
    return "Member" + QByteArray::number(i) + "#" + QByteArray::number(i % 3);
}

// The talk events of one round: each member says one line.
std::vector<QByteArray> talkEvents() {
    std::vector<QByteArray> out;
    for (int i = 0; i < kMembers; ++i)
        out.push_back(
            chatEvent(Events::Talk, i % 10 == 0 ? 0x02 : 0x00, memberName(i),
                      "anyone up for a game of melee on lost temple? " + QByteArray::number(i)));
    return out;
}

double g_decodeRate = 0;

// The thread's CPU time, like the benchmark's own items_per_second: the machine is shared,
// and wall time would count the other programs' turns.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double ratePerSecond(std::int64_t items, double startCpu) {
    const double took = cpuSeconds() - startCpu;
    return took > 0 ? double(items) / took : 0;
}

void BM_DecodeTalkEvents(benchmark::State& state) {
    const std::vector<QByteArray> events = talkEvents();
    std::size_t next = 0;
    const double start = cpuSeconds();
    for (auto _ : state) {
        Packet p;
        p.SetData(events[next]);
        p.RaiseOverflowErrors = true;
        p.Skip(4);
        ChatEvent e = Events::decode(p);
        benchmark::DoNotOptimize(e);
        next = (next + 1) % events.size();
    }
    g_decodeRate = ratePerSecond(state.iterations(), start);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeTalkEvents);

void BM_TalkEventsThroughTheBot(benchmark::State& state) {
    TestBot bot;
    bot->setBotName(QStringLiteral("Tarrow"));
    bot->settings().FloodFilterDelay = 200;
    for (int i = 0; i < kMembers; ++i) {
        const QByteArray show =
            chatEvent(Events::ShowUser, 0, memberName(i), "RATS 0 0 0 0 0 0 0 0 RATS");
        bot->dispatcher().dispatch(show, int(show.size()));
    }
    const std::vector<QByteArray> events = talkEvents();
    std::size_t next = 0;
    const double start = cpuSeconds();
    for (auto _ : state) {
        const QByteArray& message = events[next];
        bot->dispatcher().dispatch(message, int(message.size()));
        next = (next + 1) % events.size();
    }
    const double rate = ratePerSecond(state.iterations(), start);
    state.SetItemsProcessed(state.iterations());
    if (g_decodeRate > 0 && rate > 0) state.counters["x_decode"] = g_decodeRate / rate;
    if (bot->channelList().Count() != kMembers) state.SkipWithError("the member list lost members");
}
BENCHMARK(BM_TalkEventsThroughTheBot);

} // namespace

int main(int argc, char** argv) {
    pinLocalTimeZone(); // as the program does at start-up
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
