/*
 * Runs the practice server from the command line, alone or together with the bot. main() chooses
 * the mode by the first argument. Both modes build a ChatWorld, put a ChatServer on it, start
 * listening, and call populate(), whose simulated users wait for a real client to join their
 * channel; the Qt event loop does the rest. The demo mode also writes a profile with the address
 * it got and runs the bot as a child whose end is its own end. When no demo is wanted, it becomes
 * the bot instead.
 */
#include "testserver/chatserver.h"
#include "testserver/chatworld.h"
#include "testserver/demosetup.h"
#include "testserver/simulatedusers.h"
#include "testserver/bnlstestserver.h"
#include "testserver/socks4testproxy.h"

#include "core/localtimezone.h"
#include "core/programfolder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

#include <sys/prctl.h>
#include <unistd.h>

// The practice server: a Battle.net chat server on loopback with simulated users, for
// trying the bot by hand. With --demo it also runs the bot with a demo profile.
namespace {

using testserver::ChatServer;
using testserver::ChatWorld;
using testserver::PracticeClan;
using testserver::FloodRuleKind;
using testserver::SimulatedUsers;

constexpr quint16 kBnetPort = 6112;
constexpr int kDemoUsers = 6;
// How many of the simulated users are on every account's friends list.
constexpr int kFriends = 3;
constexpr int kLivelyGapMs = 4000;
// How often the demo's regular says a command.
constexpr int kRegularGapMs = 15000;

// The text is passed as an argument and not as the format, so a percent sign in a chat line prints
// as it is. The flush makes each line appear at once even when the output is a pipe or a file.
void printLine(std::FILE* out, const QString& line) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("[HH:mm:ss] "));
    std::fprintf(out, "%s\n", qPrintable(stamp + line));
    std::fflush(out);
}

// The program folder the bot will use with these arguments, found as the bot finds it.
QString botFolder(const QStringList& botArgs, const QString& botDir) {
    QString dir;
    // A later folder argument overrides an earlier one, and a "--dir" with nothing after it is
    // ignored. Without any, `dir` stays null and the choice is left to resolve().
    for (qsizetype i = 0; i < botArgs.size(); ++i) {
        const QString& a = botArgs[i];
        if ((a == u"--dir" || a == u"-dir") && i + 1 < botArgs.size())
            dir = botArgs[i + 1];
        else if (a.startsWith(u"--dir="))
            dir = a.mid(6);
    }
    return ProgramFolder::resolve(dir, qEnvironmentVariable("TARROW_HOME"), botDir,
                                  qEnvironmentVariable("XDG_DATA_HOME"), QDir::homePath());
}

// With one of these options the demo is skipped: runDemo() hands over to the bot directly and
// --wants-demo exits with 1.
bool asksForInformation(const QStringList& botArgs) {
    for (const QString& a : botArgs) {
        if (a == u"--help" || a == u"-h" || a == u"--help-all" || a == u"--version" || a == u"-v")
            return true;
    }
    return false;
}

// The lively channel: once the first client has joined it (and so holds its operator
// status), half the simulated users come in at once and then everyone comes and goes.
std::unique_ptr<SimulatedUsers> populate(ChatWorld& world, const QByteArray& channel, int users,
                                         std::uint32_t seed) {
    // The caller owns the result and must keep it while the world runs: the connection and the
    // timer below are bound to it and end with it.
    auto simulated = std::make_unique<SimulatedUsers>(world, channel, users, seed);
    SimulatedUsers* sim = simulated.get();
    // Every account's friends: the first simulated users, who come and go, and one
    // account that is never online.
    QList<QByteArray> friends;
    // With fewer users than kFriends the list is just shorter; with none it holds only Farwalker.
    for (int i = 0; i < std::min(sim->count(), kFriends); ++i)
        friends.append(sim->name(i));
    friends.append(QByteArrayLiteral("Farwalker"));
    world.setFriends(friends);
    // A Warcraft III clan for bots that log on as Warcraft III: a shaman, grunts and a
    // peon among the simulated users, and Farwalker, who is never online.
    QList<PracticeClan::Member> clan;
    // Six users give the ranks 3, 2, 2, 1 for the first four, with 3 the shaman, 2 a grunt and 1
    // the peon. The other two stay outside the clan.
    for (int i = 0; i < std::min(sim->count(), 4); ++i)
        clan.append({sim->name(i), std::uint8_t(i == 0 ? 3 : i == 3 ? 1 : 2)});
    clan.append({QByteArrayLiteral("Farwalker"), 2});
    world.setClan(std::make_unique<PracticeClan>("Prac", clan, "Welcome to the practice clan."));
    // Shared, because the slot must remember between calls that it has already fired: later joins
    // must not bring the users in again.
    auto started = std::make_shared<bool>(false);
    QObject::connect(
        &world, &ChatWorld::joined, sim,
        [sim, channel, started](const testserver::ChatMember& m, const QByteArray& where) {
            // Joins of simulated users do not count, so they cannot set off the start themselves.
            // Channel names are compared without regard to case.
            if (*started || m.simulated || where.compare(channel, Qt::CaseInsensitive) != 0) return;
            *started = true;
            // Not from inside the join that is still being handled.
            QTimer::singleShot(500, sim, [sim] {
                // Rounds up, so a single user comes in too: 6 give 3, 5 give 3, 1 gives 1.
                for (int i = 0; i < (sim->count() + 1) / 2; ++i)
                    sim->join(i);
                sim->start(kLivelyGapMs);
            });
        });
    return simulated;
}

