// The one-second moderation tick in a channel of 200 members with 10,000 running
// timebans and idle removal on (nobody idle long enough to be removed, so every tick
// does the full walk and sends nothing). Beside it, a baseline measured in the same run:
// counting down a plain array of 10,000 numbers and comparing 200 idle times, the least
// any tick of this size could do. Goal: under 1 ms per tick.
#include "support/testbot.h"

#include "access/timebantable.h"
#include "channel/timedmoderation.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kMembers = 200;
constexpr int kTimebans = 10000;
// Long enough that no timeban ends during the run.
constexpr std::int32_t kTimebanSeconds = 1000000000;

struct Channel {
    TestBot t;
    Channel() {
        t->setBotName("BenchBot");
        t->channel().HasOps = true;
        t->settings().RemoveIdles = true;
        t->settings().IdleSeconds = 1e9;
        for (int i = 0; i < kMembers; ++i)
            t->channelList().AddUser(QStringLiteral("Member%1").arg(i), 50, "STAR",
                                     i % 20 == 0 ? 0x02 : 0, "RATS 0 0");
        for (int i = 0; i < kTimebans; ++i)
            t->timebans().AddTimeban(QStringLiteral("Banned%1").arg(i), kTimebanSeconds);
        t->timedModeration().SecondTick(); // writes timebans.txt once, outside the timing
    }
};

void BM_Baseline_CountDownPlainArray(benchmark::State& state) {
    std::vector<std::int32_t> seconds(kTimebans, kTimebanSeconds);
    std::vector<std::uint32_t> lastTalk(kMembers, 5);
    std::uint32_t now = 1000;
    for (auto _ : state) {
        int due = 0;
        for (std::int32_t& s : seconds)
            due += --s <= 0;
        for (std::uint32_t t : lastTalk)
            due += double(now - t) / 1000.0 >= 1e9;
        benchmark::DoNotOptimize(due);
        ++now;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Baseline_CountDownPlainArray)->Unit(benchmark::kMicrosecond);

void BM_SecondTick_200Members_10000Timebans(benchmark::State& state) {
    Channel c;
    TimedModeration& tm = c.t->timedModeration();
    for (auto _ : state)
        tm.SecondTick();
    state.SetItemsProcessed(state.iterations());
    if (c.t->timebans().secondsLeft("banned0") <= 0)
        state.SkipWithError("a timeban ran out during the run");
}
BENCHMARK(BM_SecondTick_200Members_10000Timebans)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
