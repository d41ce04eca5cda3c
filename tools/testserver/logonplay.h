#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace bncs {
class NlsServer;
}

namespace testserver {

// The accounts of a chat server, shared by all its connections. Names are kept
// lower-cased.
struct AccountBook {
    struct Account {
        QByteArray passwordHash;   // the older logon's hash, 20 bytes; empty if none
        QByteArray salt, verifier; // NLS, 32 bytes each; empty if none
        QByteArray email;
    };
    QMap<QString, Account> accounts;
};

// One connection's logon, as a server plays it: any version and CD-key accepted when
// SID_AUTH_CHECK is well formed, accounts created on first logon, passwords checked for
// real (old double hash, NLS proof), e-mail and ping answered. It ends with the unique
// name requested in SID_ENTERCHAT, which the chat server then takes over.
class LogonPlay {
public:
    static constexpr std::uint32_t kServerToken = 0x5EC7E7A1;
    static constexpr std::uint32_t kPingValue = 0x0BADCAFE;

    explicit LogonPlay(AccountBook& book,
                       std::function<void(std::uint8_t, const QByteArray&)> send);
    ~LogonPlay();

    // Handles one message of the logon; false when the message is not part of it.
    bool handle(std::uint8_t id, const QByteArray& body);

    const QByteArray& product() const { return m_product; }
    // The account that logged on; empty until then.
    const QByteArray& account() const { return m_account; }
    bool loggedOn() const { return !m_account.isEmpty(); }

private:
    void authInfo(const QByteArray& body);
    void authCheck(const QByteArray& body);
    void oldLogon(const QByteArray& body);
    void oldCreate(const QByteArray& body);
    void nlsCreate(const QByteArray& body);
    void nlsLogon(const QByteArray& body);
    void nlsProof(const QByteArray& body);

    AccountBook& m_book;
    std::function<void(std::uint8_t, const QByteArray&)> m_send;
    QByteArray m_product;
    std::uint32_t m_clientToken = 0;
    bool m_checked = false;
    QByteArray m_account;
    QByteArray m_nlsName;
    QByteArray m_nlsA;
    std::shared_ptr<bncs::NlsServer> m_nls;
};

} // namespace testserver
