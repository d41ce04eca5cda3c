#include "app/terminalfrontend.h"

#include "support/testbot.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <pty.h>
#include <unistd.h>

namespace {

// Runs the event loop until `done` holds; the deadline only bounds a failing test.
bool processEventsUntil(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

// The front end installs process-wide signal handlers; the test program gets its own back.
class TerminalFrontEndTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
            std::signal(signal, SIG_DFL);
        for (int fd : m_fds)
            ::close(fd);
    }
    int keep(int fd) {
        m_fds.push_back(fd);
        return fd;
    }

private:
    std::vector<int> m_fds;
};

TEST_F(TerminalFrontEndTest, EndOfInputClosesOnlyATerminal) {
    struct Case {
        const char* name;
        bool terminal;
    };
    for (const Case c : {Case{"pipe", false}, Case{"terminal", true}}) {
        SCOPED_TRACE(c.name);
        TestBot t;
        int input = -1;
        int writer = -1;
        if (c.terminal) {
            ASSERT_EQ(::openpty(&writer, &input, nullptr, nullptr, nullptr), 0);
        } else {
            int ends[2];
            ASSERT_EQ(::pipe(ends), 0);
            input = ends[0];
            writer = ends[1];
        }
        keep(input);
        int output[2];
        ASSERT_EQ(::pipe2(output, O_NONBLOCK), 0);
        keep(output[0]);
        keep(output[1]);

        TerminalFrontEnd frontEnd(t.bot(), input, output[1]);
        frontEnd.start();
        if (c.terminal) {
            // Ctrl+D at the start of a line: the terminal's end of input.
            ASSERT_EQ(::write(writer, "\x04", 1), 1);
            keep(writer);
            EXPECT_TRUE(processEventsUntil([&] { return !t.endRequests().empty(); }));
            EXPECT_EQ(t.endRequests(), std::vector<int>{0});
            EXPECT_TRUE(t.chatLines().filter("Input ended").isEmpty());
        } else {
            ::close(writer);
            EXPECT_TRUE(processEventsUntil(
                [&] { return !t.chatLines().filter("Input ended").isEmpty(); }));
            EXPECT_TRUE(t.endRequests().empty());
            const QString said = QStringLiteral(
                                     "Input ended; the bot keeps running. Stop it with SIGTERM "
                                     "or SIGINT (kill %1).")
                                     .arg(::getpid());
            EXPECT_EQ(t.chatLines().filter(said).size(), 1);
            // Printed plainly: the output is not a terminal.
            char printed[4096] = {};
            ASSERT_GT(::read(output[0], printed, sizeof printed - 1), 0);
            EXPECT_NE(std::string(printed).find(said.toStdString()), std::string::npos);
            EXPECT_EQ(std::string(printed).find("\x1b["), std::string::npos);
        }
    }
}

} // namespace
