// A flood of 10,000 joins (SID_CHATEVENT 0x0F, event 0x02) through the join pre-checks
// and OnUserJoin, with 100,000 safelisted and 100,000 banlisted names, beside a baseline
// measured in the same run: decoding the same messages (name, flags, ping, statstring)
// and nothing else. The ratio counter of each join benchmark is its joins per second
// over the baseline's messages per second.
#include "support/testbot.h"

#include "access/banlist.h"
#include "access/recentbans.h"
#include "access/safelist.h"
#include "channel/antiflood.h"
#include "core/text.h"
#include "net/packet.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

constexpr int kJoins = 10000;
constexpr int kListSize = 100000;

QString listedName(int i) { return QStringLiteral("Listed%1x").arg(i); }

// The joins of a flood: a quarter safelisted, a quarter banlisted, the rest strangers,
// on the clients that flood most.
QList<QByteArray> joinMessages() {
    static const char* const statstrings[] = {"RATS 0 0 0 0 0 0 0 0 RATS", "PXES 0 0 0 0 0 0 0 0 PXES",
                                              "3RAW 1R3W 5 OLOC", "NB2W 0 0 0 0 0 0 0 0 NB2W"};
    QList<QByteArray> out;
    for (int i = 0; i < kJoins; ++i) {
        QString name;
        switch (i % 4) {
        case 0:
            name = listedName(i * 7 % kListSize); // safelisted
            break;
        case 1:
            name = listedName(kListSize + i * 7 % kListSize); // banlisted
            break;
        default:
            name = QStringLiteral("Flooder%1").arg(i);
        }
        QByteArray body;
        body += Packet::MakeDWORD(0x02);
        body += Packet::MakeDWORD(i % 8 == 0 ? 0x10 : 0);
        body += Packet::MakeDWORD(std::uint32_t(20 + i % 300));
        body += Packet::MakeDWORD(0) + Packet::MakeDWORD(0xBAADF00D) + Packet::MakeDWORD(0xBAADF00D);
        body += name.toUtf8() + '\0';
        body += QByteArray(statstrings[i % 4]) + '\0';
        QByteArray message("\xFF\x0F", 2);
        const int length = int(body.size()) + 4;
        message += char(length & 0xFF);
        message += char(length >> 8);
        out << message + body;
    }
    return out;
}

struct Join {
    std::uint32_t flags;
    std::uint32_t ping;
    QString name;
    QString statstring;
};

Join decode(Packet& p, const QByteArray& message) {
    p.SetData(message);
    p.Skip(4 + 4); // header and event id
    Join j;
    j.flags = std::uint32_t(p.GetDWORD());
    j.ping = std::uint32_t(p.GetDWORD());
    p.Skip(12);
    j.name = decodeText(p.GetString());
    j.statstring = decodeText(p.GetString());
    return j;
}

// One bot with the big lists, built once.
struct Flood {
    Flood() {
        QByteArray safe;
        QByteArray ban;
        for (int i = 0; i < kListSize; ++i) {
            safe += listedName(i).toUtf8() + "\r\n";
            ban += listedName(kListSize + i).toUtf8() + " flooding\r\n";
        }
        bot.writeFile("safelist.txt", safe);
        bot.writeFile("banlist.txt", ban);
        bot->safelist().LoadSafelist();
        bot->banlist().LoadBanlist();
        bot->channel().HasOps = true;
        bot->settings().Clientban = bot->settings().SC = true;
        bot->settings().BotBan = true;
    }
    TestBot bot;
    QList<QByteArray> messages = joinMessages();
};

Flood& flood() {
    static Flood instance;
    return instance;
}

double g_baselinePerSecond = 0;

// `spread` joins arrive one a second (every check and the full join line run); without
// it they arrive all at once and the drop protections take over after the first few.
void runJoins(benchmark::State& state, bool spread) {
    Flood& f = flood();
    Packet p;
    Bot& bot = f.bot.bot();
    std::int64_t elapsedNs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bot.channelList().Clear();
        bot.recentBans().clear();
        bot.queue().QueueClear();
        bot.chatView().clear();
        auto protections = std::make_unique<AntiFlood>(bot);
        protections->setOwnTick(false);
        const auto start = std::chrono::steady_clock::now();
        state.ResumeTiming();
        for (const QByteArray& m : f.messages) {
            const Join j = decode(p, m);
            protections->joinPreChecks(j.name, j.name);
            protections->OnUserJoin(j.name, j.name, j.flags, j.statstring, j.ping);
            if (spread) {
                // The tick alone: moving the test clock's date would cost more than a join.
                f.bot.clock().setTick(f.bot.clock().tickCount() + 1000);
                protections->ProtectionTick();
            }
        }
        state.PauseTiming();
        elapsedNs += std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::steady_clock::now() - start)
                         .count();
        protections.reset();
        state.ResumeTiming();
    }
    const double joins = double(state.iterations()) * kJoins;
    state.SetItemsProcessed(std::int64_t(joins));
    state.counters["joins/s"] = benchmark::Counter(joins, benchmark::Counter::kIsRate);
    if (elapsedNs > 0 && g_baselinePerSecond > 0)
        state.counters["vs_decode"] = joins / (double(elapsedNs) / 1e9) / g_baselinePerSecond;
}

void BM_JoinFlood_AllAtOnce(benchmark::State& state) { runJoins(state, false); }
void BM_JoinFlood_OnePerSecond(benchmark::State& state) { runJoins(state, true); }

// The baseline: decoding alone. Runs first and keeps its rate for the ratio counters.
void BM_Baseline_Rate(benchmark::State& state) {
    Flood& f = flood();
    Packet p;
    const auto start = std::chrono::steady_clock::now();
    std::int64_t decoded = 0;
    for (auto _ : state) {
        for (const QByteArray& m : f.messages) {
            Join j = decode(p, m);
            benchmark::DoNotOptimize(j);
        }
        decoded += kJoins;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    g_baselinePerSecond = seconds > 0 ? double(decoded) / seconds : 0;
    state.SetItemsProcessed(decoded);
}
BENCHMARK(BM_Baseline_Rate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoinFlood_AllAtOnce)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoinFlood_OnePerSecond)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
