#pragma once

#include "net/bncs/nls.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class Bot;
class Packet;
class TCPConnection;

// The Battle.net logon: from the server's challenge to entering chat, for the hashed
// password logon of the older products and the NLS logon of Warcraft III, with account
// creation, e-mail registration and the chat send primitive.
//
// Every handler takes a received message (Packet positioned after the header, reads
// raising on overflow) and answers whether it recognised it.
class Logon : public QObject {
    Q_OBJECT
public:
    static constexpr std::uint8_t SID_CHATCOMMAND = 0x0E;

    explicit Logon(Bot& bot);
    ~Logon() override;
    // Forgets the tokens, the version check's challenge and the account-logon context,
    // as in a new logon.
    void resetState();

    bool onAuthInfo(Packet& p);
    bool onAuthCheck(Packet& p, const QByteArray& message);
    bool onLogonResponse2(Packet& p);
    bool onCreateAccount2(Packet& p);
    bool onAccountCreate(Packet& p);
    bool onAccountLogon(Packet& p);
    bool onAccountLogonProof(Packet& p);
    bool onEnterChat(Packet& p);

    // SID_AUTH_CHECK with the version check's answers (local or from BNLS).
    void sendAuthCheck(std::uint32_t exeVersion, std::uint32_t checksum, const QByteArray& exeInfo);
    // Sends SID_SETEMAIL when `address` is not empty.
    void RegisterEmail(const QString& address);
    // The chat primitive: one SID_CHATCOMMAND while online; nothing otherwise.
    void Send(const QByteArray& text);
    // SID_ENTERCHAT, SID_GETCHANNELLIST, SID_JOINCHANNEL; the line first when asked.
    void enterChat(bool announce);

    // The realm logon takes over after a successful Diablo II logon (an empty
    // SID_QUERYREALMS2 has been sent).
    void setRealmStart(std::function<void()> start) { m_realmStart = std::move(start); }
    // Runs when the server confirms the bot is in chat.
    void setEnteredChat(std::function<void()> entered) { m_enteredChat = std::move(entered); }

    std::uint32_t clientToken() const { return m_clientToken; }
    std::uint32_t serverToken() const { return m_serverToken; }
    const QString& archiveName() const { return m_archiveName; }
    const QByteArray& formula() const { return m_formula; }
    const QByteArray& archiveTime() const { return m_archiveTime; }
    bool holdsNlsContext() const { return m_nls != nullptr; }
    void releaseNlsContext() { m_nls.reset(); }

    // The key owner name of SID_AUTH_CHECK for a user name.
    static QByteArray keyOwner(const QString& user);
    // The password as the older logon hashes it: lower-cased (ASCII letters only).
    static QByteArray oldLogonPassword(const QString& password);

private:
    TCPConnection& net();
    void sendOldLogon();
    void sendOldAccountCreate();
    void startNlsLogon();
    void startNlsAccountCreate();
    void bookkeeping();
    // A final failure: the connection closes and nothing reconnects.
    void closeFinal();

    Bot& m_bot;
    std::uint32_t m_clientToken = 0;
    std::uint32_t m_serverToken = 0;
    QByteArray m_archiveTime;
    QString m_archiveName;
    QByteArray m_formula;
    std::unique_ptr<bncs::NlsClient> m_nls;
    std::function<void()> m_realmStart;
    std::function<void()> m_enteredChat;
};
