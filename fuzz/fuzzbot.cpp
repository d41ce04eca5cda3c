#include "fuzzbot.h"

#include "support/absentplayer.h"

#include "access/banenforcer.h"
#include "access/banlist.h"
#include "access/lastseen.h"
#include "access/ranktable.h"
#include "access/recentbans.h"
#include "access/safelist.h"
#include "access/tagbans.h"
#include "access/timebantable.h"
#include "access/userdatabase.h"
#include "channel/antiflood.h"
#include "channel/events.h"
#include "channel/timedmoderation.h"
#include "commands/mailbox.h"
#include "core/localtimezone.h"
#include "net/bnlsclient.h"
#include "net/logon.h"
#include "net/realmlogon.h"
#include "net/tcpconnection.h"
#include "scripting/scriptinfo.h"
#include "scripting/scriptsetup.h"
#include "social/friendslist.h"
#include "social/clan.h"
#include "social/profilelookup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHashSeed>

#include <cerrno>
#include <dirent.h>
#include <unistd.h>

namespace {

// Files on a memory file system when there is one: the bot writes its logs often.
QString tempRoot() {
    const QDir shm(QStringLiteral("/dev/shm"));
    return shm.exists() ? shm.filePath(QStringLiteral("tarrow-fuzz-XXXXXX"))
                        : QDir::temp().filePath(QStringLiteral("tarrow-fuzz-XXXXXX"));
}

void ensureApplication() {
    if (QCoreApplication::instance())
        return;
    // Hash order the same in every run, so that inputs replay (the bot's random numbers
    // come from a generator of our own, seeded afresh for each input).
    QHashSeed::setDeterministicGlobalSeed();
    // As the program does. Without TZ, glibc also frees and copies its zone name again on
    // every local-time call: inputs then seem to hold memory, and libFuzzer runs a leak
    // scan after them.
    pinLocalTimeZone();
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv); // lives as long as the process
}


} // namespace

std::unique_ptr<Connection> FuzzBot::Sockets::createConnection(const QString& name) {
    auto socket = std::make_unique<NullConnection>();
    made.insert(name, socket.get());
    return socket;
}

FuzzBot::FuzzBot(SetUp setUp) : m_setUp(std::move(setUp)), m_dir(tempRoot()) {
    ensureApplication();
    // Listings are not kept: whether one is depends on the clock, and an input must take
    // the same paths in every run.
    m_bot = std::make_unique<Bot>(ProgramFolder(m_dir.path(), false),
                                  BotPorts{&m_clock, &m_timers, [this](int) { m_ended = true; },
                                           &m_sockets, &m_random});
    static AbsentPlayer noPlayer; // the targets never reach a session bus
    m_bot->setMediaPlayer(&noPlayer);
    m_timersAtStart = m_timers.snapshot();
    m_settingsAtStart = m_bot->settings();
    m_profileAtStart = m_bot->profile();
    // The first input starts as every later one does: from a reset.
    reset();
}

FuzzBot::~FuzzBot() = default;

QString FuzzBot::path(const QString& relative) const { return m_dir.filePath(relative); }

void FuzzBot::removeFiles() {
    // Read straight: most inputs leave a file or two, and this runs after every input.
    const QByteArray root = QFile::encodeName(m_dir.path());
    DIR* dir = ::opendir(root.constData());
    if (!dir)
        return;
    QStringList folders;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        if (::unlinkat(::dirfd(dir), entry->d_name, 0) != 0 && (errno == EISDIR || errno == EPERM))
            folders.append(m_dir.filePath(QFile::decodeName(name)));
    }
    ::closedir(dir);
    for (const QString& folder : std::as_const(folders))
        QDir(folder).removeRecursively();
}

void FuzzBot::reset() {
    Bot& bot = *m_bot;
    m_ended = false;
    for (NullConnection* socket : std::as_const(m_sockets.made))
        socket->reset();

    // The connection and everything above it.
    bot.connection().resetState();
    bot.logon().resetState();
    bot.bnls().resetState();
    bot.realm().resetState();
    bot.queue().resetState();
    bot.antiFlood().resetState();
    bot.events().resetState();
    bot.errors().resetState();
    bot.chat().resetState();

    // The lists, and the files they and the logs were saved to.
    bot.channelList().Clear();
    bot.channelList().ClearBanList();
    bot.users().clear();
    bot.safelist().clear();
    bot.banlist().clear();
    bot.tagBans().clear();
    bot.timebans().clear();
    bot.recentBans().clear();
    bot.banEnforcer().rememberUnbanner(QString());
    bot.ranks().clear();
    bot.lastSeen().clear();
    bot.mail().resetState();
    bot.timedModeration().resetState();
    bot.friendsList().ResetFriendArray();
    bot.friendsList().clearView();
    bot.profileLookup().clear();
    bot.clan().drop();
    ScriptSetup::scripts(bot).resetState();
    removeFiles();

    // Plain values.
    bot.channel() = ChannelState{};
    bot.settings() = m_settingsAtStart;
    bot.profile() = m_profileAtStart;
    bot.setProfileLogging(std::nullopt);
    bot.setBotName(QString());
    bot.setLogonProduct(QString());
    bot.setLastWhisperer(QString());
    bot.windowText().setTitle(WindowText::startTitle());
    bot.windowText().setCaption(WindowText::initialCaption());

    // The view and time.
    bot.chatView().clear();
    bot.chatView().setFontSize(ChatViewModel::kInitialFontSize);
    m_timers.restore(m_timersAtStart);
    m_random.seed(1);

    if (m_setUp)
        m_setUp(*this);
}
