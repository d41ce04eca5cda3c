#include "access/banlist.h"
#include "access/recentbans.h"
#include "access/safelist.h"
#include "access/tagbans.h"
#include "access/timebantable.h"
#include "access/userdatabase.h"
#include "channel/channellist.h"
#include "channel/channellistmodel.h"
#include "channel/protectionport.h"
#include "channel/sendqueue.h"
#include "net/nettesthelpers.h"
#include "net/tcpconnection.h"
#include "support/testbot.h"
#include "testserver/chatprotocol.h"
#include "testserver/chatworld.h"
#include "testserver/logonplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHashSeed>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>

// A day in the life of the bot, on virtual time: regulars and guests come and go and
// talk, operators type commands in the channel and whisper them, the owner types lines,
// floods of bots arrive, the server drops the bot and restarts, Save All runs, and the
// date changes under the chat log. The whole bot runs in process against the chat
// server's world, joined in memory, so the day passes in seconds. Every simulated hour
// the test measures what the bot keeps in memory and on disk, and asserts that it stays
// within what the live channel needs.

namespace {

using testserver::AccountBook;
using testserver::ChatMember;
using testserver::ChatProtocol;
using testserver::ChatWorld;

constexpr std::uint32_t kDefaultSeed = 20261214;
constexpr std::int64_t kSecond = 1000;
constexpr std::int64_t kMinute = 60 * kSecond;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;
// The tick count wraps a little over two hours in, as a platform's tick does after 49.7
// days of uptime.
constexpr std::uint32_t kStartTick = 0xFFFFFFFFu - std::uint32_t(2 * kHour + 17 * kMinute);
const QByteArray kBotName = "tarrow";

// The bot's Battle.net socket joined in memory to the chat server's protocol. What the bot
// writes reaches the server, and what the server writes reaches the bot, when the test
// pumps: after each of its own actions and after every timer of the bot, so both sides
// see each other's lines at the virtual moment they were sent, and never from inside a
// handler of the other (as a socket delivers them).
class MemoryChatLink {
public:
    MemoryChatLink(TestBot& bot, ChatWorld& world) : m_bot(bot), m_world(world) {}

    void pump() {
        MemoryConnection& socket = m_bot.socket(QStringLiteral("sckBnet"));
        for (;;) {
            bool moved = false;
            // The bot closed the connection, or opened a new one: the old session is over.
            if (m_session &&
                (socket.closeCount() != m_closes || socket.connectCount() != m_connects)) {
                endSession();
                moved = true;
            }
            m_closes = socket.closeCount();
            m_connects = socket.connectCount();
            if (socket.state() == Connection::State::Connecting) {
                m_session = std::make_unique<ChatProtocol>(
                    m_world, m_accounts,
                    ChatProtocol::Carrier{[this](const QByteArray& bytes) { m_toBot += bytes; },
                                          [this] { m_closeAsked = true; },
                                          {}});
                ++m_sessions;
                socket.accept();
                moved = true;
            }
            const QByteArray fromBot = socket.takeWritten();
            if (!fromBot.isEmpty() && m_session) {
                m_bytesFromBot += fromBot.size();
                m_session->receive(fromBot);
                moved = true;
            }
            if (!m_toBot.isEmpty()) {
                const QByteArray bytes = std::exchange(m_toBot, {});
                m_bytesToBot += bytes.size();
                socket.deliver(bytes);
                moved = true;
            }
            if (m_closeAsked) {
                m_closeAsked = false;
                endSession();
                socket.closeFromPeer();
                moved = true;
            }
            if (!moved) return;
        }
    }

    // The server ends the connection (a restart, a network fault on its side).
    void closeFromServer() {
        pump();
        endSession();
        m_bot.socket(QStringLiteral("sckBnet")).closeFromPeer();
        pump();
    }
    // The connection fails with a socket error.
    void fail(int number, const QString& description) {
        pump();
        endSession();
        m_bot.socket(QStringLiteral("sckBnet")).fail(number, description);
        pump();
    }

