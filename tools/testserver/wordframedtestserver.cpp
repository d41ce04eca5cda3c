#include "testserver/wordframedtestserver.h"

#include <QTimer>

namespace testserver {

namespace {
constexpr int kHeaderSize = 3;
}

WordFramedTestServer::WordFramedTestServer(bool protocolByteFirst, QObject* parent)
    : QObject(parent), m_protocolByteFirst(protocolByteFirst) {
    connect(&m_server, &QTcpServer::newConnection, this, &WordFramedTestServer::onNewConnection);
}

WordFramedTestServer::~WordFramedTestServer() {
    if (m_client) m_client->abort();
}

bool WordFramedTestServer::listen(quint16 port, const QHostAddress& address) {
    return m_server.listen(address, port);
}

QByteArray WordFramedTestServer::message(std::uint8_t id, const QByteArray& body) {
    const auto length = std::uint16_t(body.size() + kHeaderSize);
    QByteArray bytes;
    bytes.append(char(length & 0xFF));
    bytes.append(char(length >> 8));
    bytes.append(char(id));
    bytes.append(body);
    return bytes;
}

bool WordFramedTestServer::hasClient() const {
    return m_client && m_client->state() == QAbstractSocket::ConnectedState;
}

void WordFramedTestServer::send(const QByteArray& bytes) {
    if (!hasClient()) return;
    m_client->write(bytes);
    m_client->flush();
}

void WordFramedTestServer::sendPieces(const QList<QByteArray>& pieces, int gapMs) {
    for (int i = 0; i < pieces.size(); ++i)
        QTimer::singleShot(gapMs * i, this, [this, piece = pieces[i]] { send(piece); });
}

void WordFramedTestServer::closeClient() {
    if (!m_client) return;
    m_client->flush();
    m_client->disconnectFromHost();
}

void WordFramedTestServer::onNewConnection() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        if (m_client) {
            m_client->abort();
            m_client->deleteLater();
        }
        m_client = socket;
        socket->setParent(this);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_awaitingProtocolByte = m_protocolByteFirst;
        m_buffer.clear();
        ++m_clientsAccepted;
        connect(socket, &QTcpSocket::readyRead, this, &WordFramedTestServer::onReadyRead);
    }
}

void WordFramedTestServer::onReadyRead() {
    auto* socket = qobject_cast<QTcpSocket*>(sender());
    if (!socket || socket != m_client) return;
    m_buffer.append(socket->readAll());
    if (m_awaitingProtocolByte && !m_buffer.isEmpty()) {
        m_protocolBytes.append(m_buffer.at(0));
        m_buffer.remove(0, 1);
        m_awaitingProtocolByte = false;
    }
    while (m_buffer.size() >= kHeaderSize) {
        const int length = int(std::uint8_t(m_buffer.at(0))) | int(std::uint8_t(m_buffer.at(1)))
                                                                   << 8;
        if (length < kHeaderSize) {
            ++m_framingErrors;
            m_buffer.clear();
            socket->abort();
            return;
        }
        if (m_buffer.size() < length) return;
        const WordMessage in{std::uint8_t(m_buffer.at(2)), m_buffer.left(length)};
        m_buffer.remove(0, length);
        m_received.append(in);
        emit messageReceived(in.id, in.bytes);
        answer(in);
        if (!m_client) return;
    }
}

} // namespace testserver
