#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>

#include <memory>
#include <vector>

// A D-Bus bus of the test's own (dbus-daemon --session on a fresh socket), so that no
// test ever reaches the bus of a desktop. While it lives, DBUS_SESSION_BUS_ADDRESS names
// it, so programs the test starts find it too. The fake MPRIS player
// (tests/media/fakempris) can be started on it by name.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool ok() const { return !m_address.isEmpty(); }
    // What went wrong when it is not ok.
    const QString& problem() const { return m_problem; }
    const QString& address() const { return m_address; }
    // A connection of the test's own to the bus.
    QDBusConnection connection() const;

    // Starts `program` (the fake player) registering org.mpris.MediaPlayer2.<name>;
    // true once the name is on the bus.
    bool startPlayer(const QString& program, const QString& name, const QStringList& extra = {});
    // Waits until `service` is on the bus (a program started otherwise).
    bool waitForName(const QString& service);
    // Ends the player of that name; true once its name is gone.
    bool stopPlayer(const QString& name);

private:
    QProcess m_daemon;
    std::vector<std::pair<QString, std::unique_ptr<QProcess>>> m_players;
    QString m_address;
    QString m_problem;
    QString m_connectionName;
    QByteArray m_oldAddress;
    bool m_hadAddress = false;
};