    ChatMember* botMember() const { return m_session ? m_session->member() : nullptr; }
    int sessions() const { return m_sessions; }
    std::int64_t bytesFromBot() const { return m_bytesFromBot; }
    std::int64_t bytesToBot() const { return m_bytesToBot; }

private:
    void endSession() {
        if (!m_session) return;
        m_session->disconnected();
        m_session.reset();
        m_toBot.clear();
    }

    TestBot& m_bot;
    ChatWorld& m_world;
    AccountBook m_accounts;
    std::unique_ptr<ChatProtocol> m_session;
    QByteArray m_toBot;
    bool m_closeAsked = false;
    int m_closes = 0;
    int m_connects = 0;
    int m_sessions = 0;
    std::int64_t m_bytesFromBot = 0;
    std::int64_t m_bytesToBot = 0;
};

// What the bot keeps in memory and on disk, and the live channel beside it.
struct Sizes {
    int members = 0;     // the channel list
    int modelRows = 0;   // the channel list's view model
    int liveMembers = 0; // the server's channel, for comparison
    int bannedList = 0;  // the channel's banned list as the bot keeps it
    int liveBanned = 0;  // the server's ban list of the channel
    int recentBanSlots = 0;
    int timebans = 0;
    int queue = 0;
    int userSlots = 0;
    int safelist = 0;
    int banlist = 0;
    int tagSlots = 0;
    qsizetype chatChars = 0;
    qsizetype chatRuns = 0;
    int timers = 0;
    qint64 logBytes = 0;   // all daily logs together
    qint64 listBytes = 0;  // users, safelist, banlist, tag bans
    qint64 otherBytes = 0; // every other file the bot wrote (command log, settings, ...)
};

class SoakTest : public ::testing::Test {
protected:
    struct SimUser {
        QByteArray name;
        ChatMember* member = nullptr;
        bool regular = false;
        int access = 0;
    };

    SoakTest() {
        // Hash order is the same in every process, so a seed replays the same day.
        QHashSeed::setDeterministicGlobalSeed();
        if (const char* fixed = std::getenv("TARROW_SOAK_SEED"))
            m_seed = std::uint32_t(std::strtoul(fixed, nullptr, 10));
        m_random.seed(m_seed);
        world.setClock([this] { return bot.timers().elapsed(); });
        world.setFloodRule(testserver::FloodRuleKind::Own);
        bot.timers().setAfterEachTimer([this] { link.pump(); });
    }
    ~SoakTest() override { bot.timers().setAfterEachTimer({}); }

    // Randomness ---------------------------------------------------------------------

    double uniform() { return (double(m_random()) + 0.5) / 4294967296.0; }
    int pick(int n) { return int(m_random() % std::uint32_t(n)); }
    bool chance(double p) { return uniform() < p; }
    // A waiting time with the given mean, as between independent arrivals.
    std::int64_t wait(std::int64_t mean) {
        return 1 + std::int64_t(-double(mean) * std::log(uniform()));
    }

    // Time --------------------------------------------------------------------------

    void at(std::int64_t when, std::function<void()> action) {
        m_agenda.emplace(when, Action{std::move(action), true});
    }
    // The test's own look at the bot, not an event of the channel.
    void lookAt(std::int64_t when, std::function<void()> action) {
        m_agenda.emplace(when, Action{std::move(action), false});
    }
    void after(std::int64_t delay, std::function<void()> action) {
        at(m_now + delay, std::move(action));
    }
    void advanceTo(std::int64_t when) {
        if (when > m_now) {
            bot.timers().advance(when - m_now);
            m_now = when;
        }
        link.pump();
    }
    void runUntil(std::int64_t end) {
        while (!m_agenda.empty() && m_agenda.begin()->first <= end) {
            const auto next = m_agenda.begin();
            const std::int64_t when = next->first;
            Action action = std::move(next->second);
            m_agenda.erase(next);
            advanceTo(when);
            action.run();
            m_events += action.counts ? 1 : 0;
            link.pump();
            if (HasFatalFailure()) return;
        }
        advanceTo(end);
    }

