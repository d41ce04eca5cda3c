#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// The Warcraft III clan messages: ids, the clan tag as it travels, and the rank and
// status texts.
namespace clan {

constexpr std::uint8_t SID_CLANFINDCANDIDATES = 0x70;
constexpr std::uint8_t SID_CLANINVITEMULTIPLE = 0x71;
constexpr std::uint8_t SID_CLANCREATIONINVITATION = 0x72;
constexpr std::uint8_t SID_CLANDISBAND = 0x73;
constexpr std::uint8_t SID_CLANMAKECHIEFTAIN = 0x74;
constexpr std::uint8_t SID_CLANINFO = 0x75;
constexpr std::uint8_t SID_CLANQUITNOTIFY = 0x76;
constexpr std::uint8_t SID_CLANINVITATION = 0x77;
constexpr std::uint8_t SID_CLANREMOVEMEMBER = 0x78;
constexpr std::uint8_t SID_CLANINVITATIONRESPONSE = 0x79;
constexpr std::uint8_t SID_CLANRANKCHANGE = 0x7A;
constexpr std::uint8_t SID_CLANSETMOTD = 0x7B;
constexpr std::uint8_t SID_CLANMOTD = 0x7C;
constexpr std::uint8_t SID_CLANMEMBERLIST = 0x7D;
constexpr std::uint8_t SID_CLANMEMBERREMOVED = 0x7E;
constexpr std::uint8_t SID_CLANMEMBERSTATUSCHANGE = 0x7F;
constexpr std::uint8_t SID_CLANMEMBERRANKCHANGE = 0x81;

enum Rank : std::uint8_t { Probation = 0, Peon = 1, Grunt = 2, Shaman = 3, Chieftain = 4 };

// A tag as the four bytes it travels as: reversed, blanks trimmed, zero bytes in front.
QByteArray MakeClanDWORDString(const QString& tag);
// Four received tag bytes back to the tag: reversed and cut at the first zero byte.
QString readClanTag(const QByteArray& wire);

// "Peon (probation)", "Peon", "Grunt", "Shaman", "Chieftan"; empty for other ranks.
QString ClanRankStr(int rank);
// "Offline", "Online", "In channel", "In a public game", "In a private game", else
// "Unknown status".
QString ClanStatusStr(int status);

} // namespace clan
