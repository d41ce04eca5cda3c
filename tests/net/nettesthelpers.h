#pragma once

#include "net/packetbuffer.h"
#include "support/qtprinters.h"
#include "support/testbot.h"

#include <QFile>
#include <QRegularExpression>

#include <optional>
#include <ostream>

// How long a test waits for something to arrive over loopback: far more than it takes.
inline constexpr int kWaitMs = 20000;

// The home channel of the practice-server tests.
inline const QByteArray kHome = "Op Tarrow";

// A StarCraft key that decodes.
inline const QString kStarKey = QStringLiteral("0758087989729");

inline QByteArray dword(std::uint32_t v) { return PacketBuffer::MakeDWORD(v); }

// The chat view's lines without their time stamps.
inline QStringList chatTexts(const TestBot& bot) {
    static const QRegularExpression stamp(QStringLiteral("^\\[[0-9:]+\\] ?"));
    QStringList out;
    for (QString line : bot.chatLines()) {
        line.remove(stamp);
        if (!line.isEmpty()) out.append(line);
    }
    return out;
}

// The chat view without time stamps, as one text.
inline QString allText(const TestBot& bot) { return chatTexts(bot).join('\n'); }

// The colour of the first run of the chat view that holds `text`.
inline std::optional<Rgb> colorOf(TestBot& bot, const QString& text) {
    for (const ChatRun& run : bot->chatView().runs()) {
        if (run.text.contains(text)) return run.color;
    }
    return std::nullopt;
}

inline QByteArray bnetMessage(int id, const QByteArray& body = {}) {
    const int length = int(body.size()) + 4;
    QByteArray m;
    m.append(char(0xFF));
    m.append(char(id));
    m.append(char(length & 0xFF));
    m.append(char(length >> 8));
    return m + body;
}

// A profile that can connect without BNLS, with the StarCraft hash files in place.
inline void setUpLocalHashingProfile(TestBot& bot) {
    ConnectionProfile& p = bot->profile();
    p.username = QStringLiteral("tarrow");
    p.password = QStringLiteral("secret");
    p.cdkey = QStringLiteral("1234567890123");
    p.product = QStringLiteral("RATS");
    p.server = QStringLiteral("127.0.0.1");
    p.home = QStringLiteral("Op Tarrow");
    p.BNLSserver = QStringLiteral("bnls.example.org");
    p.usebnls = false;
    p.verbyte = 0; // the product's own: 0xD1 for StarCraft
    for (const char* file : {"star/starcraft.exe", "star/storm.dll", "star/battle.snp"})
        bot.writeFile(QString::fromLatin1(file), "x");
}

// A file of the known-answer data under tests/data/bncs.
inline QByteArray bncsTestData(const QString& relative) {
    QFile file(QStringLiteral(TARROW_TEST_DATA "/bncs/") + relative);
    if (!file.open(QIODevice::ReadOnly)) qFatal("missing test data %s", qPrintable(relative));
    return file.readAll();
}

// The local-hashing profile as Warcraft III, with a valid key and small files the
// version check can hash.
inline void setUpWarcraft3Profile(TestBot& bot) {
    setUpLocalHashingProfile(bot);
    ConnectionProfile& p = bot->profile();
    p.product = QStringLiteral("3RAW");
    p.cdkey = QStringLiteral("8we6z47zc2krpd8kkp28kbt8p8");
    bot.writeFile("war3/war3.exe", bncsTestData("pe/test_i686_v1.exe"));
    bot.writeFile("war3/Storm.dll", bncsTestData("crev/file2.bin"));
    bot.writeFile("war3/Game.dll", bncsTestData("crev/file3.bin"));
}

// A BNLS or realm message: WORD length (body + 3), id, body.
inline QByteArray wordMessage(int id, const QByteArray& body = {}) {
    const int length = int(body.size()) + 3;
    QByteArray m;
    m.append(char(length & 0xFF));
    m.append(char(length >> 8));
    m.append(char(id));
    return m + body;
}

// SID_AUTH_INFO as the bot sends it for `product` with `verbyte`.
inline QByteArray expectedAuthInfo(const QByteArray& product, std::uint8_t verbyte) {
    QByteArray body;
    body.append(QByteArray(4, '\0'));
    body.append("68XI");
    body.append(product);
    body.append(char(verbyte));
    body.append(QByteArray(3, '\0'));
    body.append(QByteArray(20, '\0'));
    body.append("USA", 4);
    body.append("United States", 14);
    return bnetMessage(0x50, body);
}
