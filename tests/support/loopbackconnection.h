#pragma once

#include "net/connection.h"
#include "net/tcpsocketconnection.h"

#include <QMap>

#include <memory>

// Real TCP sockets whose remote ports can be redirected: the bot always dials the
// Battle.net port 6112, and a test server listens on whatever port was free.
class LoopbackConnectionFactory final : public ConnectionFactory {
public:
    void redirect(quint16 port, quint16 to) { m_redirects.insert(port, to); }
    std::unique_ptr<Connection> createConnection(const QString& name) override;

private:
    class RedirectedConnection;
    QMap<quint16, quint16> m_redirects;
};
