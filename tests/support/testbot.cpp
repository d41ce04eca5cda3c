#include "support/testbot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TestBot::TestBot(ConnectionFactory* connections) : TestBot(QString(), connections) {}

TestBot::TestBot(const QString& root, ConnectionFactory* connections)
    : m_root(root.isEmpty() ? m_dir.path() : root) {
    BotPorts ports{&m_clock, &m_timers, [this](int code) { m_endRequests.push_back(code); },
                   connections ? connections : &m_connections};
    m_bot = std::make_unique<Bot>(ProgramFolder(m_root), ports);
}

QStringList TestBot::chatLines() const {
    return m_bot->chatView().plainText().split(QStringLiteral("\r\n"));
}

void TestBot::writeFile(const QString& relative, const QByteArray& bytes) const {
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write test file %s", qPrintable(full));
}

QByteArray TestBot::readFile(const QString& relative) const {
    QFile file(path(relative));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
