#include "core/secretbox.h"

#include "core/filesave.h"

#include <QFileInfo>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {

const QString kPrefix = QStringLiteral("enc:v1:");
constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

} // namespace

SecretBox::SecretBox(QString keyFilePath) : m_keyFilePath(std::move(keyFilePath)) {}

bool SecretBox::isProtected(const QString& stored) { return stored.startsWith(kPrefix); }

bool SecretBox::loadKey(bool create) const {
    if (m_key.size() == kKeySize)
        return true;
    QByteArray key;
    if (QFileInfo::exists(m_keyFilePath)) {
        if (!readWholeFile(m_keyFilePath, &key, 1024) || key.size() != kKeySize)
            return false; // never replace a damaged key: values under it would be lost
        m_key = key;
        return true;
    }
    if (!create)
        return false;
    key.resize(kKeySize);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), kKeySize) != 1)
        return false;
    if (!saveFileAtomically(m_keyFilePath, key, nullptr, FileAccess::OwnerOnly))
        return false;
    m_key = key;
    return true;
}

std::optional<QString> SecretBox::protect(const QString& plain) const {
    if (!loadKey(true))
        return std::nullopt;
    const QByteArray data = plain.toUtf8();
    QByteArray out(kNonceSize + data.size() + kTagSize, '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    if (RAND_bytes(nonce, kNonceSize) != 1)
        return std::nullopt;

    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int len = 0;
    auto* cipher = nonce + kNonceSize;
    if (!ctx ||
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                           reinterpret_cast<const unsigned char*>(m_key.constData()), nonce) != 1 ||
        EVP_EncryptUpdate(ctx.get(), cipher, &len,
                          reinterpret_cast<const unsigned char*>(data.constData()),
                          int(data.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), cipher + len, &len) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, cipher + data.size()) != 1)
        return std::nullopt;
    return kPrefix + QString::fromLatin1(out.toBase64());
}

std::optional<QString> SecretBox::reveal(const QString& stored) const {
    if (!isProtected(stored))
        return stored;
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(kPrefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() < kNonceSize + kTagSize || !loadKey(false))
        return std::nullopt;
    const QByteArray& in = decoded.decoded;
    const int cipherSize = int(in.size()) - kNonceSize - kTagSize;
    const auto* nonce = reinterpret_cast<const unsigned char*>(in.constData());
    const auto* cipher = nonce + kNonceSize;
    QByteArray tag = in.right(kTagSize);
    QByteArray plain(cipherSize, '\0');

    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int len = 0;
    if (!ctx ||
        EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                           reinterpret_cast<const unsigned char*>(m_key.constData()), nonce) != 1 ||
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len, cipher,
                          cipherSize) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + len, &len) != 1)
        return std::nullopt;
    return QString::fromUtf8(plain);
}