    // The simulated users -------------------------------------------------------------

    void addUser(const QByteArray& name, bool regular, int access, const QByteArray& product) {
        SimUser u;
        u.name = name;
        u.regular = regular;
        u.access = access;
        u.member = world.enter(
            name, product, [](const QByteArray&) {}, {}, true);
        m_users.push_back(u);
    }
    bool present(const SimUser& u) const { return u.member->channel == kHome.toLower(); }
    void join(SimUser& u) {
        if (!present(u)) world.join(u.member, kHome);
    }
    void leave(SimUser& u) {
        if (u.member->channel.isEmpty()) return;
        world.leaveChannel(u.member);
    }
    void say(SimUser& u, const QByteArray& text) {
        if (present(u)) world.chatLine(u.member, text);
    }
    SimUser* presentUser(bool regular, int minAccess = 0) {
        std::vector<SimUser*> candidates;
        for (SimUser& u : m_users)
            if (u.regular == regular && u.access >= minAccess && present(u))
                candidates.push_back(&u);
        return candidates.empty() ? nullptr : candidates[size_t(pick(int(candidates.size())))];
    }
    SimUser* anyGuest() {
        std::vector<SimUser*> guests;
        for (SimUser& u : m_users)
            if (!u.regular) guests.push_back(&u);
        return guests[size_t(pick(int(guests.size())))];
    }

    // How a user comes and goes: mean times present, away, and between two lines.
    struct Habits {
        std::int64_t stay;
        std::int64_t away;
        std::int64_t talk;
    };
    // One visit: present for a while, talking now and then, then away for a while.
    void visit(SimUser* u, Habits habits) {
        join(*u);
        talkUntil(u, habits, m_now + wait(habits.stay));
    }
    void talkUntil(SimUser* u, Habits habits, std::int64_t leaveAt) {
        after(wait(habits.talk), [=, this] {
            if (m_now >= leaveAt) {
                leave(*u);
                after(wait(habits.away), [=, this] { visit(u, habits); });
                return;
            }
            // Kicked or banned users try to come back now and then.
            if (!present(*u) && chance(0.2)) join(*u);
            say(*u, chatter(*u));
            talkUntil(u, habits, leaveAt);
        });
    }
    QByteArray chatter(const SimUser& u) {
        static const char* const kLines[] = {
            "anyone up for a game?",
            "lol",
            "brb",
            "gg",
            "who is hosting tonight",
            "that map is broken",
            "haha nice one",
            "did you see the patch notes",
            "i need a partner for 2v2",
            "back",
            "what's up everyone",
            "night all",
        };
        // Numbered, so that nobody is taken for repeating himself.
        return QByteArray(kLines[pick(int(std::size(kLines)))]) + " #" +
               QByteArray::number(++m_lineNumber) + (u.regular ? "" : " :)");
    }

    // The events of the day -------------------------------------------------------------

    // An operator types a command in the channel, or whispers it to the bot.
    void operatorCommand(bool whispered) {
        SimUser* op = presentUser(true, 70);
        if (!op) return;
        static const char* const kCommands[] = {
            ".ver",        ".kick %1 calm down", ".ban %1 enough", ".tb %1 10 cool off",
            ".unban %1",   ".safeadd %1",        ".safedel %1",    ".shitadd %1 rude",
            ".shitdel %1", ".timebans",          ".bancount",
        };
        const QByteArray target = anyGuest()->name;
        const QByteArray command =
            QByteArray(kCommands[pick(int(std::size(kCommands)))]).replace("%1", target);
        if (command.startsWith(".tb ")) m_timebanned.insert(target.toLower());
        if (command.startsWith(".safeadd ") || command.startsWith(".shitadd "))
            m_added.insert(target.toLower());
        if (whispered) {
            world.chatLine(op->member, "/w " + kBotName + ' ' + command);
            ++m_whispered;
        } else {
            say(*op, command);
            ++m_typedInChannel;
        }
    }

