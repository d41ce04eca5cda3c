#include "net/connection.h"

#include "net/tcpsocketconnection.h"

std::unique_ptr<Connection> TcpConnectionFactory::createConnection(const QString& name) {
    auto connection = std::make_unique<TcpSocketConnection>();
    connection->setObjectName(name);
    return connection;
}
