#include "support/memoryconnection.h"

void MemoryConnection::connectToHost(const QString& host, quint16 port) {
    m_host = host;
    m_port = port;
    ++m_connectCount;
    m_state = State::Connecting;
}

void MemoryConnection::close() {
    if (m_state != State::Closed) ++m_closeCount;
    m_state = State::Closed;
}

void MemoryConnection::write(const QByteArray& bytes) {
    if (m_state == State::Connected) m_written.append(bytes);
}

void MemoryConnection::accept() {
    m_state = State::Connected;
    emit connected();
}

void MemoryConnection::deliver(const QByteArray& bytes) {
    if (m_state == State::Connected) emit dataArrived(bytes);
}

void MemoryConnection::closeFromPeer() {
    m_state = State::Closed;
    emit closedByPeer();
}

void MemoryConnection::fail(int number, const QString& description) {
    m_state = State::Closed;
    emit errorOccurred(number, description);
}

std::unique_ptr<Connection> MemoryConnectionFactory::createConnection(const QString& name) {
    auto connection = std::make_unique<MemoryConnection>();
    connection->setObjectName(name);
    m_made.insert(name, connection.get());
    return connection;
}
