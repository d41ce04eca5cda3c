#include "core/secretbox.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(SecretBox, ProtectsAndReveals) {
    QTemporaryDir dir;
    SecretBox box(dir.filePath(".tarrow-key"));
    const auto stored = box.protect(QString::fromUtf8("p\u00e4ss word"));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(SecretBox::isProtected(*stored));
    EXPECT_FALSE(stored->contains("ss word"));
    EXPECT_NE(*box.protect("x"), *box.protect("x")); // a fresh nonce each time
    EXPECT_EQ(SecretBox(dir.filePath(".tarrow-key")).reveal(*stored), QString::fromUtf8("p\u00e4ss word"));
    EXPECT_EQ(QFile(dir.filePath(".tarrow-key")).permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              0);
}

TEST(SecretBox, PlainValuesPassAndDamagedOnesFail) {
    QTemporaryDir dir;
    SecretBox box(dir.filePath(".tarrow-key"));
    EXPECT_EQ(box.reveal("plain"), "plain");
    const QString stored = *box.protect("secret");
    QByteArray raw = QByteArray::fromBase64(stored.mid(7).toLatin1());
    for (qsizetype i = 0; i < raw.size(); ++i) { // any flipped bit, nonce, text or tag
        QByteArray flipped = raw;
        flipped[i] = char(flipped[i] ^ 0x01);
        EXPECT_EQ(box.reveal("enc:v1:" + QString::fromLatin1(flipped.toBase64())), std::nullopt) << i;
    }
    EXPECT_EQ(box.reveal("enc:v1:not base64!"), std::nullopt);
    EXPECT_EQ(box.reveal("enc:v1:"), std::nullopt);
    EXPECT_EQ(SecretBox(QTemporaryDir().filePath(".tarrow-key")).reveal(stored), std::nullopt);
}

} // namespace
