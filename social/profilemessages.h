#pragma once

#include "social/wcuserstats.h"

#include <QByteArray>

#include <cstdint>

// The profile and ladder messages of the Battle.net connection: the requests' bodies and
// the replies decoded from theirs, without touching any state. Short replies read as
// empty values from where they end.
namespace profiles {

constexpr std::uint8_t SID_READUSERDATA = 0x26;
constexpr std::uint8_t SID_WARCRAFTGENERAL = 0x44;
constexpr std::uint8_t kUserStatsSubcommand = 4;
// The request id of a lookup the bot shows rather than says.
constexpr std::uint32_t kShownRequest = 1;

struct ProfileReply {
    std::uint32_t requestId = 0;
    QByteArray sex, location, description;
};

// SID_READUSERDATA for one account and the three profile keys.
QByteArray profileRequest(const QByteArray& user, bool inBot);
ProfileReply decodeProfileReply(const QByteArray& body);

// SID_WARCRAFTGENERAL, user statistics, of Reign of Chaos or The Frozen Throne.
QByteArray ladderRequest(std::uint32_t cookie, const QByteArray& user, bool frozenThrone);

struct LadderReply {
    std::uint32_t cookie = 0;
    WCUserStats stats;
};
// Decodes the bytes after the subcommand byte.
LadderReply decodeLadderReply(const QByteArray& afterSubcommand);

} // namespace profiles