    // The owner types a line into the bot.
    void ownerLine() {
        const QString guest = QString::fromLatin1(anyGuest()->name);
        static const char* const kLines[] = {"hello everyone", "/unban %1", "/ban %1 owner says no",
                                             "/timebans",      "/kick %1",  "/bancount"};
        QString line = QLatin1String(kLines[pick(int(std::size(kLines)))]);
        if (line.contains(QLatin1String("%1"))) line = line.arg(guest);
        bot->submitTypedLine(line);
        ++m_ownerLines;
    }

    // Thirty to fifty bots join within two seconds, each with the same advertisement, and
    // the ones still there keep at it for half a minute.
    void flood() {
        const int wave = ++m_floods;
        const int size = 30 + pick(21);
        for (int i = 0; i < size; ++i) {
            const QByteArray name = "fl" + QByteArray::number(wave) + 'x' + QByteArray::number(i);
            ChatMember* member = world.enter(
                name, "RATS", [](const QByteArray&) {}, {}, true);
            m_floodBots.push_back(member);
            at(m_now + i * 2 * kSecond / size, [this, member] {
                world.join(member, kHome);
                if (member->channel == kHome.toLower())
                    world.chatLine(member, "BUY GOLD AT FLOODGOLD DOT COM");
            });
            for (std::int64_t t = 3 * kSecond; t < 30 * kSecond; t += 500 + pick(1000))
                at(m_now + t, [this, member] {
                    if (member->channel == kHome.toLower())
                        world.chatLine(member, "BUY GOLD AT FLOODGOLD DOT COM");
                });
            at(m_now + 35 * kSecond, [this, member] { world.leaveChannel(member); });
        }
        m_floodJoins += size;
    }

    // The owner lifts the bans of guests now and then, so the channel keeps its guests.
    void unbanGuests() {
        for (const SimUser& u : m_users) {
            if (!u.regular && world.isBanned(kHome, u.name))
                bot->submitTypedLine("/unban " + QString::fromLatin1(u.name));
        }
    }

    // The server restarts: everybody is out; the bot comes back by itself, the users a
    // little later.
    void serverRestart() {
        for (SimUser& u : m_users)
            leave(u);
        link.closeFromServer();
        ++m_drops;
        expectBackOnline(3 * kMinute);
        for (SimUser& u : m_users)
            if (u.regular) after(kMinute + wait(5 * kMinute), [this, user = &u] { join(*user); });
    }
    void expectBackOnline(std::int64_t within) {
        const std::int64_t droppedAt = m_now;
        after(within, [this, droppedAt] {
            EXPECT_TRUE(bot->connection().online() && link.botMember() &&
                        link.botMember()->channel == kHome.toLower())
                << "the bot did not come back within " << (m_now - droppedAt) / kSecond
                << " s of being dropped at " << shownTime(droppedAt);
        });
    }

    // Measuring ---------------------------------------------------------------------------

