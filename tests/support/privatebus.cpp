#include "support/privatebus.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QThread>

namespace {

// Readiness of another process, not a time limit of the behaviour under test: generous,
// so a loaded machine only makes it slower.
constexpr int kReadyMs = 20000;
int g_busCount = 0;

bool waitUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(kReadyMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

} // namespace

PrivateBus::PrivateBus() {
    m_hadAddress = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
    m_oldAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    m_daemon.setProgram(QStringLiteral("dbus-daemon"));
    m_daemon.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                           QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    m_daemon.start();
    if (!m_daemon.waitForStarted(kReadyMs)) {
        m_problem = QStringLiteral("dbus-daemon did not start (scripts/install-deps.sh installs it)");
        return;
    }
    QByteArray line;
    waitUntil([&] {
        line += m_daemon.readAllStandardOutput();
        return line.contains('\n') || m_daemon.state() == QProcess::NotRunning;
    });
    m_address = QString::fromUtf8(line.trimmed());
    if (m_address.isEmpty()) {
        m_problem = QStringLiteral("dbus-daemon printed no address");
        return;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    m_connectionName = QStringLiteral("tarrow-private-bus-%1").arg(++g_busCount);
}

PrivateBus::~PrivateBus() {
    for (auto& [name, process] : m_players) {
        process->kill();
        process->waitForFinished(kReadyMs);
    }
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.kill();
        m_daemon.waitForFinished(kReadyMs);
    }
    if (m_hadAddress)
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_oldAddress);
    else
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

QDBusConnection PrivateBus::connection() const {
    return QDBusConnection::connectToBus(m_address, m_connectionName);
}

bool PrivateBus::waitForName(const QString& service) {
    const QDBusConnection bus = connection();
    if (!bus.isConnected())
        return false;
    return waitUntil([&] { return bus.interface()->isServiceRegistered(service).value(); });
}

bool PrivateBus::startPlayer(const QString& program, const QString& name,
                             const QStringList& extra) {
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(program, QStringList{name} + extra);
    if (!process->waitForStarted(kReadyMs))
        return false;
    m_players.emplace_back(name, std::move(process));
    return waitForName("org.mpris.MediaPlayer2." + name);
}

bool PrivateBus::stopPlayer(const QString& name) {
    for (auto it = m_players.begin(); it != m_players.end(); ++it) {
        if (it->first != name)
            continue;
        it->second->kill();
        it->second->waitForFinished(kReadyMs);
        m_players.erase(it);
        const QDBusConnection bus = connection();
        return waitUntil([&] {
            return !bus.interface()->isServiceRegistered("org.mpris.MediaPlayer2." + name).value();
        });
    }
    return false;
}
