#include "testserver/bnettestserver.h"

#include <QTimer>

#include <sys/socket.h>

namespace testserver {

namespace {
constexpr int kHeaderSize = 4;
}

BnetTestServer::BnetTestServer(QObject* parent) : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &BnetTestServer::onNewConnection);
}

BnetTestServer::~BnetTestServer() {
    if (m_client) m_client->abort();
}

bool BnetTestServer::listen(quint16 port, const QHostAddress& address) {
    return m_server.listen(address, port);
}

QByteArray BnetTestServer::message(std::uint8_t id, const QByteArray& body) {
    const auto length = std::uint16_t(body.size() + kHeaderSize);
    QByteArray bytes;
    bytes.append(char(0xFF));
    bytes.append(char(id));
    bytes.append(char(length & 0xFF));
    bytes.append(char(length >> 8));
    bytes.append(body);
    return bytes;
}

void BnetTestServer::addReply(std::uint8_t id, const QByteArray& reply) {
    m_replies[id].append(reply);
}

bool BnetTestServer::hasClient() const {
    return m_client && m_client->state() == QAbstractSocket::ConnectedState;
}

void BnetTestServer::send(const QByteArray& bytes) {
    if (!hasClient()) return;
    m_client->write(bytes);
    m_client->flush();
}

void BnetTestServer::sendPieces(const QList<QByteArray>& pieces, int gapMs) {
    for (int i = 0; i < pieces.size(); ++i) {
        QTimer::singleShot(gapMs * i, this, [this, piece = pieces[i]] { send(piece); });
    }
}

void BnetTestServer::closeClient() {
    if (m_client) {
        m_client->flush();
        m_client->disconnectFromHost();
    }
}

void BnetTestServer::resetClient() {
    if (!m_client) return;
    // A zero linger time makes close() send RST instead of FIN.
    const struct linger hard { 1, 0 };
    ::setsockopt(int(m_client->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    m_client->abort();
}

void BnetTestServer::onNewConnection() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        if (m_client) {
            m_client->abort();
            m_client->deleteLater();
        }
        m_client = socket;
        socket->setParent(this);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_awaitingProtocolByte = true;
        m_buffer.clear();
        ++m_clientsAccepted;
        connect(socket, &QTcpSocket::readyRead, this, &BnetTestServer::onReadyRead);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (socket == m_client) emit clientDisconnected();
        });
        emit clientConnected();
    }
}

void BnetTestServer::onReadyRead() {
    auto* socket = qobject_cast<QTcpSocket*>(sender());
    if (!socket || socket != m_client) return;
    m_buffer.append(socket->readAll());
    if (m_awaitingProtocolByte && !m_buffer.isEmpty()) {
        m_protocolBytes.append(m_buffer.at(0));
        m_buffer.remove(0, 1);
        m_awaitingProtocolByte = false;
    }
    while (m_buffer.size() >= kHeaderSize) {
        const int length = int(std::uint8_t(m_buffer.at(2))) | int(std::uint8_t(m_buffer.at(3)))
                                                                   << 8;
        if (std::uint8_t(m_buffer.at(0)) != 0xFF || length < kHeaderSize) {
            ++m_framingErrors;
            m_buffer.clear();
            socket->abort();
            return;
        }
        if (m_buffer.size() < length) return;
        ReceivedMessage received{std::uint8_t(m_buffer.at(1)), m_buffer.left(length)};
        m_buffer.remove(0, length);
        m_received.append(received);
        emit messageReceived(received.id, received.bytes);
        const QList<QByteArray> replies = m_replies.value(received.id);
        if (m_replyWrites == ReplyWrites::Merged) {
            QByteArray all;
            for (const QByteArray& reply : replies)
                all.append(reply);
            if (!all.isEmpty()) send(all);
        } else {
            for (const QByteArray& reply : replies)
                send(reply);
        }
        if (!m_client) return;
    }
}

} // namespace testserver