    static qint64 filesBytes(const QString& dir, const QStringList& names) {
        qint64 total = 0;
        for (const QString& name : names)
            total += QFileInfo(dir + '/' + name).size();
        return total;
    }
    Sizes measure() {
        Sizes s;
        s.members = bot->channelList().Count();
        s.modelRows = bot->channelList().model().rowCount();
        s.liveMembers = int(world.members(kHome).size());
        s.bannedList = bot->channelList().GetBanCount();
        for (const SimUser& u : m_users)
            s.liveBanned += world.isBanned(kHome, u.name) ? 1 : 0;
        for (const ChatMember* m : m_floodBots)
            s.liveBanned += world.isBanned(kHome, m->name) ? 1 : 0;
        s.recentBanSlots = bot->recentBans().slotCount();
        s.timebans = int(bot->timebans().entries().size());
        s.queue = bot->queue().QueueCount();
        s.userSlots = bot->users().slotCount();
        s.safelist = int(bot->safelist().names().size());
        s.banlist = int(bot->banlist().entries().size());
        s.tagSlots = bot->tagBans().slotCount();
        s.chatChars = bot->chatView().length();
        s.chatRuns = qsizetype(bot->chatView().runs().size());
        s.timers = bot.timers().timerCount();
        const QDir logs(bot.path(QStringLiteral("logs")));
        for (const QFileInfo& f : logs.entryInfoList(QDir::Files))
            s.logBytes += f.size();
        const QStringList lists = {QStringLiteral("users.txt"), QStringLiteral("safelist.txt"),
                                   QStringLiteral("banlist.txt"), QStringLiteral("tagbans.txt")};
        s.listBytes = filesBytes(bot.dir(), lists);
        for (const QFileInfo& f : QDir(bot.dir()).entryInfoList(QDir::Files | QDir::Hidden))
            if (!lists.contains(f.fileName())) s.otherBytes += f.size();
        return s;
    }
    std::string shownTime(std::int64_t t) {
        return bot.clock()
            .now()
            .addMSecs(t - m_now)
            .toString(QStringLiteral("dd HH:mm:ss"))
            .toStdString();
    }

    std::uint32_t m_seed = kDefaultSeed;
    std::mt19937 m_random;
    std::int64_t m_now = 0;
    struct Action {
        std::function<void()> run;
        bool counts; // an event of the channel's life
    };
    std::multimap<std::int64_t, Action> m_agenda;

    // The autosave writes a list file every minute, each flushed to the disk; in a folder
    // in memory that costs the test nothing.
    static QString folderTemplate() {
        const QString shm = QStringLiteral("/dev/shm");
        const QFileInfo info(shm);
        return (info.isDir() && info.isWritable() ? shm : QDir::tempPath()) + "/tarrow-soak-XXXXXX";
    }
    QTemporaryDir m_folder{folderTemplate()};
    ChatWorld world;
    TestBot bot{m_folder.path()};
    MemoryChatLink link{bot, world};
    std::deque<SimUser> m_users; // never moved: the agenda holds pointers to them
    std::vector<ChatMember*> m_floodBots;

