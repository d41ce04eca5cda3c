#pragma once

#include "core/timer.h"
#include "net/bnetstreamcutter.h"
#include "net/connection.h"
#include "net/hashfilecheck.h"
#include "net/packetbuffer.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class Bot;

// The values copied from the active profile at every connect.
struct ConnectionValues {
    QString varCDkey;
    QString varCDkey2;
    QString varProduct; // reversed, as on the wire ("RATS")
    QString varUser;
    QString varPass;
    QString varServer;
    QString varHome;
    QString varProxy;
};

// The Battle.net connection: the three sockets, the one PacketBuffer, the connect
// sequence (optionally through a SOCKS 4 proxy), cutting the Battle.net stream into
// messages, the keep-alive tick and the reconnect timer with its delays.
//
// What lies above the transport (the logon, BNLS and realm parsers, the channel and
// clan views) plugs in through the handlers and signals below.
class TCPConnection : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 kBnetPort = 6112;
    static constexpr quint16 kBnlsPort = 9367;
    static constexpr int kDefaultProxyPort = 1080;
    static constexpr int kWatchdogMs = 20000;
    static constexpr int kMinuteMs = 60000;
    static constexpr int kRetryNowMs = 1000;
    static constexpr int kBnlsRetryMs = 100;
    static constexpr int kKeepAliveMs = 60000;
    static constexpr int kKeepAliveCycle = 6;
    // A server's SID_NULL that comes this soon after one the bot sent is not answered.
    static constexpr int kNullAnswerGapMs = 10000;

    TCPConnection(Bot& bot, ConnectionFactory& factory);
    ~TCPConnection() override;
    // Closes the three sockets silently and forgets everything since construction (the
    // flags, the profile's values, half-received data, the timers), as in a new object.
    void resetState();

    Connection& sckBnet() { return *m_bnet; }
    Connection& sckBnls() { return *m_bnls; }
    Connection& sckMCP() { return *m_mcp; }
    PacketBuffer& packetBuffer() { return m_packetBuffer; }
    const ConnectionValues& values() const { return m_values; }

    // Connect menu entry, tray "(Re)Connect", start-up and the reconnect timer.
    void Connect();
    void startBNCS();
    void Disconnect();
    void SendHeader();
    // The first logon message, SID_AUTH_INFO (then SID_PING 0 with ping spoofing).
    void Send0x50();
    // The Disconnect menu entry and command; scripts pass "BNET: Disconnected. (VBS)".
    void disconnectCommand(const QString& text = QStringLiteral("BNET: Disconnected. (Command)"));
    // A CD-key in use: try again in ten minutes.
    void KeyInUse();
    // Quit: the connections close without further protocol, and nothing reconnects.
    void closeForQuit();
    // Final logon failures: no reconnect follows.
    void stopReconnecting() { m_timReconnect->stop(); }
    // A failure the bot found itself that another attempt would only repeat (hash files
    // it cannot hash, a version check it cannot answer): the attempt ends, `advice` says
    // what to change, and nothing reconnects until the owner connects again. Retrying
    // would show the server one abandoned logon after another, which real servers
    // answer with a ban of the address.
    void endWithoutRetry(const QString& advice);
    // How the messages name the active profile: "the profile (profiles/Main.ini)".
    QString profileShown() const;
    // The 20-second watchdog runs again, as after a connect: an old logon that had to
    // create its account stopped it while the creation was answered.
    void restartWatchdog();

    // Receives each whole Battle.net message (header included) with its length. Until
    // the logon dispatcher is set, messages are reported as unrecognised.
    using MessageHandler = std::function<void(const QByteArray& message, int length)>;
    void setMessageHandler(MessageHandler handler) { m_messageHandler = std::move(handler); }
    // Checks the local hash files of a product before a connect without BNLS.
    using HashFileChecker = std::function<HashFileCheck(const QString& product)>;
    void setHashFileChecker(HashFileChecker checker) { m_hashFileChecker = std::move(checker); }
    // The version byte announced in SID_AUTH_INFO for a product (reversed code).
    using VersionByteSource = std::function<std::uint32_t(const QString& product)>;
    void setVersionByteSource(VersionByteSource source) { m_versionByte = std::move(source); }

    bool ipBanned() const { return m_ipBanned; }
    void setIpBanned(bool banned) { m_ipBanned = banned; }
    bool loggedOn() const { return m_loggedOn; }
    void setLoggedOn(bool on) { m_loggedOn = on; }
    bool online() const { return m_online; }
    void setOnline(bool on) { m_online = on; }
    bool pingSpoof() const { return m_pingSpoof; }
    // The version byte BNLS last reported in this run; 0 until it reports one.
    std::uint32_t bnlsVersionByte() const { return m_bnlsVersionByte; }
    void setBnlsVersionByte(std::uint32_t value) { m_bnlsVersionByte = value; }
    std::uint32_t connectStartTime() const { return m_connectStart; }

    Timer& timReconnect() { return *m_timReconnect; }
    Timer& timerSIDNull() { return *m_timerSIDNull; }
    int reconnectCountdown() const { return m_reconnectCountdown; }
    int keepAliveCount() const { return m_keepAliveCount; }
    // A server's SID_NULL: answered with one, unless the bot sent one in the last
    // kNullAnswerGapMs, which already told the server it is there. Servers that answer
    // every SID_NULL themselves (the emulators do) would otherwise trade them with the
    // bot as fast as the line allows, from the first keep-alive on.
    void answerServerNull();
    const QString& caption() const { return m_caption; }
    // Bytes received on sckBnet that do not yet make a whole message.
    const QByteArray& receiveBuffer() const { return m_cutter.buffered(); }

    // The default handling of a message nobody recognises: its id and hex dump go to
    // the debug log and the chat view.
    void reportUnknownMessage(const QByteArray& message);

