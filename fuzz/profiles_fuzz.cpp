#include "core/clock.h"
#include "social/profilelookup.h"
#include "social/profilemessages.h"

#include <QDate>

#include <cstddef>
#include <cstdint>

// Profile and ladder replies as a server might send them. The first byte chooses the
// reply; every input asks for a ladder record first so that the reply may match a cookie.
// Nothing may crash, and a record's per-team arrays hold exactly ATrecs entries.

namespace {

class QuietPort final : public SocialPort {
public:
    void addChat(const QString&, Rgb) override {}
    void addChatPiece(const QString&, Rgb) override {}
    void sendMessage(std::uint8_t, const QByteArray&) override {}
    void queueLine(const QString&, int) override {}
};

class FixedClock final : public Clock {
public:
    std::uint32_t tickCount() const override { return 0x01020304; }
    QDateTime now() const override { return {}; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    QuietPort port;
    FixedClock clock;
    ProfileLookup lookup(port, clock);
    const QByteArray body(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (data[0] & 1) {
        lookup.onProfileReply(body);
        return 0;
    }
    lookup.requestUserStats(QStringLiteral("Ann"), data[0] & 2);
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
    return 0;
}
