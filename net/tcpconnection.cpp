#include "net/tcpconnection.h"

#include "core/bot.h"
#include "net/cdkeyhashblock.h"
#include "net/hexdump.h"
#include "net/packet.h"
#include "net/producttable.h"
#include "core/colors.h"

#include <QDir>

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

namespace {


const QString kCaptionConnecting = QStringLiteral("Tarrow - (Connecting...)");
const QString kCaptionDisconnected = QStringLiteral("Tarrow - (Disconnected)");

constexpr std::uint8_t SID_NULL = 0x00;
constexpr std::uint8_t SID_PING = 0x25;
constexpr std::uint8_t SID_AUTH_INFO = 0x50;

constexpr char kProtocolByte = 0x01;

// SOCKS 4: the request always names the Battle.net port, high byte first.
constexpr char kSocksVersion = 0x04;
constexpr char kSocksConnect = 0x01;
constexpr int kSocksReplySize = 8;
constexpr std::uint8_t kSocksGranted = 0x5A;
constexpr std::uint8_t kSocksRejected = 0x5B;
constexpr std::uint8_t kSocksNoIdent = 0x5C;
constexpr std::uint8_t kSocksIdentMismatch = 0x5D;

// The four bytes of a dotted IPv4 address, or nothing when `server` is not one.
std::optional<QByteArray> dottedAddressBytes(const QString& server) {
    const QStringList parts = server.toLower().split(u'.');
    if (parts.size() != 4) return std::nullopt;
    QByteArray bytes;
    for (const QString& part : parts) {
        bool ok = false;
        const uint value = part.toUInt(&ok, 10);
        if (!ok || part.isEmpty() || value > 255 || part.startsWith(u'+')) return std::nullopt;
        bytes.append(char(value));
    }
    return bytes;
}

} // namespace

TCPConnection::TCPConnection(Bot& bot, ConnectionFactory& factory)
    : m_bot(bot), m_bnet(factory.createConnection(QStringLiteral("sckBnet"))),
      m_bnls(factory.createConnection(QStringLiteral("sckBnls"))),
      m_mcp(factory.createConnection(QStringLiteral("sckMCP"))),
      m_packetBuffer(*m_bnet, *m_bnls, *m_mcp), m_timReconnect(bot.timers().createTimer()),
      m_timerSIDNull(bot.timers().createTimer()), m_caption(QStringLiteral("Tarrow")) {
    connect(m_bnet.get(), &Connection::connected, this, &TCPConnection::onBnetConnected);
    connect(m_bnet.get(), &Connection::dataArrived, this, &TCPConnection::onBnetData);
    connect(m_bnet.get(), &Connection::closedByPeer, this, &TCPConnection::onBnetClosed);
    connect(m_bnet.get(), &Connection::errorOccurred, this, &TCPConnection::onBnetError);
    connect(m_bnls.get(), &Connection::connected, this, &TCPConnection::onBnlsConnected);
    connect(m_bnls.get(), &Connection::dataArrived, this, &TCPConnection::bnlsDataArrived);
    connect(m_bnls.get(), &Connection::closedByPeer, this, &TCPConnection::onBnlsClosed);
    connect(m_bnls.get(), &Connection::errorOccurred, this, &TCPConnection::onBnlsError);
    connect(m_mcp.get(), &Connection::connected, this, &TCPConnection::mcpConnected);
    connect(m_mcp.get(), &Connection::dataArrived, this, &TCPConnection::mcpDataArrived);
    connect(m_mcp.get(), &Connection::closedByPeer, this, [this] { m_mcp->close(); });
    connect(m_mcp.get(), &Connection::errorOccurred, this, &TCPConnection::onMcpError);

    m_hashFileChecker = [this](const QString& product) {
        return checkHashFiles(m_bot.folder(), product);
    };
    m_versionByte = [this](const QString& product) {
        const ProductTable::VersionByte v = ProductTable::versionByte(
            ProductCode::fromReversed(product), m_bot.profile().verbyte, m_bot.profile().usebnls,
            m_bnlsVersionByte > 0 ? std::optional<quint32>(m_bnlsVersionByte) : std::nullopt);
        showChatNotes(m_bot, v.notes);
        return std::uint32_t(v.value);
    };

    m_timReconnect->setInterval(10000);
    m_timReconnect->setCallback([this] { onReconnectTick(); });
    m_timerSIDNull->setInterval(kKeepAliveMs);
    m_timerSIDNull->setCallback([this] { onKeepAliveTick(); });
    m_timerSIDNull->start();
}

