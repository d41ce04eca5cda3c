#pragma once

#include "net/connection.h"

#include <QList>
#include <QMap>

#include <memory>

// A connection with no network behind it: the test plays the peer, and reads what the
// bot wrote. Events are delivered at once, inside the call that causes them.
class MemoryConnection final : public Connection {
    Q_OBJECT
public:
    void connectToHost(const QString& host, quint16 port) override;
    void close() override;
    void write(const QByteArray& bytes) override;
    State state() const override { return m_state; }

    // The peer's side.
    void accept();                         // the connection is made
    void deliver(const QByteArray& bytes); // one arrival
    void closeFromPeer();
    void fail(int number, const QString& description);

    QString host() const { return m_host; }
    quint16 port() const { return m_port; }
    int connectCount() const { return m_connectCount; }
    int closeCount() const { return m_closeCount; }
    // Everything written since the last takeWritten(), run together.
    QByteArray written() const { return m_written; }
    QByteArray takeWritten() { return std::exchange(m_written, {}); }

private:
    State m_state = State::Closed;
    QString m_host;
    quint16 m_port = 0;
    int m_connectCount = 0;
    int m_closeCount = 0;
    QByteArray m_written;
};

class MemoryConnectionFactory final : public ConnectionFactory {
public:
    std::unique_ptr<Connection> createConnection(const QString& name) override;
    // The connection made under `name` ("sckBnet", ...); null when none was made.
    MemoryConnection* connection(const QString& name) const { return m_made.value(name); }

private:
    QMap<QString, MemoryConnection*> m_made;
};
