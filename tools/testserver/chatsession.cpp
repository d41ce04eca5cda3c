#include "testserver/chatsession.h"

#include <QTimer>

namespace testserver {

ChatSession::ChatSession(QTcpSocket* socket, ChatWorld& world, AccountBook& book, QObject* parent)
    : QObject(parent), m_socket(socket),
      m_protocol(world, book,
                 {[this](const QByteArray& bytes) {
                      if (isOpen()) m_socket->write(bytes);
                  },
                  [this] { closeSoon(); }, [this](const QString& line) { emit logLine(line); }}) {
    socket->setParent(this);
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket, &QTcpSocket::readyRead, this, [this] {
        if (m_socket) m_protocol.receive(m_socket->readAll());
    });
    connect(socket, &QTcpSocket::disconnected, this, &ChatSession::onDisconnected);
}

ChatSession::~ChatSession() {
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

bool ChatSession::isOpen() const {
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState &&
           !m_protocol.closing();
}

void ChatSession::closeSoon() {
    QTimer::singleShot(0, this, [this] {
        if (m_socket) m_socket->disconnectFromHost();
    });
}

void ChatSession::onDisconnected() {
    m_protocol.disconnected();
    emit closed(this);
}

} // namespace testserver
