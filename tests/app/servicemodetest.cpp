// Starts the real program the way a service manager does (input at /dev/null, output a
// pipe) and stops it with signals.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kBoundMs = 30000; // only bounds a failing test

// The program, started with its input at /dev/null and its output and errors in one pipe.
class BotProcess {
public:
    explicit BotProcess(const std::vector<std::string>& arguments, bool hangUpIgnored = false) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return;
        m_output = ends[0];
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&files, ends[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&files, ends[1], STDERR_FILENO);

        // The child starts with default signal handling, except that SIGHUP may be ignored
        // as nohup leaves it (an ignored signal stays ignored across exec).
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigfillset(&defaults);
        if (hangUpIgnored)
            sigdelset(&defaults, SIGHUP);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        struct sigaction previous {};
        if (hangUpIgnored) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigaction(SIGHUP, &ignore, &previous);
        }

        std::vector<std::string> args{TARROW_EXECUTABLE};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // No display (the window is never chosen) and no folder from the environment.
        std::vector<char*> envp;
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            if (entry.starts_with("DISPLAY=") || entry.starts_with("WAYLAND_DISPLAY=") ||
                entry.starts_with("TARROW_HOME="))
                continue;
            envp.push_back(*e);
        }
        envp.push_back(nullptr);
        if (posix_spawn(&m_pid, TARROW_EXECUTABLE, &files, &attributes, argv.data(),
                        envp.data()) != 0)
            m_pid = -1;
        if (hangUpIgnored)
            sigaction(SIGHUP, &previous, nullptr);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&files);
        ::close(ends[1]);
    }

    ~BotProcess() {
        if (m_pid > 0 && !m_status) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        closeOutput();
    }

    bool started() const { return m_pid > 0; }
    const std::string& output() const { return m_text; }

    // Reads the output until it holds `text`; false when it ends first.
    bool waitForOutput(const std::string& text) {
        for (int waited = 0; m_text.find(text) == std::string::npos; waited += 50) {
            if (waited > kBoundMs || readSome(50) == Read::Ended)
                return m_text.find(text) != std::string::npos;
        }
        return true;
    }

    // No one reads the output any more (a log reader that went away).
    void closeOutput() {
        if (m_output >= 0)
            ::close(m_output);
        m_output = -1;
    }

    void signal(int signal) const {
        if (m_pid > 0)
            ::kill(m_pid, signal);
    }

    // The wait status once the process has ended within `ms`.
    std::optional<int> waitForExit(int ms) {
        for (int waited = 0; m_pid > 0 && !m_status && waited <= ms; waited += 20) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
                m_status = status;
            else if (readSome(20) == Read::Ended)
                ::usleep(20 * 1000);
        }
        while (m_status && readSome(0) == Read::Data) {
        }
        return m_status;
    }

private:
    enum class Read { Data, Nothing, Ended };
    // One read of the output, waiting up to `timeoutMs` for it.
    Read readSome(int timeoutMs) {
        if (m_output < 0)
            return Read::Ended;
        pollfd p{m_output, POLLIN, 0};
        const int ready = ::poll(&p, 1, timeoutMs);
        if (ready <= 0)
            return ready == 0 || errno == EINTR ? Read::Nothing : Read::Ended;
        char buffer[4096];
        const ssize_t n = ::read(m_output, buffer, sizeof buffer);
        if (n <= 0)
            return Read::Ended;
        m_text.append(buffer, size_t(n));
        return Read::Data;
    }

    pid_t m_pid = -1;
    int m_output = -1;
    std::string m_text;
    std::optional<int> m_status;
};

// A fresh program folder whose settings keep the bot off the network and log the chat.
class ProgramDir {
public:
    ProgramDir() {
        QFile settings(path("settings.ini"));
        if (!settings.open(QIODevice::WriteOnly))
            ADD_FAILURE() << "cannot write " << settings.fileName().toStdString();
        settings.write("[Options]\r\nGetNews=False\r\nLogging=True\r\n");
    }
    QString path(const QString& relative) const { return m_dir.filePath(relative); }
    std::string dir() const { return m_dir.path().toStdString(); }

