// 10,000 chat lines into the desktop chat view (offscreen), beside the model alone.
// The view collects changes and applies them in batches: "Batched" shows the lines as
// the window does, a batch per burst of arriving lines; "PerLine" applies every line at
// once, as an unbatched view would; "ModelOnly" is the baseline without a view.
#include "support/testbot.h"
#include "ui/chatview.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr int kLines = 10000;
const QString kLine =
    QStringLiteral("\u00C1QUser\u00C1P: a line of channel chat, as long as most are.");

void addLines(TestBot& bot, int count) {
    for (int i = 0; i < count; ++i)
        bot->AddChat(kLine, Color::White);
}

void BM_ModelOnly(benchmark::State& state) {
    for (auto _ : state) {
        TestBot bot;
        addLines(bot, kLines);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ModelOnly)->Unit(benchmark::kMillisecond);

// Lines arrive in bursts (one socket read each); the view catches up between bursts.
void BM_ViewBatched(benchmark::State& state) {
    const int burst = int(state.range(0));
    for (auto _ : state) {
        TestBot bot;
        ChatView view(bot->chatView());
        view.resize(577, 385);
        view.show();
        for (int done = 0; done < kLines; done += burst) {
            addLines(bot, burst);
            view.flush();
        }
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ViewBatched)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ViewPerLine(benchmark::State& state) {
    for (auto _ : state) {
        TestBot bot;
        ChatView view(bot->chatView());
        view.resize(577, 385);
        view.show();
        for (int done = 0; done < kLines; ++done) {
            addLines(bot, 1);
            view.flush();
        }
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ViewPerLine)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
