#pragma once

#include "core/bot.h"
#include "support/manualclock.h"
#include "support/memoryconnection.h"
#include "support/virtualtimers.h"

#include <QTemporaryDir>

#include <memory>

// A fresh bot in a temporary program folder, on virtual time, whose "end the process"
// is recorded instead of done. Its sockets are in-memory unless the test passes others
// (real ones, to talk to the test server on loopback).
class TestBot {
public:
    explicit TestBot(ConnectionFactory* connections = nullptr);
    // A bot whose program folder is `root` instead of a fresh temporary folder.
    explicit TestBot(const QString& root, ConnectionFactory* connections = nullptr);

    Bot& bot() { return *m_bot; }
    Bot* operator->() { return m_bot.get(); }
    ManualClock& clock() { return m_clock; }
    VirtualTimerFactory& timers() { return m_timers; }
    // The in-memory sockets (when the test passed none): "sckBnet", "sckBnls", "sckMCP".
    MemoryConnection& socket(const QString& name) const { return *m_connections.connection(name); }
    QString path(const QString& relative) const { return m_root + '/' + relative; }
    QString dir() const { return m_root; }

    // The process ends: the exit codes asked for, in order.
    const std::vector<int>& endRequests() const { return m_endRequests; }

    // The chat view's plain text, lines split at CR LF.
    QStringList chatLines() const;

    void writeFile(const QString& relative, const QByteArray& bytes) const;
    QByteArray readFile(const QString& relative) const;

private:
    QTemporaryDir m_dir;
    QString m_root;
    ManualClock m_clock;
    VirtualTimerFactory m_timers{m_clock};
    MemoryConnectionFactory m_connections;
    std::vector<int> m_endRequests;
    std::unique_ptr<Bot> m_bot;
};
