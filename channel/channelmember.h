#pragma once

#include <QString>
#include <cstdint>

// One member of the channel the bot is in.
struct ChannelMember {
    QString Username;          // the working name (a Diablo II character's account part)
    std::int32_t Ping = 0;
    std::uint32_t Flags = 0;
    QString Clan;
    QString RawStatString;
    QString ParsedStatString;  // the statstring's display text
    QString Product;           // in reading order: STAR, W3XP, ...
    QString Race;
    QString Tier;
    std::uint32_t JoinedTime = 0;
    std::uint32_t LastTalk = 0;
    QString Icon;
};

// What a statstring tells about a member, for the list and its tooltip.
struct StatstringInfo {
    QString display;
    QString clan;
    QString race;
    QString tier;
    QString icon;
};
