#include "core/filesave.h"
#include "core/profiledialogmodel.h"
#include "support/qtprinters.h"
#include "support/testbot.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// A bot killed with SIGKILL in the middle of Save All must leave every file either as it
// was or as the save meant it to be, never a mix or a stump, and nothing that the next
// start takes for one of its files. The bot runs as a child process (tests/core/savechild)
// so that it can be killed for real.

namespace {

constexpr int kRuns = 100;
constexpr int kWaitMs = 120000; // real time; generous for a loaded machine

// What Save All rewrites whole, and what it must not touch.
const QStringList kSavedFiles = {
    QStringLiteral("settings.ini"), QStringLiteral("profiles/Main.ini"),
    QStringLiteral("users.txt"),    QStringLiteral("banlist.txt"),
    QStringLiteral("tagbans.txt"),  QStringLiteral("safelist.txt")};
const QStringList kUntouchedFiles = {QStringLiteral("Access.ini"), QStringLiteral("Shamans.txt"),
                                     QStringLiteral(".tarrow-key")};
// The day's chat log, appended to line by line (the child's clock stands on 2026-12-14).
const QString kLog = QStringLiteral("logs/12-14-26.log");

// A file's bytes; a missing file reads as nullopt.
std::optional<QByteArray> readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

// Every save encrypts the secrets with a new nonce: compare their plain values instead.
// (Latin-1 maps bytes to characters one to one, so nothing else changes.)
std::optional<QByteArray> withSecretsRevealed(const std::optional<QByteArray>& bytes,
                                              const SecretBox& secrets) {
    if (!bytes) return bytes;
    static const QRegularExpression kProtected(QStringLiteral("enc:v1:[A-Za-z0-9+/=]+"));
    QString text = QString::fromLatin1(*bytes);
    QString out;
    qsizetype from = 0;
    for (const QRegularExpressionMatch& m : kProtected.globalMatch(text)) {
        out += text.mid(from, m.capturedStart() - from);
        out += "secret(" + secrets.reveal(m.captured()).value_or(QStringLiteral("undecryptable")) +
               ')';
        from = m.capturedEnd();
    }
    out += text.mid(from);
    return out.toLatin1();
}

using Snapshot = QMap<QString, std::optional<QByteArray>>;

Snapshot snapshot(const QString& dir) {
    const SecretBox secrets(dir + "/.tarrow-key");
    Snapshot s;
    for (const QStringList& group : {kSavedFiles, kUntouchedFiles, QStringList{kLog}}) {
        for (const QString& file : group)
            s[file] = withSecretsRevealed(readFile(dir + '/' + file), secrets);
    }
    return s;
}

std::string shown(const std::optional<QByteArray>& bytes) {
    if (!bytes) return "(missing)";
    return std::to_string(bytes->size()) + " bytes beginning " +
           bytes->left(80).toPercentEncoding(" =[]\r\n").toStdString();
}

void copyTree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        if (!QFile::copy(source, target)) qFatal("cannot copy %s", qPrintable(source));
    }
}

// Files in `dir` other than the bot's own.
QStringList strayFiles(const QString& dir) {
    QStringList known = kSavedFiles + kUntouchedFiles;
    known << kLog;
    QStringList stray;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = it.next().mid(dir.size() + 1);
        if (!known.contains(relative)) stray << relative;
    }
    return stray;
}

// The child bot in `dir`: started, loaded and changed, waiting for the word to save.
class SaveChild {
public:
    explicit SaveChild(const QString& mode, const QString& dir) {
        m_process.setProgram(QStringLiteral(TARROW_SAVECHILD));
        m_process.setArguments({mode, dir});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
    }
    ~SaveChild() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kWaitMs);
        }
    }

    // The next line the child prints ("" when it ends or says nothing in time).
    QByteArray readLine() {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(kWaitMs)) return {};
        }
        return m_process.readLine().trimmed();
    }
    void go() {
        m_process.write("go\n");
        m_process.waitForBytesWritten(kWaitMs);
    }
    void kill() { m_process.kill(); }
    bool finishedCleanly() {
        return m_process.waitForFinished(kWaitMs) &&
               m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }
    void waitForEnd() { m_process.waitForFinished(kWaitMs); }

private:
    QProcess m_process;
};

