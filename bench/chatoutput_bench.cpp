// AddChat into the chat view model with the 15000-character trimming active, beside
// the baseline of appending the same text to a plain string.
#include "core/localtimezone.h"
#include "support/testbot.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

const QString kLine = QStringLiteral("\u00C1QUser\u00C1P: a line of channel chat, as long as most are.");

void BM_AddChat(benchmark::State& state) {
    TestBot bot;
    for (int i = 0; i < 2000; ++i) // fill the view past its limit so every call trims
        bot->AddChat(kLine, Color::White);
    for (auto _ : state)
        bot->AddChat(kLine, Color::White);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddChat);

void BM_PlainStringAppend(benchmark::State& state) {
    QString text;
    for (auto _ : state) {
        text += kLine;
        text += QStringLiteral("\r\n");
        if (text.size() > 15000)
            text.remove(0, text.indexOf(QStringLiteral("\r\n")) + 2);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainStringAppend);

} // namespace

int main(int argc, char** argv) {
    pinLocalTimeZone(); // as the program does at start-up
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
