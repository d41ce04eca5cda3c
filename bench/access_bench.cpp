// The join checks against large lists (100,000 safelisted and banlisted names, 1,000 tag
// patterns) and the load of 100,000 users, each beside a baseline measured in the same
// run: a plain hash-set lookup for the list checks, a plain string comparison per
// pattern for the tag bans, and reading and splitting the same file for the load.
#include "support/testbot.h"

#include "access/banenforcer.h"
#include "access/banlist.h"
#include "access/safelist.h"
#include "access/tagbans.h"
#include "access/userdatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <benchmark/benchmark.h>

namespace {

constexpr int kListSize = 100000;
constexpr int kTagPatterns = 1000;
constexpr int kProbeCount = 4096; // half of them listed

QString listedName(int i) {
    return QStringLiteral("Player%1x").arg(i);
}

// Names as joins report them: mixed case, half listed, half not.
QStringList probes() {
    QStringList names;
    for (int i = 0; i < kProbeCount; ++i)
        names << (i % 2 ? listedName((i * 7919) % kListSize) : QStringLiteral("Stranger%1").arg(i));
    return names;
}

// One bot with the big lists, built once for all list benchmarks.
struct BigLists {
    BigLists() {
        QByteArray safe;
        QByteArray ban;
        for (int i = 0; i < kListSize; ++i) {
            safe += listedName(i).toUtf8() + "\r\n";
            ban += listedName(i).toUtf8() + " spamming\r\n";
        }
        QByteArray tags;
        for (int i = 0; i < kTagPatterns; ++i) {
            switch (i % 4) {
            case 0:
                tags += "[c" + QByteArray::number(i) + "]*\r\n";
                break;
            case 1:
                tags += "*bot" + QByteArray::number(i) + "*\r\n";
                break;
            case 2:
                tags += "x?y" + QByteArray::number(i) + "\r\n";
                break;
            default:
                tags += "clan" + QByteArray::number(i) + "\r\n";
                break;
            }
        }
        bot.writeFile("safelist.txt", safe);
        bot.writeFile("banlist.txt", ban);
        bot.writeFile("tagbans.txt", tags);
        bot->safelist().LoadSafelist();
        bot->banlist().LoadBanlist(); // and the tag bans
        plainSet.reserve(kListSize);
        for (int i = 0; i < kListSize; ++i)
            plainSet.insert(listedName(i).toLower());
        for (const WildcardPattern& p : patterns())
            plainPatterns << p.pattern();
    }
    std::vector<WildcardPattern> patterns() {
        std::vector<WildcardPattern> out;
        for (int i = 0; i < bot->tagBans().slotCount(); ++i)
            if (!bot->tagBans().pattern(i).isEmpty())
                out.emplace_back(bot->tagBans().pattern(i));
        return out;
    }
    TestBot bot;
    QSet<QString> plainSet;
    QStringList plainPatterns;
    QStringList names = probes();
};

BigLists& lists() {
    static BigLists instance;
    return instance;
}

void BM_Baseline_HashSetLookup(benchmark::State& state) {
    BigLists& l = lists();
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(l.plainSet.contains(l.names[i].toLower()));
        i = (i + 1) % l.names.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Baseline_HashSetLookup);

void BM_IsSafelisted(benchmark::State& state) {
    BigLists& l = lists();
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(l.bot->safelist().IsSafelisted(l.names[i]));
        i = (i + 1) % l.names.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IsSafelisted);

void BM_CheckBanlist(benchmark::State& state) {
    // The banlist alone: the tag bans are set aside for this run.
    BigLists& l = lists();
    TestBot plain;
    QByteArray ban;
    for (int i = 0; i < kListSize; ++i)
        ban += listedName(i).toUtf8() + " spamming\r\n";
    plain.writeFile("banlist.txt", ban);
    plain->banlist().LoadBanlist();
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(plain->banEnforcer().CheckBanlist(l.names[i]));
        i = (i + 1) % l.names.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CheckBanlist);

void BM_Baseline_CompareEachPattern(benchmark::State& state) {
    BigLists& l = lists();
    qsizetype i = 0;
    for (auto _ : state) {
        const QString name = l.names[i].toLower();
        bool any = false;
        for (const QString& p : l.plainPatterns)
            any |= p == name;
        benchmark::DoNotOptimize(any);
        i = (i + 1) % l.names.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Baseline_CompareEachPattern);

void BM_CheckTagBans(benchmark::State& state) {
    BigLists& l = lists();
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(l.bot->banEnforcer().CheckTagBans(l.names[i], QString()));
        i = (i + 1) % l.names.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CheckTagBans);

// Loading ----------------------------------------------------------------------------

struct BigUsersFile {
    BigUsersFile() {
        QByteArray file;
        for (int i = 0; i < kListSize; ++i)
            file += "\"" + listedName(i).toUtf8() + "\"," + QByteArray::number(i % 200) +
                    ",\"AB\",\"Grunt\"\r\n";
        bot.writeFile("users.txt", file);
    }
    TestBot bot;
};

BigUsersFile& usersFile() {
    static BigUsersFile instance;
    return instance;
}

void BM_Baseline_ReadAndSplitUsersFile(benchmark::State& state) {
    BigUsersFile& f = usersFile();
    for (auto _ : state) {
        QFile file(f.bot.path("users.txt"));
        file.open(QIODevice::ReadOnly);
        const QList<QByteArray> lines = file.readAll().split('\n');
        benchmark::DoNotOptimize(lines.size());
    }
    state.SetItemsProcessed(state.iterations() * kListSize);
}
BENCHMARK(BM_Baseline_ReadAndSplitUsersFile)->Unit(benchmark::kMillisecond);

void BM_LoadUsers100k(benchmark::State& state) {
    BigUsersFile& f = usersFile();
    for (auto _ : state) {
        f.bot->users().LoadUsers();
        benchmark::DoNotOptimize(f.bot->users().userCount());
    }
    if (f.bot->users().userCount() != kListSize)
        state.SkipWithError("not every user loaded");
    state.SetItemsProcessed(state.iterations() * kListSize);
}
BENCHMARK(BM_LoadUsers100k)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