signals:
    // Window caption and tray tooltip: "Tarrow - (Connecting...)", "Tarrow - (Disconnected)".
    void captionChanged(const QString& caption);
    void channelLabelChanged(const QString& label);
    // The channel member view and the clan member view are to be emptied.
    void channelViewsCleared();
    // The channel member list is to be emptied.
    void channelListCleared();
    // The clan object is to be dropped.
    void clanDropped();
    // The friends view is to be emptied and its tab disabled.
    void friendsCleared();
    // Disconnect ran: release any account-logon context.
    void disconnected();
    // The disconnect command is about to run: the clan rotation's last chance.
    void aboutToDisconnectByCommand();
    // Every sixth keep-alive tick: the flood model is charged as for a 10-character line.
    void keepAliveCycleCompleted();
    void bnlsDataArrived(const QByteArray& bytes);
    void mcpConnected();
    void mcpDataArrived(const QByteArray& bytes);

private:
    void setCaption(const QString& caption);
    void stopWatchdogAndClose();
    bool copyProfileValues();
    // The checks that need no server: a known product and CD-keys that decode.
    bool checkProductAndKeys();
    void reportInvalidProduct(const QString& product);
    void connectionLost();

    void onBnetConnected();
    void onBnetData(const QByteArray& bytes);
    void onBnetClosed();
    void onBnetError(int number, const QString& description);
    void onBnlsConnected();
    void onBnlsClosed();
    void onBnlsError(int number, const QString& description);
    void onMcpError(int number, const QString& description);
    void onReconnectTick();
    void onKeepAliveTick();
    void sendNull();

    // SOCKS 4 ---
    void sendSocksRequest();
    // Takes the proxy's reply from the front of an arrival; returns false when the
    // arrival was used up or the connection is gone.
    bool takeSocksReply(QByteArray& bytes);
    void cutMessages();
    void reportHandlerError(int number, const QString& description, const QByteArray& message);

    Bot& m_bot;
    std::unique_ptr<Connection> m_bnet;
    std::unique_ptr<Connection> m_bnls;
    std::unique_ptr<Connection> m_mcp;
    PacketBuffer m_packetBuffer;
    ConnectionValues m_values;
    BnetStreamCutter m_cutter;
    std::unique_ptr<Timer> m_timReconnect;
    std::unique_ptr<Timer> m_timerSIDNull;

    MessageHandler m_messageHandler;
    HashFileChecker m_hashFileChecker;
    VersionByteSource m_versionByte;

    bool m_ipBanned = false;
    bool m_loggedOn = false;
    bool m_online = false;
    bool m_pingSpoof = false;
    std::uint32_t m_bnlsVersionByte = 0;
    // The proxy setting of the connection being made: it takes effect at the next one.
    bool m_viaProxy = false;
    bool m_awaitingSocksReply = false;
    QByteArray m_socksReply;
    int m_socksTailToSkip = 0;
    std::uint32_t m_connectStart = 0;
    int m_reconnectCountdown = 0;
    int m_keepAliveCount = 0;
    bool m_nullSent = false; // on this connection, at m_nullSentAt
    std::uint32_t m_nullSentAt = 0;
    QString m_caption;
};