    std::set<QByteArray> m_timebanned; // lower-cased
    std::set<QByteArray> m_added;      // names added to the safelist or banlist
    int m_lineNumber = 0;
    int m_events = 0;
    int m_floods = 0;
    int m_floodJoins = 0;
    int m_drops = 0;
    int m_whispered = 0;
    int m_typedInChannel = 0;
    int m_ownerLines = 0;
};

TEST_F(SoakTest, ADayOfChannelLifeKeepsMemoryAndFilesBounded) {
    SCOPED_TRACE("seed " + std::to_string(m_seed) +
                 " (run again with TARROW_SOAK_SEED=" + std::to_string(m_seed) + ")");
    QElapsedTimer realTime;
    realTime.start();

    // The owner's set-up: a profile that connects at start, greetings, logs, a command
    // log, six regulars with access (safelisted), forty guests without.
    bot.clock().setTick(kStartTick);
    bot->lifecycle().startUp();
    BotSettings& s = bot->settings();
    s.Logging = true;
    s.LogCommands = true;
    s.GreetMsg = QStringLiteral("Welcome, ^U!");
    setUpLocalHashingProfile(bot);
    ConnectionProfile& p = bot->profile();
    p.home = QString::fromLatin1(kHome);
    p.autoconnect = true;
    p.logging = true;
    QDir().mkpath(bot.path(QStringLiteral("profiles")));
    bot->profiles().SaveProfile(bot->profiles().fieldsFromProfile(), QStringLiteral("Main.ini"));
    s.Profile = QStringLiteral("Main.ini");
    bot->WriteIni(QStringLiteral("Options"), QStringLiteral("Profile"), s.Profile,
                  QStringLiteral("settings.ini"));
    const struct {
        const char* name;
        int access;
        const char* product;
    } kRegulars[] = {{"Alice", 100, "RATS"}, {"Bob", 80, "PXES"},  {"Carol", 70, "PX3W"},
                     {"Dave", 40, "RATS"},   {"Erin", 30, "3RAW"}, {"Frank", 20, "NB2W"}};
    for (const auto& r : kRegulars) {
        bot->users().SetUser(QLatin1String(r.name), r.access, {}, {});
        bot->safelist().AddToSafelist(QLatin1String(r.name));
    }
    bot.writeFile(QStringLiteral("CommandLog.txt"), {}); // the command log is kept once it exists
    bot->banlist().AddToBanlist(QStringLiteral("oldtroll"), QStringLiteral("known troll"));
    bot->tagBans().AddTagBan(QStringLiteral("[evil]*"));
    bot->lifecycle().SaveAll();
    const int initialUsers = bot->users().userCount();
    const int initialSafe = int(bot->safelist().names().size());
    const int initialBanned = int(bot->banlist().entries().size());
    bot->lifecycle().runLoadSequence(); // the profile connects
    link.pump();
    ASSERT_TRUE(bot->connection().online());
    ASSERT_TRUE(bot->channel().HasOps);

    for (const auto& r : kRegulars)
        addUser(r.name, true, r.access, r.product);
    for (int i = 0; i < 40; ++i)
        addUser("guest" + QByteArray::number(i + 1), false, 0, i % 3 ? "RATS" : "PX3W");
    for (SimUser& u : m_users) {
        const Habits habits = u.regular ? Habits{3 * kHour, 30 * kMinute, 3 * kMinute}
                                        : Habits{20 * kMinute, 90 * kMinute, 2 * kMinute};
        at(wait(u.regular ? 2 * kMinute : 20 * kMinute),
           [=, this, user = &u] { visit(user, habits); });
    }
    // Recurring events, each on its own random clock.
    std::function<void()> channelCommands = [&] {
        operatorCommand(false);
        after(wait(4 * kMinute), channelCommands);
    };
    std::function<void()> whisperedCommands = [&] {
        operatorCommand(true);
        after(wait(6 * kMinute), whisperedCommands);
    };
    std::function<void()> owner = [&] {
        ownerLine();
        after(wait(20 * kMinute), owner);
    };
    std::function<void()> floods = [&] {
        flood();
        after(wait(2 * kHour), floods);
    };
    at(wait(4 * kMinute), channelCommands);
    at(wait(6 * kMinute), whisperedCommands);
    at(wait(20 * kMinute), owner);
    at(30 * kMinute + wait(kHour), floods);
    for (std::int64_t t = 2 * kHour; t < kDay; t += 2 * kHour)
        at(t + 7 * kMinute, [this] { unbanGuests(); });
    for (std::int64_t t = 4 * kHour; t < kDay; t += 4 * kHour)
        at(t + 13 * kMinute, [this] { bot->lifecycle().SaveAll(); });
    // The connection: dropped by the server, broken by a socket error, and the server
    // restarting with everybody.
    at(3 * kHour + 11 * kMinute, [this] {
        link.closeFromServer();
        ++m_drops;
        expectBackOnline(2 * kMinute);
    });
    at(7 * kHour + 42 * kMinute, [this] { serverRestart(); });
    at(11 * kHour + 5 * kMinute, [this] {
        link.fail(10054, QStringLiteral("The remote host closed the connection."));
        ++m_drops;
        expectBackOnline(2 * kMinute);
    });
    at(15 * kHour + 30 * kMinute, [this] { serverRestart(); });
    at(19 * kHour + 48 * kMinute, [this] {
        link.closeFromServer();
        ++m_drops;
        expectBackOnline(2 * kMinute);
    });
    at(21 * kHour + 20 * kMinute, [this] { serverRestart(); });

    // Every simulated minute, what the bot holds in memory: its picture of the channel is
    // the channel, and everything else is held to what the channel needs or to a fixed
    // size. Sampling stops at the first miss, so that one fault reads as one message.
    Sizes peak;
    const int timersAtStart = bot.timers().timerCount();
    std::function<void()> sample = [&] {
        const Sizes now = measure();
        const int failuresBefore =
            ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        SCOPED_TRACE("at " + shownTime(m_now));
        if (bot->connection().online() && link.botMember() &&
            link.botMember()->channel == kHome.toLower()) {
            EXPECT_EQ(now.members, now.liveMembers);
        }
        // While the drop protection holds, leaves wait for one redraw at its end.
        if (!bot->protections().MassLoadDrop()) {
            EXPECT_EQ(now.modelRows, now.members);
        }
        EXPECT_LE(now.bannedList, now.liveBanned);
        EXPECT_LE(now.recentBanSlots, RecentBans::kMaxSlots);
        EXPECT_LE(now.timebans, int(m_timebanned.size()));
        EXPECT_LE(now.queue, SendQueue::kSlots);
        EXPECT_LE(bot->users().userCount(), initialUsers);
        EXPECT_LE(now.safelist, initialSafe + int(m_added.size()));
        EXPECT_LE(now.banlist, initialBanned + int(m_added.size()));
        EXPECT_LE(now.tagSlots, 2);
        EXPECT_LE(now.chatChars, 15000 + 1000);
        EXPECT_LE(now.chatRuns, now.chatChars);
        EXPECT_EQ(now.timers, timersAtStart);
        peak.members = std::max(peak.members, now.members);
        peak.liveMembers = std::max(peak.liveMembers, now.liveMembers);
        peak.bannedList = std::max(peak.bannedList, now.bannedList);
        peak.liveBanned = std::max(peak.liveBanned, now.liveBanned);
        peak.recentBanSlots = std::max(peak.recentBanSlots, now.recentBanSlots);
        peak.timebans = std::max(peak.timebans, now.timebans);
        peak.queue = std::max(peak.queue, now.queue);
        peak.userSlots = std::max(peak.userSlots, now.userSlots);
        peak.safelist = std::max(peak.safelist, now.safelist);
        peak.banlist = std::max(peak.banlist, now.banlist);
        peak.chatChars = std::max(peak.chatChars, now.chatChars);
        peak.chatRuns = std::max(peak.chatRuns, now.chatRuns);
        if (::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() ==
            failuresBefore)
            lookAt(m_now + kMinute, sample);
    };
    lookAt(kMinute, sample);

    // Every simulated hour, the files: the logs grow with what happens and no faster, the
    // lists with what was added to them, and the rest hardly at all.
    const QDate firstDay = bot.clock().now().date();
    const QString firstLog =
        bot.path("logs/" + firstDay.toString(QStringLiteral("MM-dd-yy")) + ".log");
    std::vector<Sizes> hours{measure()};
    std::vector<int> eventsBy{0};
    qint64 firstLogAtMidnight = -1;
    for (int hour = 1; hour <= 24; ++hour) {
        runUntil(hour * kHour);
        if (HasFatalFailure()) return;
        const Sizes now = measure();
        SCOPED_TRACE("after hour " + std::to_string(hour) + " (" + shownTime(m_now) + ")");
        const qint64 logGrowth = now.logBytes - hours.back().logBytes;
        const int events = m_events - eventsBy.back();
        EXPECT_LE(logGrowth, qint64(events + 60) * 400)
            << "the chat log grew by " << logGrowth << " bytes for " << events << " events";
        if (hour > 3) {
            EXPECT_LE(now.listBytes, hours[3].listBytes + qint64(m_added.size()) * 64);
            EXPECT_LE(now.otherBytes, hours[3].otherBytes + 256 * 1024);
        }
        if (bot.clock().now().date() != firstDay && firstLogAtMidnight < 0)
            firstLogAtMidnight = QFileInfo(firstLog).size();
        peak.logBytes = std::max(peak.logBytes, logGrowth);
        hours.push_back(now);
        eventsBy.push_back(m_events);
    }

    // The chat log went to a new file at midnight, and the old one was left alone.
    const QStringList logs = QDir(bot.path(QStringLiteral("logs"))).entryList(QDir::Files);
    EXPECT_EQ(logs,
              (QStringList{firstDay.toString(QStringLiteral("MM-dd-yy")) + ".log",
                           firstDay.addDays(1).toString(QStringLiteral("MM-dd-yy")) + ".log"}));
    EXPECT_GT(firstLogAtMidnight, 0);
    EXPECT_EQ(QFileInfo(firstLog).size(), firstLogAtMidnight);
    // Every line said in the channel was handled once at most: no handler runs twice,
    // however often the bot reconnected.
    std::map<int, int> timesLogged;
    static const QRegularExpression kNumbered(QStringLiteral("<[^>]+>[^\\r\\n]* #([0-9]+)"));
    for (const QString& log : QDir(bot.path(QStringLiteral("logs"))).entryList(QDir::Files)) {
        const QString text = QString::fromUtf8(bot.readFile("logs/" + log));
        for (const QRegularExpressionMatch& m : kNumbered.globalMatch(text))
            ++timesLogged[m.captured(1).toInt()];
    }
    EXPECT_GT(timesLogged.size(), size_t(m_lineNumber / 2));
    for (const auto& [number, times] : timesLogged)
        EXPECT_EQ(times, 1) << "line #" << number;
    // Nothing went wrong on the way, and nothing was left behind.
    EXPECT_EQ(bot->errors().errorCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(bot.path(QStringLiteral("errors.txt"))));
    const QStringList files = QDir(bot.dir()).entryList(QDir::Files | QDir::Hidden);
    for (const QString& file : files)
        EXPECT_TRUE(!file.endsWith(QLatin1String(".rejected")) &&
                    !file.startsWith(QLatin1String(".tarrow-save-")))
            << file.toStdString();
    // The server never had to hold the bot back.
    const ChatWorld::LineCounts lines = world.lineCounts(kBotName);
    EXPECT_EQ(lines.dropped, 0);
    EXPECT_EQ(lines.unseen, 0);
    EXPECT_TRUE(bot->connection().online());

    const Sizes& last = hours.back();
    std::cout << "[ soak    ] seed " << m_seed << ": 24 h simulated in " << realTime.elapsed()
              << " ms real: " << m_events << " events (" << m_lineNumber << " chat lines, "
              << m_typedInChannel << " commands in the channel, " << m_whispered << " whispered, "
              << m_ownerLines << " owner lines, " << m_floods << " floods of " << m_floodJoins
              << " bots, " << m_drops << " drops, " << link.sessions() << " logons); bot sent "
              << lines.lines << " lines (" << link.bytesFromBot() << " bytes), received "
              << link.bytesToBot() << " bytes\n"
              << "[ soak    ] peaks: members " << peak.members << " (channel " << peak.liveMembers
              << "), banned list " << peak.bannedList << " (channel " << peak.liveBanned
              << "), recent-ban slots " << peak.recentBanSlots << ", timebans " << peak.timebans
              << ", queue " << peak.queue << ", user slots " << peak.userSlots << ", safelist "
              << peak.safelist << ", banlist " << peak.banlist << ", chat view " << peak.chatChars
              << " chars in " << peak.chatRuns << " runs, timers " << last.timers << "\n"
              << "[ soak    ] files: logs " << last.logBytes << " bytes (first day "
              << firstLogAtMidnight << ", at most " << peak.logBytes << " in an hour), lists "
              << last.listBytes << " bytes, other " << last.otherBytes << " bytes\n";
}

} // namespace
