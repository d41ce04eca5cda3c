#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

// One TCP client connection as the bot sees it: the four events of a platform socket
// (connected, data arrived, closed by the peer, error) and the three operations.
// Production runs on QTcpSocket; tests use an in-memory double or loopback.
class Connection : public QObject {
    Q_OBJECT
public:
    enum class State { Closed, Connecting, Connected };

    using QObject::QObject;

    virtual void connectToHost(const QString& host, quint16 port) = 0;
    // Drops the connection at once. No event of the dropped connection follows.
    virtual void close() = 0;
    // Writes nothing unless connected.
    virtual void write(const QByteArray& bytes) = 0;
    virtual State state() const = 0;
    bool isConnected() const { return state() == State::Connected; }

signals:
    void connected();
    void dataArrived(const QByteArray& bytes);
    void closedByPeer();
    // `number` is the Winsock number of the error, `description` the platform's text.
    void errorOccurred(int number, const QString& description);
};

class ConnectionFactory {
public:
    virtual ~ConnectionFactory() = default;
    // `name` says which of the bot's connections this is ("sckBnet", "sckBnls", "sckMCP").
    virtual std::unique_ptr<Connection> createConnection(const QString& name) = 0;
};

class TcpConnectionFactory final : public ConnectionFactory {
public:
    std::unique_ptr<Connection> createConnection(const QString& name) override;
};
