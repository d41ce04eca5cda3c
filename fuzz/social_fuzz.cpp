#include "core/clock.h"
#include "net/packet.h"
#include "social/clanport.h"
#include "social/profilelookup.h"
#include "social/profilemessages.h"
#include "social/war3parse.h"

#include <QDate>

#include <cstddef>
#include <cstdint>

// Profile, ladder and clan messages as a server might send them. The first byte chooses
// the kind (and for the clan, the message id); the rest is the body. Nothing may crash; a
// ladder record's per-team arrays hold exactly ATrecs entries; the clan list stays
// consistent with what its views draw.

namespace {

class QuietPort final : public ClanPort {
public:
    void addChat(const QString&, Rgb) override {}
    void addChatPiece(const QString&, Rgb) override {}
    void sendMessage(std::uint8_t, const QByteArray&) override {}
    void queueLine(const QString&, int) override {}
    bool disClan() const override { return true; }
    bool autoClanRank() const override { return true; }
    bool rotateShaman() const override { return true; }
    void syncClanRank(const QString&, const QString&) override {}
    void removeDepartedClanMembers(const QStringList&) override {}
    QString currentUser() const override { return QStringLiteral("Tarrow"); }
    void raiseScriptEvent(const QString&, const QVariantList&) override {}
    std::uint32_t tickCount() const override { return 0x01020304; }
    void setClanTabEnabled(bool) override {}
    void drawClanList() override {}
};

class FixedClock final : public Clock {
public:
    std::uint32_t tickCount() const override { return 0x01020304; }
    QDateTime now() const override { return {}; }
};

void ladder(ProfileLookup& lookup, const QByteArray& body, bool tft) {
    lookup.requestUserStats(QStringLiteral("Ann"), tft);
    const profiles::LadderReply reply = profiles::decodeLadderReply(body);
    const WCUserStats& s = reply.stats;
    if (s.ATrecs() != 0 && (!s.ATpartners(s.ATrecs() - 1) || s.ATwins(s.ATrecs()))) __builtin_trap();
    const QDate today(2026, 12, 16);
    for (int i = 0; i < s.ATrecs(); ++i)
        (void)s.ATdays(i, today);
    (void)s.TotalPercent();
    (void)s.TournamentPercent();
    const bool taken = lookup.onUserStats(body);
    if (taken != (reply.cookie == 0x01020304) || lookup.pendingStats() != (taken ? 0u : 1u))
        __builtin_trap();
}

void clanMessages(const std::uint8_t* data, std::size_t size) {
    QuietPort port;
    ShamanRotation rotation;
    rotation.load(QStringLiteral("1 Ann\r\nBo\r\n3 Cy\r\n"));
    War3Parse clan(port, rotation);
    // Each message: a byte of id (0x70 and up), a byte of length, the body.
    std::size_t at = 0;
    while (at + 2 <= size) {
        const std::uint8_t id = std::uint8_t(0x70 + data[at] % 0x12);
        const std::size_t length = std::min<std::size_t>(data[at + 1], size - at - 2);
        QByteArray message = QByteArray("\xFF") + char(id) + char(0) + char(0);
        message += QByteArray(reinterpret_cast<const char*>(data + at + 2), qsizetype(length));
        at += 2 + length;
        try {
            clan.ParseClanInfo(message);
        } catch (const PacketOverflowError&) {
        }
        (void)rotation.topUp(clan.cl());
    }
    // Once an input, not once a message: drawing a long list after each of thousands of
    // short messages took a tenth of the target's time.
    const ClanList& list = clan.cl();
    if (list.drawOrder().size() != list.members().size()) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    QuietPort port;
    FixedClock clock;
    ProfileLookup lookup(port, clock);
    const QByteArray body(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0:
        lookup.onProfileReply(body);
        break;
    case 1:
        ladder(lookup, body, data[0] & 4);
        break;
    default:
        clanMessages(data + 1, size - 1);
        break;
    }
    return 0;
}
