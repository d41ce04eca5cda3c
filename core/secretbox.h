#pragma once

#include <QString>
#include <optional>

// Protects secrets at rest (account password, CD-keys, channel password).
// A protected value reads "enc:v1:" + base64(nonce | ciphertext | tag) of AES-256-GCM
// under a random key kept in a key file (mode 0600) that is created on first use.
// Plain values, as found in files written by hand or by older versions, are accepted
// by reveal() unchanged and replaced by the protected form at the next save.
class SecretBox {
public:
    explicit SecretBox(QString keyFilePath);

    static bool isProtected(const QString& stored);

    // The protected form of `plain`; nullopt when no key can be read or created
    // (the caller must then not write the secret at all).
    std::optional<QString> protect(const QString& plain) const;
    // The plain value of a stored one; nullopt when a protected value does not
    // decrypt (wrong or missing key, damaged text).
    std::optional<QString> reveal(const QString& stored) const;

private:
    bool loadKey(bool create) const;

    QString m_keyFilePath;
    mutable QByteArray m_key;
};
