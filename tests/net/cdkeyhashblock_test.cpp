#include "net/cdkeyhashblock.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace {

quint32 dwordAt(const QByteArray& b, int at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}

const ChatNote kHashing{"[Bot] Hashing CD-key...", Color::Yellow};

} // namespace

TEST(CdKeyHashBlock, BlocksOfTheThreeKeyFormats) {
    // Values and hashes computed with the original library (tokens 0x12345678, 0x9abcdef0).
    const struct {
        const char* key;
        quint32 product, val1;
        const char* hash;
    } cases[] = {
        {"0758087989729", 41, 0x004a7b88, "1dd350b39820a24d787d19953b91eba5a0e06751"},
        {"29NWCT26MFKBTCZC", 0xb2, 0x003096b3, "c802a6b12216b3024bf85ff911c925f433c8b8d1"},
        {"8we6z47zc2krpd8kkp28kbt8p8", 0x7aad, 0x03105e2c,
         "7e439618ba7668101b4479fabe4ce3b54ccf7132"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const auto r = CdKeyHashBlock::make(c.key, false, 0x12345678, 0x9abcdef0);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.notes, ChatNotes{kHashing});
        EXPECT_EQ(CdKeyHashBlock::keyProblem(c.key, false), std::nullopt);
        ASSERT_EQ(r.block.size(), 36);
        EXPECT_EQ(dwordAt(r.block, 0), quint32(qstrlen(c.key)));
        EXPECT_EQ(dwordAt(r.block, 4), c.product);
        EXPECT_EQ(dwordAt(r.block, 8), c.val1);
        EXPECT_EQ(dwordAt(r.block, 12), 0u);
        EXPECT_EQ(r.block.mid(16).toHex(), c.hash);
    }
}

TEST(CdKeyHashBlock, FailureMessages) {
    const struct {
        const char* key;
        bool expansion;
        const char* message;
    } cases[] = {
        {"", false, "Failed to decode the CDKey."},
        {"", true, "Failed to decode the expansion CDKey."},
        {"0758-0879-8972-9", false, "Failed to decode the CDKey."},
        {"8WE6Z47ZC2KRPD8KKP28KBT8P", true, "Failed to decode the expansion CDKey."},
        {"07580879897\u00e49", false, "Failed to decode the CDKey."},
        {"0758087989720", false, "CDKey is not valid."},
        {"G2JPFTBMMKV7MBNB", true, "Expansion CDKey is not valid."},
        // A typo outside the key alphabet ('O' for '0'-like slips) is not sent.
        {"8WE6Z47ZC2KRPD8KKP28KBT8PO", false, "CDKey is not valid."},
        {"8WE6Z47ZC2KRPD8KKP28KBT8PO", true, "Expansion CDKey is not valid."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const auto r = CdKeyHashBlock::make(QString::fromUtf8(c.key), c.expansion, 1, 2);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.block.isEmpty());
        EXPECT_EQ(r.notes, ChatNotes({kHashing, {c.message, Color::White}}));
        // Told before connecting, in the same words.
        EXPECT_EQ(CdKeyHashBlock::keyProblem(QString::fromUtf8(c.key), c.expansion),
                  ChatNote({c.message, Color::White}));
    }
}
