#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdint>
#include <memory>
#include <optional>

namespace bncs {
class NlsServer;
}

namespace testserver {

// One Battle.net message as the server received it, header included.
struct ReceivedMessage {
    std::uint8_t id = 0;
    QByteArray bytes;
};

// A Battle.net chat server for tests, on loopback. It takes the protocol byte, cuts
// what the client sends into messages and records them, answers messages with
// scripted replies, and can write in pieces, merge its writes, close or reset.
// One client at a time: a new client replaces the previous one.
class BnetTestServer : public QObject {
    Q_OBJECT
public:
    // How scripted replies to one message are written.
    enum class ReplyWrites {
        Separate, // one write per reply
        Merged,   // all replies to one message in a single write
    };

    explicit BnetTestServer(QObject* parent = nullptr);
    ~BnetTestServer() override;

    // Listens on 127.0.0.1; port 0 picks a free one.
    bool listen(quint16 port = 0, const QHostAddress& address = QHostAddress::LocalHost);
    quint16 port() const { return m_server.serverPort(); }

    // Wire form of a Battle.net message: FF, id, WORD length (body + 4), body.
    static QByteArray message(std::uint8_t id, const QByteArray& body = {});

    // Replies: whenever a message with `id` arrives, `reply` (raw bytes) is sent.
    void addReply(std::uint8_t id, const QByteArray& reply);
    void clearReplies() { m_replies.clear(); }
    void setReplyWrites(ReplyWrites writes) { m_replyWrites = writes; }

    // Sending to the current client.
    void send(const QByteArray& bytes);
    // Separate writes, each flushed and `gapMs` after the previous one, so that the
    // client sees them as separate arrivals.
    void sendPieces(const QList<QByteArray>& pieces, int gapMs = 30);
    // Ends the connection in order (FIN), or resets it (RST).
    void closeClient();
    void resetClient();

    bool hasClient() const;
    int clientsAccepted() const { return m_clientsAccepted; }
    // The first byte of each connection, in order (the protocol selection, 0x01).
    const QByteArray& protocolBytes() const { return m_protocolBytes; }
    const QList<ReceivedMessage>& received() const { return m_received; }
    void clearReceived() { m_received.clear(); }
    // Connections closed by the server because the client broke the framing.
    int framingErrors() const { return m_framingErrors; }

    // Logon play: with it on, the server answers the logon messages itself, as a
    // Battle.net server would: a classic version check challenge, SID_AUTH_CHECK
    // accepted when its layout is right (keys and version are not checked), accounts
    // created and their passwords checked for real (old double hash, NLS proof), e-mail
    // and ping answered, and entering chat answered with the channel.
    struct Account {
        QByteArray passwordHash;   // the older logon's hash, 20 bytes; empty if none
        QByteArray salt, verifier; // NLS, 32 bytes each; empty if none
        QByteArray email;
    };
    static constexpr std::uint32_t kServerToken = 0x1B2C3D4E;
    static constexpr std::uint32_t kPingValue = 0x00C0FFEE;
    static const QByteArray kArchiveName;
    static const QByteArray kFormula;
    void setLogonPlay(bool on) { m_logonPlay = on; }
    // The SID_AUTH_CHECK result sent for a well-formed message, and what follows it.
    void setAuthCheckResult(std::uint32_t result, const QByteArray& rest = {}) {
        m_authCheckResult = result;
        m_authCheckRest = rest;
    }
    // Asks for an e-mail address (status 14) after an NLS proof, as PvPGN does.
    void setAskForEmail(bool on) { m_askForEmail = on; }
    // An account made outside the bot, with both password forms.
    void addAccount(const QString& name, const QByteArray& password);
    bool hasAccount(const QString& name) const { return m_accounts.contains(name.toLower()); }
    const Account account(const QString& name) const { return m_accounts.value(name.toLower()); }
    // SID_AUTH_CHECK messages whose layout was wrong (answered with 0x101).
    int layoutErrors() const { return m_layoutErrors; }
    // Ping answers received with the value the server sent.
    int pingAnswers() const { return m_pingAnswers; }

    // Realm play (with logon play): SID_QUERYREALMS2 lists the realm offered (none
    // without one), SID_LOGONREALMEX checks the realm password hash against the tokens
    // of the logon and hands out the ticket for the realm server.
    struct RealmOffer {
        QByteArray title = "Tarrow Realm";
        QByteArray description = "Realm for tests";
        QHostAddress address = QHostAddress::LocalHost;
        quint16 port = 0;
        std::uint32_t cookie = 0x0C00C1E5;
        std::uint32_t status = 0;
        QByteArray block1 = QByteArray(8, '\x21');
        QByteArray block2 = QByteArray(48, '\x42');
        QByteArray uniqueName = "tarrow";
        // Sent instead of the ticket: 0x80000001 unavailable, 0x80000002 failed.
        std::optional<std::uint32_t> failure;
    };
    void setRealm(std::optional<RealmOffer> offer) { m_realm = std::move(offer); }
    // SID_LOGONREALMEX messages with a wrong hash or token (answered "logon failed").
    int realmPasswordErrors() const { return m_realmPasswordErrors; }

signals:
    void clientConnected();
    void messageReceived(std::uint8_t id, const QByteArray& message);
    void clientDisconnected();

private:
    void onNewConnection();
    void playLogon(const ReceivedMessage& in);
    void playRealm(const ReceivedMessage& in);
    bool authCheckLayoutOk(const QByteArray& body) const;
    void onReadyRead();

    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    bool m_awaitingProtocolByte = false;
    QByteArray m_buffer;
    QByteArray m_protocolBytes;
    QList<ReceivedMessage> m_received;
    QMap<std::uint8_t, QList<QByteArray>> m_replies;
    ReplyWrites m_replyWrites = ReplyWrites::Separate;
    int m_clientsAccepted = 0;
    int m_framingErrors = 0;

    bool m_logonPlay = false;
    bool m_askForEmail = false;
    std::uint32_t m_authCheckResult = 0;
    QByteArray m_authCheckRest;
    QByteArray m_product;
    std::uint32_t m_clientToken = 0;
    QMap<QString, Account> m_accounts;
    QString m_nlsUser;
    QByteArray m_nlsA;
    std::shared_ptr<bncs::NlsServer> m_nls;
    int m_layoutErrors = 0;
    int m_pingAnswers = 0;
    std::optional<RealmOffer> m_realm;
    int m_realmPasswordErrors = 0;
};

} // namespace testserver