TCPConnection::~TCPConnection() {
    // The sockets go first, silently: no event may reach a half-destroyed bot.
    for (Connection* socket : {m_bnet.get(), m_bnls.get(), m_mcp.get()}) {
        socket->disconnect(this);
        socket->close();
    }
}

void TCPConnection::resetState() {
    for (Connection* socket : {m_bnet.get(), m_bnls.get(), m_mcp.get()})
        socket->close();
    m_packetBuffer.Clear();
    m_values = ConnectionValues();
    m_cutter.clear();
    m_timReconnect->stop();
    m_timReconnect->setInterval(10000);
    m_timerSIDNull->setInterval(kKeepAliveMs);
    m_timerSIDNull->start();
    m_ipBanned = false;
    m_loggedOn = false;
    m_online = false;
    m_pingSpoof = false;
    m_bnlsVersionByte = 0;
    m_viaProxy = false;
    m_awaitingSocksReply = false;
    m_socksReply.clear();
    m_socksTailToSkip = 0;
    m_connectStart = 0;
    m_reconnectCountdown = 0;
    m_keepAliveCount = 0;
    m_nullSent = false;
    m_caption = QStringLiteral("Tarrow");
}

void TCPConnection::setCaption(const QString& caption) {
    m_caption = caption;
    emit captionChanged(caption);
}

// Connect sequence ---

void TCPConnection::Connect() {
    m_timReconnect->stop();
    m_bot.AddChat(QStringLiteral("BNET: Disconnected."), Color::Orange);
    m_bot.AddChat(QStringLiteral("Attempting to connect..."), Color::Cyan);
    m_bnet->close();
    m_bnls->close();
    m_mcp->close();
    setCaption(kCaptionConnecting);

    // Whatever can be found wrong here is found before the server sees anything: a logon
    // abandoned half-way is what gets an address banned.
    const ConnectionProfile& profile = m_bot.profile();
    if (!profile.usebnls) {
        const HashFileCheck check = m_hashFileChecker(profile.product);
        if (!check.productKnown) {
            reportInvalidProduct(profile.product);
            return;
        }
        if (!check.missing.isEmpty()) {
            m_bot.AddChat(QStringLiteral("The following hash files are missing:"), Color::Orange,
                          true);
            m_bot.AddChat(check.missing.join(QString()), Color::Red, true);
            m_bot.AddChat(QStringLiteral(". Use BNLS or obtain the required files and place "
                                         "them in the correct folder."),
                          Color::Orange);
            if (!check.folder.isEmpty())
                m_bot.AddChat("[Hash] Their folder is " + QDir::toNativeSeparators(check.folder) +
                                  '.',
                              Color::Orange);
            return;
        }
    }
    if (!copyProfileValues() || !checkProductAndKeys()) return;

    if (profile.usebnls) {
        m_bot.AddChat("BNLS: Connecting (" + profile.BNLSserver + ")...", Color::Cyan);
        m_bnls->close();
        m_bnls->connectToHost(profile.BNLSserver, kBnlsPort);
    } else {
        startBNCS();
    }

    restartWatchdog();
}

bool TCPConnection::copyProfileValues() {
    const ConnectionProfile& profile = m_bot.profile();
    const auto required = [this](QString& field, const QString& value, const char* what) {
        field = value;
        if (!value.isEmpty()) return true;
        m_bot.AddChat(QStringLiteral("Please enter a %1 before connecting to prevent IPBan by "
                                     "Battle.net")
                          .arg(QLatin1String(what)),
                      Color::Orange);
        return false;
    };
    if (!required(m_values.varCDkey, profile.cdkey, "CD-key")) return false;
    m_values.varCDkey2 = profile.expkey;
    if (!required(m_values.varProduct, profile.product, "product") ||
        !required(m_values.varUser, profile.username, "username") ||
        !required(m_values.varPass, profile.password, "oassword"))
        return false;
    m_values.varServer = profile.server;
    m_values.varHome = profile.home;
    m_values.varProxy = m_bot.settings().Proxy;
    m_pingSpoof = profile.plug;
    m_connectStart = m_bot.clock().tickCount();
    m_nullSent = false;
    return true;
}

