#include "support/loopbackconnection.h"

class LoopbackConnectionFactory::RedirectedConnection final : public Connection {
public:
    explicit RedirectedConnection(const LoopbackConnectionFactory& owner) : m_owner(owner) {
        connect(&m_socket, &Connection::connected, this, &Connection::connected);
        connect(&m_socket, &Connection::dataArrived, this, &Connection::dataArrived);
        connect(&m_socket, &Connection::closedByPeer, this, &Connection::closedByPeer);
        connect(&m_socket, &Connection::errorOccurred, this, &Connection::errorOccurred);
    }

    void connectToHost(const QString& host, quint16 port) override {
        m_socket.connectToHost(host, m_owner.m_redirects.value(port, port));
    }
    void close() override { m_socket.close(); }
    void write(const QByteArray& bytes) override { m_socket.write(bytes); }
    State state() const override { return m_socket.state(); }

private:
    const LoopbackConnectionFactory& m_owner;
    TcpSocketConnection m_socket;
};

std::unique_ptr<Connection> LoopbackConnectionFactory::createConnection(const QString& name) {
    auto connection = std::make_unique<RedirectedConnection>(*this);
    connection->setObjectName(name);
    return connection;
}