TEST(CrashSafeSave, SaveAllKilledAtRandomMomentsLeavesEveryFileOldOrNew) {
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString prepared = base.filePath(QStringLiteral("prepared"));
    {
        SaveChild child(QStringLiteral("prepare"), prepared);
        ASSERT_TRUE(child.finishedCleanly());
    }

    // Saves to the end: what every file looks like before and after, and how long a save
    // takes on this machine, now (the middle of three, as the machine is shared).
    const QString calibration = base.filePath(QStringLiteral("calibration"));
    Snapshot before;
    Snapshot after;
    std::vector<std::int64_t> saveNs;
    for (int i = 0; i < 3; ++i) {
        QDir(calibration).removeRecursively();
        copyTree(prepared, calibration);
        SaveChild child(QStringLiteral("save"), calibration);
        ASSERT_EQ(child.readLine(), "ready");
        before = snapshot(calibration);
        child.go();
        const QByteArray saved = child.readLine();
        ASSERT_TRUE(saved.startsWith("saved "));
        saveNs.push_back(saved.mid(6).toLongLong());
        ASSERT_TRUE(child.finishedCleanly());
        after = snapshot(calibration);
    }
    std::sort(saveNs.begin(), saveNs.end());
    const std::int64_t windowNs = saveNs[1];
    for (const QString& file : kSavedFiles) {
        ASSERT_TRUE(after[file]) << file.toStdString();
        ASSERT_NE(after[file], before[file]) << file.toStdString() << ": the save changes nothing";
    }
    for (const QString& file : kUntouchedFiles)
        ASSERT_EQ(after[file], before[file]) << file.toStdString();
    ASSERT_TRUE(before[kLog] && after[kLog]);
    ASSERT_TRUE(after[kLog]->startsWith(*before[kLog]));
    const QByteArray appended = after[kLog]->mid(before[kLog]->size());
    ASSERT_FALSE(appended.isEmpty());

    std::uint32_t seed = std::random_device{}();
    if (const char* fixed = std::getenv("TARROW_CRASH_SEED"))
        seed = std::uint32_t(std::strtoul(fixed, nullptr, 10));
    SCOPED_TRACE("seed " + std::to_string(seed) +
                 " (run again with TARROW_CRASH_SEED=" + std::to_string(seed) + ")");
    std::mt19937 random(seed);
    // A quarter past the measured end, so that some kills come after a finished save too.
    std::uniform_int_distribution<std::int64_t> delayNs(0, windowNs + windowNs / 4);

    int allOld = 0;
    int mixed = 0;
    int allNew = 0;
    int runsWithTempFiles = 0;
    // The next child starts and loads while the current one is killed and looked at.
    const auto runDir = [&](int run) { return base.filePath("run" + QString::number(run)); };
    const auto spawn = [&](int run) {
        copyTree(prepared, runDir(run));
        return std::make_unique<SaveChild>(QStringLiteral("save"), runDir(run));
    };
    std::unique_ptr<SaveChild> next = spawn(0);
    for (int run = 0; run < kRuns; ++run) {
        const QString dir = runDir(run);
        const std::int64_t delay = delayNs(random);
        SCOPED_TRACE("run " + std::to_string(run) + ", killed " + std::to_string(delay / 1000) +
                     " us after the word to save (the save took " +
                     std::to_string(windowNs / 1000) + " us unkilled)");
        {
            const std::unique_ptr<SaveChild> child = std::move(next);
            ASSERT_EQ(child->readLine(), "ready");
            if (run + 1 < kRuns) next = spawn(run + 1);
            QElapsedTimer elapsed;
            elapsed.start();
            child->go();
            const std::int64_t left = delay - elapsed.nsecsElapsed();
            if (left > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(left));
            child->kill();
            child->waitForEnd();
        }

        const Snapshot now = snapshot(dir);
        int newFiles = 0;
        for (const QString& file : kSavedFiles) {
            const bool isOld = now[file] == before[file];
            const bool isNew = now[file] == after[file];
            EXPECT_TRUE(isOld || isNew)
                << file.toStdString()
                << " is neither the old nor the new file: " << shown(now[file]);
            newFiles += isNew ? 1 : 0;
        }
        for (const QString& file : kUntouchedFiles)
            EXPECT_EQ(now[file], before[file]) << file.toStdString();
        // The log may lose the lines not yet written, but only whole lines, and nothing
        // it held before.
        ASSERT_TRUE(now[kLog]);
        EXPECT_TRUE(now[kLog]->startsWith(*before[kLog])) << "earlier log lines were damaged";
        const QByteArray tail = now[kLog]->mid(before[kLog]->size());
        EXPECT_TRUE(appended.startsWith(tail) && (tail.isEmpty() || tail.endsWith("\r\n")))
            << "the log's new lines are cut or wrong: " << shown(tail);

        (newFiles == 0 ? allOld : newFiles == int(kSavedFiles.size()) ? allNew : mixed) += 1;
        runsWithTempFiles += strayFiles(dir).isEmpty() ? 0 : 1;

        // The next start loads whatever stands there, and the profile list shows only the
        // profile: a temporary file the kill left behind is no profile.
        TestBot next(dir);
        next->lifecycle().startUp();
        next->lifecycle().runLoadSequence();
        EXPECT_TRUE(next->profile().home == u"Op old" || next->profile().home == u"Op new")
            << next->profile().home.toStdString();
        ProfileDialogModel dialog(next.bot(), next->profiles());
        dialog.open();
        EXPECT_EQ(dialog.entries().join(", ").toStdString(), "Main.ini")
            << "files left: " << strayFiles(dir).join(", ").toStdString();
        QDir(dir).removeRecursively();
        if (::testing::Test::HasFatalFailure()) return;
    }
    std::cout << "[ crash   ] " << kRuns << " kills over " << (windowNs + windowNs / 4) / 1000
              << " us: " << allOld << " before any file was replaced, " << mixed << " part way, "
              << allNew << " after every file was replaced; " << runsWithTempFiles
              << " left a temporary file\n";
}