bool TCPConnection::checkProductAndKeys() {
    const ProductCode product = ProductCode::fromReversed(m_values.varProduct);
    if (!ProductTable::find(product)) {
        reportInvalidProduct(m_values.varProduct);
        return false;
    }
    for (int i = 0; i < ProductTable::cdKeyCount(product); ++i) {
        const bool expansion = i == 1;
        const QString& key = expansion ? m_values.varCDkey2 : m_values.varCDkey;
        const std::optional<ChatNote> problem = CdKeyHashBlock::keyProblem(key, expansion);
        if (!problem) continue;
        m_bot.AddChat(problem->text, problem->color);
        const QString which =
            expansion ? QStringLiteral("expansion CD-key") : QStringLiteral("CD-key");
        if (key.isEmpty())
            m_bot.AddChat("Please enter an " + which + " in " + profileShown() +
                              " before connecting to prevent IPBan by Battle.net",
                          Color::Orange);
        else
            m_bot.AddChat("Please correct the " + which + " in " + profileShown() +
                              " before connecting to prevent IPBan by Battle.net. A CD-key is 13 "
                              "digits, or 16 or 26 letters and digits, without dashes.",
                          Color::Orange);
        return false;
    }
    return true;
}

void TCPConnection::reportInvalidProduct(const QString& product) {
    m_bot.AddChat('[' + product + QStringLiteral("] Invalid product..."), Color::Red);
    m_bot.AddChat("Please choose a product in " + profileShown() +
                      " before connecting to prevent IPBan by Battle.net",
                  Color::Orange);
}

QString TCPConnection::profileShown() const {
    const QString& name = m_bot.profiles().activeName();
    if (name.isEmpty()) return QStringLiteral("the profile");
    return "the profile (" + QLatin1String(Profiles::kFolder) + '/' + name + ')';
}

void TCPConnection::endWithoutRetry(const QString& advice) {
    m_timReconnect->stop();
    Disconnect();
    m_bot.AddChat(advice, Color::Orange);
}

void TCPConnection::startBNCS() {
    m_bnet->close();
    m_cutter.clear();
    m_awaitingSocksReply = false;
    m_socksReply.clear();
    m_socksTailToSkip = 0;
    BotSettings& settings = m_bot.settings();
    m_viaProxy = settings.UseProxy;
    if (!m_viaProxy) {
        m_bot.AddChat("BNET: Connecting (" + m_values.varServer + ")...", Color::Cyan);
        m_bnet->connectToHost(m_values.varServer, kBnetPort);
        return;
    }
    // A port that does not fit a TCP port is as undefined as 0.
    if (settings.ProxyPort <= 0 || settings.ProxyPort > 0xFFFF) {
        settings.ProxyPort = kDefaultProxyPort;
        m_bot.AddChat(QStringLiteral("Proxy port invalid or undefined, defaulting to 1080."),
                      Color::White);
    }
    m_bot.AddChat("SOCK: Connecting (" + m_values.varProxy + ':' +
                      QString::number(settings.ProxyPort) + ")...",
                  Color::Cyan);
    m_bnet->connectToHost(m_values.varProxy, quint16(settings.ProxyPort));
}

void TCPConnection::SendHeader() {
    m_bnet->write(QByteArray(1, kProtocolByte));
}

void TCPConnection::Send0x50() {
    PacketBuffer& pb = m_packetBuffer;
    QByteArray product = m_values.varProduct.toLatin1().left(4);
    product.append(QByteArray(4 - product.size(), ' '));
    pb.InsertDWORD(0); // protocol id
    pb.InsertNonNTString("68XI");
    pb.InsertNonNTString(product);
    pb.InsertDWORD(m_versionByte(m_values.varProduct));
    pb.InsertDWORD(0); // product language
    pb.InsertDWORD(0); // local IP
    pb.InsertDWORD(0); // time-zone bias
    pb.InsertDWORD(0); // locale id
    pb.InsertDWORD(0); // language id
    pb.InsertNTString("USA");
    pb.InsertNTString("United States");
    pb.SendBNCSPacket(SID_AUTH_INFO);
    if (m_pingSpoof) {
        // With the server's own pings left unanswered, it records a ping of 0.
        pb.InsertDWORD(0);
        pb.SendBNCSPacket(SID_PING);
    }
}