    // What the close sequence leaves behind: the exit line in the day's log, and the
    // files of Save All (the safelist is written only by a save, never at start).
    void expectClosedCleanly(const std::optional<int>& status) const {
        ASSERT_TRUE(status.has_value()) << "still running";
        ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
        EXPECT_EQ(WEXITSTATUS(*status), 0);
        EXPECT_TRUE(logs().contains("] Tarrow exiting..."));
        EXPECT_TRUE(read("settings.ini").contains("FontSize="));
        EXPECT_TRUE(QFile::exists(path("safelist.txt")));
    }

private:
    QByteArray read(const QString& relative) const {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QByteArray logs() const {
        QByteArray all;
        for (const QString& name : QDir(path("logs")).entryList({"*.log"}, QDir::Files))
            all += read("logs/" + name);
        return all;
    }

    QTemporaryDir m_dir;
};

constexpr const char* kSettingsLoaded = "Bot settings loaded!";
constexpr const char* kInputEnded = "Input ended; the bot keeps running.";

TEST(ServiceMode, RunsWithoutInputUntilASignalThenClosesCleanly) {
    struct Case {
        const char* mode;
        int signal;
    };
    const Case cases[] = {
        {"--service", SIGTERM},
        {"--service", SIGINT},
        {"--console", SIGTERM},
        {"--console", SIGINT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + strsignal(c.signal));
        const ProgramDir folder;
        BotProcess bot({c.mode, "--dir", folder.dir()});
        ASSERT_TRUE(bot.started());
        if (std::string(c.mode) == "--console") {
            // The end of /dev/null is read at once; the bot says so and stays.
            ASSERT_TRUE(bot.waitForOutput(kInputEnded)) << bot.output();
            EXPECT_FALSE(bot.waitForExit(0)) << bot.output();
        } else {
            ASSERT_TRUE(bot.waitForOutput(kSettingsLoaded)) << bot.output();
            // Reading input would have ended it by now; a busy machine can only hide that.
            EXPECT_FALSE(bot.waitForExit(1000)) << bot.output();
        }
        bot.signal(c.signal);
        folder.expectClosedCleanly(bot.waitForExit(kBoundMs));
        EXPECT_NE(bot.output().find("Bot settings saved!"), std::string::npos) << bot.output();
        // Not a terminal: no colour escapes.
        EXPECT_EQ(bot.output().find("\x1b["), std::string::npos);
        if (std::string(c.mode) == "--service") {
            EXPECT_EQ(bot.output().find(kInputEnded), std::string::npos) << bot.output();
        }
    }
}

TEST(ServiceMode, OutputThatGoesAwayDoesNotEndItBeforeItSaves) {
    const ProgramDir folder;
    BotProcess bot({"--service", "--dir", folder.dir()});
    ASSERT_TRUE(bot.waitForOutput(kSettingsLoaded)) << bot.output();
    bot.closeOutput();
    bot.signal(SIGTERM);
    folder.expectClosedCleanly(bot.waitForExit(kBoundMs));
}

TEST(ServiceMode, HangUpIgnoredByNohupStaysIgnored) {
    const ProgramDir folder;
    BotProcess bot({"--service", "--dir", folder.dir()}, /*hangUpIgnored=*/true);
    ASSERT_TRUE(bot.waitForOutput(kSettingsLoaded)) << bot.output();
    bot.signal(SIGHUP);
    EXPECT_FALSE(bot.waitForExit(1000)) << bot.output();
    bot.signal(SIGTERM);
    folder.expectClosedCleanly(bot.waitForExit(kBoundMs));
}

TEST(ServiceMode, RefusesConsoleAndServiceTogether) {
    const ProgramDir folder;
    BotProcess bot({"--console", "--service", "--dir", folder.dir()});
    const std::optional<int> status = bot.waitForExit(kBoundMs);
    ASSERT_TRUE(status && WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    EXPECT_NE(bot.output().find("--console and --service cannot be used together"),
              std::string::npos)
        << bot.output();
    EXPECT_FALSE(QFile::exists(folder.path("safelist.txt")));
}

} // namespace