// A save cut short where it writes the temporary file: the process dies as it would on a
// crash, leaving the temporary file, which must not turn up in the profile list.
TEST(CrashSafeSave, AProfileSaveCutShortLeavesNoFileTheProfileListTakes) {
    TestBot t;
    const QByteArray original = "[Config]\r\nusername=tarrow\r\n";
    t.writeFile(QStringLiteral("profiles/Main.ini"), original);
    const QString target = t.path(QStringLiteral("profiles/Main.ini"));
    const QByteArray large(64 * 1024, 'x');

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Writing past the file size limit raises SIGXFSZ; dying on it is the crash.
        struct sigaction die {};
        die.sa_handler = [](int) { ::_exit(42); };
        ::sigaction(SIGXFSZ, &die, nullptr);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        saveFileAtomically(target, large);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 42) << "the save was not cut short";

    EXPECT_EQ(t.readFile(QStringLiteral("profiles/Main.ini")), original);
    EXPECT_EQ(QDir(t.path(QStringLiteral("profiles"))).entryList(QDir::Files | QDir::Hidden).size(),
              2)
        << "the cut save left its temporary file beside the profile";
    ProfileDialogModel dialog(t.bot(), t->profiles());
    dialog.open();
    EXPECT_EQ(dialog.entries().join(", ").toStdString(), "Main.ini");
}

// The logs are appended to, never rewritten: a crash may cost the line being written, and
// a cut line must not swallow the first line of the next run.
TEST(CrashSafeSave, TheFirstLogLineAfterACutOneStartsOnALineOfItsOwn) {
    const auto logged = [](const QByteArray& before) {
        TestBot t;
        t->settings().Logging = true;
        if (!before.isNull()) t.writeFile(QStringLiteral("logs/12-14-26.log"), before);
        t->AddChat(QStringLiteral("back again"), Color::White);
        return t.readFile(QStringLiteral("logs/12-14-26.log"));
    };
    const QByteArray fresh = logged(QByteArray());
    ASSERT_TRUE(fresh.endsWith("back again\r\n"));
    EXPECT_EQ(logged("[10:29:59] a whole line\r\n").toStdString(),
              ("[10:29:59] a whole line\r\n" + fresh).toStdString());
    EXPECT_EQ(logged("[10:29:59] a whole line\r\n[10:30:00] cut sh").toStdString(),
              ("[10:29:59] a whole line\r\n[10:30:00] cut sh\r\n" + fresh).toStdString());
}

} // namespace