void TCPConnection::Disconnect() {
    m_bnet->close();
    m_bnls->close();
    m_mcp->close();
    emit disconnected();
    m_loggedOn = false;
    m_online = false;
    emit friendsCleared();
    setCaption(kCaptionDisconnected);
    emit channelLabelChanged(QStringLiteral("Tarrow"));
}

void TCPConnection::disconnectCommand(const QString& text) {
    m_timReconnect->stop();
    emit aboutToDisconnectByCommand();
    m_bot.AddChat(text, Color::Orange);
    emit clanDropped();
    Disconnect();
    emit channelViewsCleared();
    emit channelListCleared();
    setCaption(kCaptionDisconnected);
}

void TCPConnection::KeyInUse() {
    m_bot.AddChat(QStringLiteral("Next attempt in 10 minutes..."), Color::Yellow);
    m_reconnectCountdown = 9;
    m_timReconnect->setInterval(kMinuteMs);
    m_timReconnect->start();
}

void TCPConnection::restartWatchdog() {
    m_timReconnect->stop();
    m_timReconnect->setInterval(kWatchdogMs);
    m_timReconnect->start();
}

void TCPConnection::closeForQuit() {
    m_timReconnect->stop();
    m_bnet->close();
    m_bnls->close();
    m_mcp->close();
}

// Battle.net socket events ---

void TCPConnection::onBnetConnected() {
    emit channelViewsCleared();
    // Whatever a dropped connection left half received belongs to no message of this one.
    m_cutter.clear();
    if (m_viaProxy) {
        sendSocksRequest();
        return;
    }
    m_bot.AddChat(QStringLiteral("BNET: Connected!"), Color::LightGreen);
    SendHeader();
    Send0x50();
    m_timReconnect->start();
}

void TCPConnection::sendSocksRequest() {
    const std::optional<QByteArray> address = dottedAddressBytes(m_values.varServer);
    if (!address) {
        // SOCKS 4 carries only an IPv4 address; a host name cannot be passed on.
        m_bot.AddChat("SOCK: The server (" + m_values.varServer +
                          ") must be an IP address such as 192.0.2.1 to connect through a "
                          "SOCKS 4 proxy.",
                      Color::Orange);
        m_bnet->close();
        m_timReconnect->stop();
        return;
    }
    QByteArray request;
    request.append(kSocksVersion);
    request.append(kSocksConnect);
    request.append(char(kBnetPort >> 8));
    request.append(char(kBnetPort & 0xFF));
    request.append(*address);
    request.append("anonymous");
    request.append('\0');
    m_awaitingSocksReply = true;
    m_socksReply.clear();
    m_bnet->write(request);
    m_bot.AddChat(QStringLiteral("SOCK: Connected!"), Color::Yellow);
}

bool TCPConnection::takeSocksReply(QByteArray& bytes) {
    if (m_socksTailToSkip > 0) {
        // The end of a granting reply that came in pieces.
        const int skipped = int(std::min<qsizetype>(m_socksTailToSkip, bytes.size()));
        bytes.remove(0, skipped);
        m_socksTailToSkip -= skipped;
        return !bytes.isEmpty();
    }
    if (!m_awaitingSocksReply) return true;
    m_socksReply.append(bytes);
    bytes.clear();
    if (m_socksReply.size() < 2) return false;
    m_awaitingSocksReply = false;
    const QByteArray reply = std::exchange(m_socksReply, {});
    if (reply.at(0) != 0) {
        bytes = reply; // not a SOCKS reply: Battle.net data as without proxy
        return true;
    }
    const QString* rejection = nullptr;
    static const QString kRejected = QStringLiteral("SOCKS request rejected or failed.");
    static const QString kNoIdent = QStringLiteral(
        "SOCKS request rejected because SOCKS server could not IDENT the client (not a "
        "public server?).");
    static const QString kIdentMismatch = QStringLiteral(
        "SOCKS request rejected Because the client program and the IDENT report different "
        "IDs (why are you running a IDENT server?).");
    switch (std::uint8_t(reply.at(1))) {
    case kSocksGranted:
        m_socksTailToSkip = int(std::max<qsizetype>(0, kSocksReplySize - reply.size()));
        m_bot.AddChat(QStringLiteral("SOCKS request granted!"), Color::Green);
        SendHeader();
        Send0x50();
        return false; // the rest of the granting arrival is the reply's own tail
    case kSocksRejected:
        rejection = &kRejected;
        break;
    case kSocksNoIdent:
        rejection = &kNoIdent;
        break;
    case kSocksIdentMismatch:
        rejection = &kIdentMismatch;
        break;
    default:
        bytes = reply;
        return true;
    }
    m_bot.AddChat(*rejection, Color::Orange);
    m_bnet->close();
    m_timReconnect->stop();
    return false;
}

