#include "core/bot.h"

#include "net/bnetdispatcher.h"
#include "net/connection.h"
#include "net/logon.h"
#include "net/statstringdescription.h"
#include "net/tcpconnection.h"
#include <QStringListModel>

Bot::Bot(const ProgramFolder& folder, BotPorts ports)
    : m_folder(folder), m_ports(std::move(ports)),
      m_secrets(m_folder.filePath(QStringLiteral(".tarrow-key"))), m_chat(*this), m_errors(*this),
      m_settingsFile(*this), m_profiles(*this), m_lifecycle(*this), m_queue(*this),
      m_channelList(*this) {
    m_lifecycle.setLoader(Lifecycle::LoadStep::Profile, [this] { m_profiles.reloadConfig(); });
    m_lifecycle.setSaver(Lifecycle::SaveStep::Profile, [this] { m_profiles.saveActive(); });
    m_channelList.setDescribe([this](const QString& statstring) {
        const StatstringDescription d = StatstringDescription::describe(statstring);
        showChatNotes(*this, d.notes);
        return StatstringInfo{d.text, d.clan, d.race, d.tier, d.icon};
    });
    if (!m_ports.connections) {
        m_ownConnections = std::make_unique<TcpConnectionFactory>();
        m_ports.connections = m_ownConnections.get();
    }
    m_connection = std::make_unique<TCPConnection>(*this, *m_ports.connections);
    m_logon = std::make_unique<Logon>(*this);
    m_dispatcher = std::make_unique<BnetDispatcher>(*this, *m_logon);
    m_connection->setMessageHandler(
        [this](const QByteArray& message, int length) { m_dispatcher->dispatch(message, length); });
    connect(m_connection.get(), &TCPConnection::disconnected, m_logon.get(),
            [this] { m_logon->releaseNlsContext(); });
    m_queue.setChatSender([this](const QByteArray& text) { m_logon->Send(text); });
    m_lifecycle.setAutoConnect([this] {
        if (m_profile.autoconnect) m_connection->Connect();
    });
    m_lifecycle.setCloseConnection([this] { m_connection->closeForQuit(); });
    m_noMembers = std::make_unique<QStringListModel>();
    m_channelMembers = &m_channelList.model();
}

void Bot::setChannelMembers(QAbstractItemModel* model) {
    m_channelMembers = model ? model : m_noMembers.get();
    emit channelMembersChanged(m_channelMembers);
}

Bot::~Bot() = default;

QString Bot::ReadIni(const QString& section, const QString& key, const QString& file) const {
    return readIni(m_folder.filePath(file), section, key);
}

bool Bot::WriteIni(const QString& section, const QString& key, const QString& value,
                   const QString& file, QString* error) {
    return writeIni(m_folder.filePath(file), section, key, value, error);
}

void Bot::submitTypedLine(const QString& line) {
    if (m_typedLineHandler) {
        m_typedLineHandler(line);
        return;
    }
    if (line.isEmpty()) return;
    // Until the command dispatcher handles "/" lines, they go to the server as typed.
    if (m_connection->online())
        m_queue.QueueAdd(line, 1);
    else
        AddChat(QStringLiteral("Not connected to Battle.net."), Color::Orange);
}