// The demo's regular: once the bot is in the channel, DemoRegular comes in and says one
// of the commands it has access to every so often, asking after the simulated users.
void startRegular(ChatWorld& world, SimulatedUsers& regular, const SimulatedUsers& others,
                  QTimer& timer) {
    // The position in the regular's lines, shared so that it lasts from one timeout to the next.
    auto next = std::make_shared<int>(0);
    timer.setInterval(kRegularGapMs);
    // Both user sets are held by reference and must outlive the connection. It is bound to
    // `regular`, so in runDemo() `others` has to be declared before it.
    QObject::connect(&timer, &QTimer::timeout, &regular, [&regular, &others, next] {
        // An absent regular spends this timeout on joining. With the timer started at 0 s he comes
        // in at 15 s and says his first command at 30 s.
        if (!regular.isPresent(0)) {
            regular.join(0);
            return;
        }
        // The demo's own account is the fallback when no simulated user is in the channel at that
        // moment.
        QByteArray other = DemoSetup::kAccount;
        for (int i = 0; i < others.count(); ++i)
            if (others.isPresent(i)) {
                other = others.name(i);
                break;
            }
        // Built anew each time, because the user they name may have left since the last line.
        const QList<QByteArray> lines = DemoSetup::regularLines(other);
        regular.say(0, lines[*next % lines.size()]);
        ++*next;
    });
    QObject::connect(&world, &ChatWorld::joined, &timer,
                     [&timer](const testserver::ChatMember& m, const QByteArray& where) {
                         // The check for a running timer matters when the bot rejoins: starting it
                         // again would reset the interval and put off the next command.
                         if (m.simulated || timer.isActive() ||
                             where.compare(DemoSetup::kHomeChannel, Qt::CaseInsensitive) != 0)
                             return;
                         timer.start();
                     });
}

// Replaces this process with the bot.
int execBot(const QString& bot, const QStringList& botArgs) {
    // Owns the bytes that argv points into, so it is filled completely before the first pointer is
    // taken and stays alive up to the exec.
    std::vector<QByteArray> storage{QFile::encodeName(bot)};
    for (const QString& a : botArgs)
        storage.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& s : storage)
        argv.push_back(s.data());
    // execv() finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    // A successful exec discards whatever is still in the stdio buffers, so they are written out
    // first.
    std::fflush(nullptr);
    ::execv(argv[0], argv.data());
    // Reached only when execv() failed, as it does not return on success.
    std::fprintf(stderr, "tarrow-testserver: cannot start %s\n", argv[0]);
    return 1;
}