void TCPConnection::onBnetData(const QByteArray& arrival) {
    m_ipBanned = false;
    QByteArray bytes = arrival;
    if (m_viaProxy && !takeSocksReply(bytes)) return;
    m_cutter.append(bytes);
    cutMessages();
}

void TCPConnection::cutMessages() {
    QByteArray message;
    // A handler may close the connection (a final logon failure): what follows it in
    // the buffer belongs to the closed session and is not handed on.
    while (m_bnet->isConnected()) {
        switch (m_cutter.next(&message)) {
        case BnetStreamCutter::Result::NeedMore:
            return;
        case BnetStreamCutter::Result::Message:
            try {
                if (m_messageHandler)
                    m_messageHandler(message, int(message.size()));
                else if (std::uint8_t(message.at(0)) != 0xFF)
                    m_bot.AddChat(
                        QStringLiteral("Error: Invalid Battle.Net packet received, ignoring..."),
                        Color::Orange);
                else
                    reportUnknownMessage(message);
            } catch (const PacketOverflowError& e) {
                reportHandlerError(e.number(), QString::fromUtf8(e.what()), message);
            } catch (const std::exception& e) {
                reportHandlerError(5, QString::fromUtf8(e.what()), message);
            }
            break;
        case BnetStreamCutter::Result::BadLength: {
            // A length below the header size cannot be stepped over: every later byte
            // would be cut at the wrong place. The stream is beyond repair; start over.
            const int length = m_cutter.declaredLength();
            m_bot.errors().DebugLog("BNET: Invalid message length " + QString::number(length) +
                                    ", receive buffer dropped:");
            m_bot.errors().DebugLog(hexDump(m_cutter.buffered().left(64)));
            m_cutter.clear();
            m_bot.AddChat("BNET: Invalid message length (" + QString::number(length) +
                              ") received; the connection is dropped.",
                          Color::Orange);
            m_bnet->close();
            connectionLost();
            return;
        }
        }
    }
}

void TCPConnection::reportHandlerError(int number, const QString& description,
                                       const QByteArray& message) {
    const QString line = "Error #" + QString::number(number) + ": " + description + "\r\n";
    m_bot.AddChat(line, Color::Orange);
    m_bot.errors().DebugLog(line);
    m_bot.errors().DebugLog(hexDump(message));
}

void TCPConnection::reportUnknownMessage(const QByteArray& message) {
    const int id = message.size() > 1 ? std::uint8_t(message.at(1)) : 0;
    const QString title = "BNET: Unknown packet ID:" + QString::number(id, 16).toUpper();
    const QString dump = hexDump(message);
    m_bot.errors().DebugLog(title);
    m_bot.errors().DebugLog(dump);
    m_bot.AddChat(title, Color::Orange);
    m_bot.AddChat(dump, Color::Yellow);
}

void TCPConnection::connectionLost() {
    setCaption(kCaptionDisconnected);
    emit clanDropped();
    Disconnect();
    emit channelViewsCleared();
    emit channelListCleared();
}

void TCPConnection::onBnetClosed() {
    m_bot.AddChat(QStringLiteral("BNET: Disconnected."), Color::Orange);
    if (!m_cutter.buffered().isEmpty()) {
        m_bot.AddChat("BNET: The connection closed in the middle of a message; " +
                          QString::number(m_cutter.buffered().size()) +
                          " bytes received of it were dropped.",
                      Color::Orange);
        m_cutter.clear();
    }
    m_bnet->close();
    connectionLost();
}

