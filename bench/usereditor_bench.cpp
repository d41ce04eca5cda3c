// The user database editor with 100,000 users, and the chat view taking a burst of
// 10,000 lines while the options dialog and the editor are open.
//
// Opening: "LoadUsers" (reading users.txt into the table) is the baseline; "ModelOpen"
// copies the table into the editor's rows; "DialogOpen" opens the whole window, the
// table view included. Saving: "SaveUsers" (writing users.txt) is the baseline;
// "ModelSave" checks the rows, rebuilds the table and writes users.txt. The goal is
// under one second each. Chat: "ChatAlone" is the view without dialogs, "ChatBesideDialogs"
// the same with both dialogs open.
#include "access/userdatabase.h"
#include "access/usereditormodel.h"
#include "support/fakeports.h"
#include "support/testbot.h"
#include "ui/chatview.h"
#include "ui/optionsdialog.h"
#include "ui/usereditor.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr int kUsers = 100000;
constexpr int kLines = 10000;
constexpr int kBurst = 100;

// A bot whose users.txt holds kUsers users, loaded.
std::unique_ptr<TestBot> botWithUsers() {
    auto bot = std::make_unique<TestBot>();
    QByteArray file;
    file.reserve(kUsers * 40);
    for (int i = 0; i < kUsers; ++i)
        file += "\"user" + QByteArray::number(i) + "\"," + QByteArray::number(i % 1000) +
                ",\"" + (i % 7 == 0 ? "D" : "") + "\",\"" + (i % 3 == 0 ? "Grunt" : "Peon") +
                "\"\r\n";
    bot->writeFile("users.txt", file);
    (*bot)->users().LoadUsers();
    return bot;
}

void BM_LoadUsers(benchmark::State& state) {
    auto bot = botWithUsers();
    for (auto _ : state)
        (*bot)->users().LoadUsers();
    state.SetItemsProcessed(state.iterations() * kUsers);
}
BENCHMARK(BM_LoadUsers)->Unit(benchmark::kMillisecond);

void BM_ModelOpen(benchmark::State& state) {
    auto bot = botWithUsers();
    UserEditorModel model(bot->bot());
    for (auto _ : state) {
        model.open();
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * kUsers);
}
BENCHMARK(BM_ModelOpen)->Unit(benchmark::kMillisecond);

void BM_DialogOpen(benchmark::State& state) {
    auto bot = botWithUsers();
    UserEditor editor(bot->bot());
    for (auto _ : state) {
        editor.open();
        QCoreApplication::processEvents(); // laid out and painted
        editor.hide();
    }
    state.SetItemsProcessed(state.iterations() * kUsers);
}
BENCHMARK(BM_DialogOpen)->Unit(benchmark::kMillisecond);

void BM_SaveUsers(benchmark::State& state) {
    auto bot = botWithUsers();
    for (auto _ : state)
        (*bot)->users().SaveUsers(true);
    state.SetItemsProcessed(state.iterations() * kUsers);
}
BENCHMARK(BM_SaveUsers)->Unit(benchmark::kMillisecond);

void BM_ModelSave(benchmark::State& state) {
    auto bot = botWithUsers();
    UserEditorModel model(bot->bot());
    model.open();
    for (auto _ : state) {
        const QString refusal = model.save();
        if (!refusal.isEmpty()) state.SkipWithError(qPrintable(refusal));
    }
    state.SetItemsProcessed(state.iterations() * kUsers);
}
BENCHMARK(BM_ModelSave)->Unit(benchmark::kMillisecond);

// Sorting the editor's rows by name (a header click).
void BM_ModelSortByName(benchmark::State& state) {
    auto bot = botWithUsers();
    UserEditorModel model(bot->bot());
    model.open();
    bool descending = false;
    for (auto _ : state) {
        model.sort(UserEditorModel::User, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        descending = !descending;
    }
    state.SetItemsProcessed(state.iterations() * kUsers);
}
BENCHMARK(BM_ModelSortByName)->Unit(benchmark::kMillisecond);

void chatBurst(benchmark::State& state, bool withDialogs) {
    auto bot = botWithUsers();
    RecordingShell shell;
    OptionsDialog options(bot->bot(), shell);
    UserEditor editor(bot->bot());
    if (withDialogs) {
        options.open();
        editor.open();
        QCoreApplication::processEvents();
    }
    const QString line =
        QStringLiteral("\u00C1QUser\u00C1P: a line of channel chat, as long as most are.");
    for (auto _ : state) {
        ChatView view((*bot)->chatView());
        view.resize(577, 385);
        view.show();
        for (int done = 0; done < kLines; done += kBurst) {
            for (int i = 0; i < kBurst; ++i)
                (*bot)->AddChat(line, Color::White);
            view.flush();
            QCoreApplication::processEvents(); // the dialogs repaint as the window's turn comes
        }
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_ChatAlone(benchmark::State& state) { chatBurst(state, false); }
BENCHMARK(BM_ChatAlone)->Unit(benchmark::kMillisecond);

void BM_ChatBesideDialogs(benchmark::State& state) { chatBurst(state, true); }
BENCHMARK(BM_ChatBesideDialogs)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