// The order of steps matters: the server must hold its port before the profile is written, because
// the profile names its address, and both must be done before the bot starts and reads them.
int runDemo(QCoreApplication& app, const QStringList& botArgs) {
    const QString bot = QCoreApplication::applicationDirPath() + QStringLiteral("/tarrow");
    const QString folder = botFolder(botArgs, QCoreApplication::applicationDirPath());
    const DemoSetup demo(folder);
    // Here this process becomes the bot, with the same arguments, and no server is started.
    if (asksForInformation(botArgs) || !demo.wanted()) return execBot(bot, botArgs);

    // The bot dials port 6112, so the server takes that port on the first loopback
    // address where it is free.
    ChatWorld world;
    world.setFloodRule(FloodRuleKind::Own);
    world.setWelcome(DemoSetup::welcomeLines(folder));
    ChatServer server(world);
    QString address;
    for (int last = 1; last < 255 && address.isEmpty(); ++last) {
        const QHostAddress candidate(QStringLiteral("127.0.0.%1").arg(last));
        if (server.listen(kBnetPort, candidate)) address = candidate.toString();
    }
    if (address.isEmpty()) {
        std::fprintf(stderr, "tarrow-testserver: no loopback address has port %u free\n",
                     kBnetPort);
        return 1;
    }
    QString error;
    if (!demo.write(address, &error)) {
        std::fprintf(stderr, "tarrow-testserver: cannot write the demo profile: %s\n",
                     qPrintable(error));
        return 1;
    }
    QFile log(QDir(folder).filePath(QStringLiteral("practice-server.log")));
    // The log is optional: if it cannot be opened, the demo runs without one. It goes to a file
    // because the terminal is handed to the bot below.
    if (log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        const auto toLog = [&log](const QString& line) {
            log.write(
                (QDateTime::currentDateTime().toString(QStringLiteral("[HH:mm:ss] ")) + line + '\n')
                    .toUtf8());
            log.flush();
        };
        QObject::connect(&world, &ChatWorld::logLine, &app, toLog);
        QObject::connect(&server, &ChatServer::logLine, &app, toLog);
        toLog(QStringLiteral("practice server on %1:%2").arg(address).arg(kBnetPort));
    }
    const auto simulated = populate(world, DemoSetup::kHomeChannel, kDemoUsers,
                                    QRandomGenerator::global()->generate());
    // A set of its own for the one regular. start() is not called on it here, so it is the timer
    // that brings him in and makes him speak.
    SimulatedUsers regular(world, DemoSetup::kHomeChannel, {DemoSetup::kRegular},
                           QByteArrayLiteral("RATS"));
    QTimer regularTimer;
    startRegular(world, regular, *simulated, regularTimer);

    // Ctrl+C reaches the bot too, which closes cleanly; the server ends when the bot does.
    std::signal(SIGINT, SIG_IGN);
    QProcess process;
    // The bot shares this terminal for output and input, as if it had been started directly.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    // Runs in the child between fork and exec. The death signal makes the kernel send SIGTERM to
    // the bot if this process dies, so the bot is not left running without its server.
    process.setChildProcessModifier([] {
        // An ignored signal stays ignored across exec: the bot gets Ctrl+C back.
        std::signal(SIGINT, SIG_DFL);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
    // The bot's exit code becomes the exit code of this process.
    QObject::connect(&process, &QProcess::finished, &app,
                     [&app](int code, QProcess::ExitStatus) { app.exit(code); });
    QObject::connect(&process, &QProcess::errorOccurred, &app, [&](QProcess::ProcessError e) {
        // After a failed start finished() does not come, so the event loop has to be ended here. A
        // crash does bring finished() and needs nothing more.
        if (e != QProcess::FailedToStart) return;
        std::fprintf(stderr, "tarrow-testserver: cannot start %s\n", qPrintable(bot));
        app.exit(1);
    });
    process.start(bot, botArgs);
    return app.exec();
}

} // namespace

// Exit codes of the server mode: 2 for an argument that is refused, 1 when a port cannot be
// opened, otherwise what the event loop returns.
int main(int argc, char** argv) {
    pinLocalTimeZone();
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // These two are recognised only as the first argument and are handled before the parser
    // exists. Everything after them belongs to the bot, and the parser would stop at options it
    // does not know.
    if (args.size() >= 2 && (args[1] == u"--wants-demo" || args[1] == u"--demo")) {
        const QStringList botArgs = args.mid(2);
        if (args[1] == u"--demo") return runDemo(app, botArgs);
        const QString folder = botFolder(botArgs, QCoreApplication::applicationDirPath());
        // Follows the shell's convention, so a script can test it directly: 0 means that a demo is
        // wanted.
        return !asksForInformation(botArgs) && DemoSetup(folder).wanted() ? 0 : 1;
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Tarrow's practice server: Battle.net chat on loopback with simulated users.\n"
        "Any version and CD-key are accepted; accounts are made on their first logon.\n"
        "  --demo [bot options]        run it with the bot and a demo profile\n"
        "  --wants-demo [bot options]  exit 0 when the bot's folder has no profile yet"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Battle.net port (default 6112)."),
                                        QStringLiteral("port"), QStringLiteral("6112"));
    const QCommandLineOption listenOption(QStringLiteral("listen"),
                                          QStringLiteral("Loopback address (default 127.0.0.1)."),
                                          QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption usersOption(QStringLiteral("users"),
                                         QStringLiteral("Simulated users (default 6)."),
                                         QStringLiteral("count"), QStringLiteral("6"));
    const QCommandLineOption floodOption(QStringLiteral("flood-rule"),
                                         QStringLiteral("own, quota or off (default own)."),
                                         QStringLiteral("rule"), QStringLiteral("own"));
    const QCommandLineOption channelOption(
        QStringLiteral("channel"), QStringLiteral("Channel of the simulated users."),
        QStringLiteral("name"), QString::fromLatin1(DemoSetup::kHomeChannel));
    const QCommandLineOption seedOption(QStringLiteral("seed"),
                                        QStringLiteral("Seed of the simulated users' course."),
                                        QStringLiteral("number"));
    const QCommandLineOption socksOption(QStringLiteral("socks-port"),
                                         QStringLiteral("Also run a SOCKS 4 proxy on <port>."),
                                         QStringLiteral("port"));
    const QCommandLineOption bnlsOption(QStringLiteral("bnls-port"),
                                        QStringLiteral("Also run a BNLS server on <port>."),
                                        QStringLiteral("port"));
    parser.addOptions({portOption, listenOption, usersOption, floodOption, channelOption,
                       seedOption, socksOption, bnlsOption});
    // Ends the process by itself on --help and on an unknown option.
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    // The upper limit makes the narrowing to quint16 at listen() lossless. Negative numbers and
    // text already fail in toUInt().
    if (!ok || port > 0xFFFF) {
        std::fprintf(stderr, "tarrow-testserver: the port must be a number up to 65535\n");
        return 2;
    }
    const QHostAddress address(parser.value(listenOption));
    if (address.isNull() || !address.isLoopback()) {
        std::fprintf(stderr, "tarrow-testserver: the server listens on loopback addresses only\n");
        return 2;
    }
    const int users = parser.value(usersOption).toInt(&ok);
    // Zero is allowed and gives a server without simulated users.
    if (!ok || users < 0 || users > 500) {
        std::fprintf(stderr, "tarrow-testserver: --users takes a number from 0 to 500\n");
        return 2;
    }
    const auto rule = testserver::floodRuleFromName(parser.value(floodOption));
    if (!rule) {
        std::fprintf(stderr, "tarrow-testserver: --flood-rule is own, quota or off\n");
        return 2;
    }
    // Without --seed each run draws a new random seed.
    const std::uint32_t seed = parser.isSet(seedOption) ? parser.value(seedOption).toUInt()
                                                        : QRandomGenerator::global()->generate();

    ChatWorld world;
    world.setFloodRule(*rule);
    world.setWelcome({"Welcome to Tarrow's practice server."});
    ChatServer server(world);
    const auto print = [](const QString& line) { printLine(stdout, line); };
    // Connected before listen(), so that lines logged from then on are printed.
    QObject::connect(&world, &ChatWorld::logLine, &app, print);
    QObject::connect(&server, &ChatServer::logLine, &app, print);
    if (!server.listen(quint16(port), address)) {
        std::fprintf(stderr, "tarrow-testserver: cannot listen on %s:%u: %s\n",
                     qPrintable(address.toString()), port, qPrintable(server.errorString()));
        return 1;
    }
    // The channel name is inserted last on purpose of order: each arg() also replaces markers in
    // text inserted before it, so a "%1" in the name would be changed by a later one.
    print(QStringLiteral("Battle.net practice server on %1:%2, flood rule %3; %4 simulated users "
                         "gather in \"%5\" once a client has joined it")
              .arg(address.toString())
              .arg(server.port())
              .arg(testserver::floodRuleName(*rule))
              .arg(users)
              .arg(parser.value(channelOption)));

    // Declared outside the condition, so that a running proxy lives until the event loop has
    // ended.
    testserver::Socks4TestProxy proxy;
    if (parser.isSet(socksOption)) {
        // The target is set before listening, so it is known by the time a client connects. It
        // takes the port from the server, not from the option.
        proxy.setTarget(address, server.port());
        if (!proxy.listen(quint16(parser.value(socksOption).toUInt()))) {
            std::fprintf(stderr, "tarrow-testserver: cannot listen on the SOCKS port\n");
            return 1;
        }
        print(QStringLiteral("SOCKS 4 proxy on 127.0.0.1:%1").arg(proxy.port()));
    }
    testserver::BnlsTestServer bnls;
    if (parser.isSet(bnlsOption)) {
        if (!bnls.listen(quint16(parser.value(bnlsOption).toUInt()))) {
            std::fprintf(stderr, "tarrow-testserver: cannot listen on the BNLS port\n");
            return 1;
        }
        print(QStringLiteral("BNLS server on 127.0.0.1:%1").arg(bnls.port()));
    }
    // Held in a variable until the event loop returns, since the simulated users are destroyed
    // with this pointer.
    const auto simulated = populate(world, parser.value(channelOption).toUtf8(), users, seed);
    return app.exec();
}