void TCPConnection::onBnetError(int number, const QString& description) {
    m_bot.AddChat("[BNET] Socket error #" + QString::number(number) + ": " + description,
                  Color::Orange);
    m_bnet->close();
    m_timReconnect->stop();

    const auto announce = [this](bool hint, const QString& text) {
        if (hint)
            m_bot.AddChat(QStringLiteral("Make sure you are spelling the server name correctly "
                                         "or try using an IP address instead of the hostname. "),
                          Color::Cyan, true);
        m_bot.AddChat(text, Color::Red);
    };
    int delayMinutes = 0;
    switch (number) {
    case 10049:
        announce(true, QStringLiteral("Reconnecting in 1 hour..."));
        delayMinutes = 60;
        break;
    case 10053:
    case 10054:
        // The first reset may be a hiccup; a second one with no data between is how
        // Battle.net turns away a banned address.
        if (m_ipBanned) {
            m_bot.AddChat(QStringLiteral("Error #10053/10054 most likly means you are IPbanned. "
                                         "Reconnecting in 5 minutes..."),
                          Color::White);
            delayMinutes = 5;
        } else {
            m_ipBanned = true;
        }
        break;
    case 10065:
        announce(false, QStringLiteral("Reconnecting in 1 minute..."));
        delayMinutes = 1;
        break;
    case 11001:
        announce(true, QStringLiteral("Reconnecting in 30 minutes..."));
        delayMinutes = 30;
        break;
    case 11004:
        announce(true, QStringLiteral("Reconnecting in 10 minutes..."));
        delayMinutes = 10;
        break;
    default:
        break;
    }
    m_reconnectCountdown = delayMinutes - 1;
    m_timReconnect->setInterval(delayMinutes == 0 ? kRetryNowMs : kMinuteMs);
    m_timReconnect->start();

    m_cutter.clear();
    connectionLost();
}

// BNLS and realm socket events ---

void TCPConnection::onBnlsConnected() {
    m_bot.AddChat(QStringLiteral("BNLS: Connected!"), Color::LightGreen);
    startBNCS();
}

void TCPConnection::onBnlsClosed() {
    m_bnls->close();
    if (!m_bnet->isConnected()) m_bot.AddChat(QStringLiteral("BNLS:  Closed"), Color::Orange);
}

void TCPConnection::onBnlsError(int number, const QString& description) {
    m_bot.AddChat("[BNLS] Connection error #" + QString::number(number) + ": " + description,
                  Color::Orange);
    if (number == 11004)
        m_bot.AddChat(QStringLiteral("This is a DNS Error. Cannot translate the hostname to an IP "
                                     "address.  Make sure you are connected to the Internet or "
                                     "try using IP addresses instead of hostnames."),
                      Color::Red);
    m_bnls->close();
    m_timReconnect->setInterval(kBnlsRetryMs);
    m_timReconnect->start();
}

void TCPConnection::onMcpError(int number, const QString& description) {
    m_bot.AddChat("[MCP] Connection error #" + QString::number(number) + ": " + description,
                  Color::Orange);
    m_mcp->close();
}

// Timers ---

void TCPConnection::onReconnectTick() {
    if (m_timReconnect->interval() == kMinuteMs && m_reconnectCountdown > 0) {
        --m_reconnectCountdown;
        return;
    }
    if (m_bnet->isConnected()) return;
    m_bot.AddChat(QStringLiteral("Attempting to reconnect..."), Color::Orange);
    Connect();
}

void TCPConnection::answerServerNull() {
    if (m_nullSent && m_bot.clock().tickCount() - m_nullSentAt < std::uint32_t(kNullAnswerGapMs))
        return;
    sendNull();
}

void TCPConnection::sendNull() {
    if (!m_packetBuffer.SendBNCSPacket(SID_NULL)) return;
    m_nullSent = true;
    m_nullSentAt = m_bot.clock().tickCount();
}

void TCPConnection::onKeepAliveTick() {
    Lifecycle& lifecycle = m_bot.lifecycle();
    const BotSettings& settings = m_bot.settings();
    lifecycle.setQuietSave(true);
    ++m_keepAliveCount;
    sendNull();
    // One list per minute, so the saves of a six-minute cycle never pile up.
    if (settings.Autosave) {
        switch (m_keepAliveCount) {
        case 3:
            lifecycle.runSaver(Lifecycle::SaveStep::Users);
            break;
        case 4:
            lifecycle.runSaver(Lifecycle::SaveStep::Banlist);
            break;
        case 5:
            lifecycle.runSaver(Lifecycle::SaveStep::Safelist);
            break;
        default:
            break;
        }
    }
    if (m_keepAliveCount >= kKeepAliveCycle) {
        emit keepAliveCycleCompleted();
        m_keepAliveCount = 0;
        if (settings.Enabled && settings.Autosave)
            lifecycle.runSaver(Lifecycle::SaveStep::LastSeen);
    }
    lifecycle.setQuietSave(false);
}
