/*
 * Builds the requests for a user's profile and Warcraft III ladder record and decodes the replies.
 * A Packet holds the read position, and the helpers take it by reference, so each goes on where
 * the one before stopped. The ladder reply has no offsets to its sections: ladders, races and
 * teams must be read in that order, and even unused records must be consumed in full.
 */
#include "social/profilemessages.h"

#include "core/text.h"
#include "net/packet.h"

#include <QStringList>

namespace profiles {

namespace {

// decodeProfileReply reads the values in this same order, so a change here needs the matching
// change there.
const char* const kProfileKeys[] = {"Profile\\Sex", "Profile\\Location", "Profile\\Description"};

Packet reader(const QByteArray& body) {
    Packet p;
    p.SetData(body);
    return p;
}

std::uint16_t word(Packet& p) {
    return std::uint16_t(p.GetWORD());
}
std::uint32_t dword(Packet& p) {
    return std::uint32_t(p.GetDWORD());
}

// One ladder's wins, losses, level, decay, experience and rank.
struct Ladder {
    std::uint16_t wins, losses;
    std::uint8_t level, xpDecay;
    std::uint16_t xp;
    std::uint32_t rank;
};
// The order of the calls is the record's layout, 12 bytes in all: 2 + 2 + 1 + 1 + 2 + 4.
Ladder readLadder(Packet& p) {
    Ladder l{};
    l.wins = word(p);
    l.losses = word(p);
    l.level = p.GetByte();
    l.xpDecay = p.GetByte();
    l.xp = word(p);
    l.rank = dword(p);
    return l;
}

void readLadders(Packet& p, WCUserStats& s) {
    const int count = p.GetByte();
    for (int i = 0; i < count; ++i) {
        const QByteArray type = p.GetFixedString(4);
        // Read before the type is examined, so a record of an unknown type is passed over whole
        // and the next one starts in the right place. The types are reversed on the wire: "OLOS"
        // is SOLO.
        const Ladder l = readLadder(p);
        if (type == "OLOS") {
            s.SOLOwins = l.wins, s.SOLOlosses = l.losses, s.SOLOlevel = l.level;
            s.SOLOXPdecay = l.xpDecay, s.SOLOXP = l.xp, s.SOLOrank = l.rank;
        } else if (type == "MAET") {
            s.TEAMwins = l.wins, s.TEAMlosses = l.losses, s.TEAMlevel = l.level;
            s.TEAMXPdecay = l.xpDecay, s.TEAMXP = l.xp, s.TEAMrank = l.rank;
        } else if (type == " AFF") {
            s.FFAwins = l.wins, s.FFAlosses = l.losses, s.FFAlevel = l.level;
            s.FFAXPdecay = l.xpDecay, s.FFAXP = l.xp, s.FFArank = l.rank;
        }
    }
}

// A record carries no race name; its place in the sequence picks the fields, so both arrays must
// keep this order.
void readRaces(Packet& p, WCUserStats& s) {
    std::uint16_t* const wins[] = {&s.RANDOMwins, &s.HUMANwins, &s.ORCwins,
                                   &s.UNDEADwins, &s.NIGHTELFwins, &s.TOURNAMENTwins};
    std::uint16_t* const losses[] = {&s.RANDOMlosses, &s.HUMANlosses, &s.ORClosses,
                                     &s.UNDEADlosses, &s.NIGHTELFlosses, &s.TOURNAMENTlosses};
    const int count = p.GetByte();
    for (int k = 0; k < count; ++k) {
        // Wins come first, then losses. Records past the sixth are read but not stored, which
        // leaves the position right for readTeams.
        const std::uint16_t w = word(p), l = word(p);
        if (k < 6) *wins[k] = w, *losses[k] = l;
    }
}

// Takes the reversed wire form, so "2SV2" stands for 2VS2. An unknown type gives 0, and readTeams
// still stores its record.
std::uint8_t teamSize(const QByteArray& type) {
    if (type == "2SV2") return 2;
    if (type == "3SV3") return 3;
    if (type == "4SV4") return 4;
    return 0;
}

void readTeams(Packet& p, WCUserStats& s) {
    const std::uint8_t count = p.GetByte();
    s.setATrecs(count);
    for (int i = 0; i < count; ++i) {
        s.setATtype(i, teamSize(p.GetFixedString(4)));
        const Ladder l = readLadder(p);
        s.setATwins(i, l.wins);
        s.setATlosses(i, l.losses);
        s.setATlevels(i, l.level);
        s.setATXPdecay(i, l.xpDecay);
        s.setATXP(i, l.xp);
        s.setATranks(i, l.rank);
        // The low half comes first, and separate statements fix the order of the reads. Both are
        // 64 bits wide so the shift by 32 keeps the high half: low 1 and high 2 give 0x200000001.
        const std::uint64_t low = dword(p);
        const std::uint64_t high = dword(p);
        s.setATlastGame(i, high << 32 | low);
        const int partners = p.GetByte();
        QStringList names;
        for (int j = 0; j < partners; ++j)
            names.append(decodeText(p.GetString()));
        s.setATpartners(i, names.join(QStringLiteral(", ")));
    }
}

} // namespace

QByteArray profileRequest(const QByteArray& user, bool inBot) {
    Packet p;
    p.InsertDWORD(1); // accounts
    p.InsertDWORD(std::size(kProfileKeys));
    // This id tells the two uses apart when the reply arrives: ProfileLookup shows the fields for
    // kShownRequest and queues them for the channel otherwise.
    p.InsertDWORD(inBot ? kShownRequest : 0);
    p.InsertNTString(user);
    for (const char* key : kProfileKeys)
        p.InsertNTString(key);
    return p.GetData();
}

ProfileReply decodeProfileReply(const QByteArray& body) {
    Packet p = reader(body);
    p.Skip(8);
    ProfileReply r;
    r.requestId = dword(p);
    r.sex = p.GetString();
    r.location = p.GetString();
    r.description = p.GetString();
    return r;
}

QByteArray ladderRequest(std::uint32_t cookie, const QByteArray& user, bool frozenThrone) {
    Packet p;
    p.InsertByte(kUserStatsSubcommand);
    p.InsertDWORD(cookie);
    p.InsertNTString(user);
    // The product code is four bytes with no closing zero, unlike the user name before it.
    p.InsertNonNTString(frozenThrone ? QByteArrayLiteral("PX3W") : QByteArrayLiteral("3RAW"));
    return p.GetData();
}

LadderReply decodeLadderReply(const QByteArray& afterSubcommand) {
    Packet p = reader(afterSubcommand);
    LadderReply r;
    // ProfileLookup matches this cookie with its pending requests, after the whole reply has been
    // decoded.
    r.cookie = dword(p);
    p.Skip(4); // the icon
    readLadders(p, r.stats);
    readRaces(p, r.stats);
    readTeams(p, r.stats);
    return r;
}

} // namespace profiles
