#pragma once

#include <QString>
#include <cstdint>

// Every option of settings.ini; each field is named as its key.
// The member initialisers are the defaults.
struct BotSettings {
    // [Ops]
    std::int16_t RepeatBan = 1;
    bool SpamBan = true;
    bool RejoinBan = true;
    bool MassLoadBan = true;
    bool IPBan = false;
    bool FastTalkBan = true;
    bool IgnoreGuests = false;
    bool SmartBan = true;
    bool BotBan = false;
    std::uint8_t PassDelay = 15;
    QString Password; // secret: stored protected, never shown
    std::uint8_t LoadUpper = 0;
    std::uint8_t LoadLower = 0;
    bool Clientban = false;
    bool WC3 = false;
    bool TFT = false;
    bool D2 = false;
    bool LoD = false;
    bool SC = false;
    bool BW = false;
    bool WC2 = false;
    bool KoY = false;
    bool KoYK = false;
    bool KoYB = false;
    bool KoYTB = false;
    bool Peonban = false;
    bool PeonbanBan = false;
    bool PeonbanTB = true;
    std::int32_t PBExempted = 100;
    std::int32_t PBTBLength = 45;
    bool QuietTime = false;
    std::int16_t QTPun = 1;
    bool RemoveIdles = false;
    bool BanIdles = false;
    double IdleSeconds = 0;

    // [GreetIdle]
    bool IdleOn = false; // the key is "IdleOn?"
    std::int32_t IdleTime = 60000;
    bool GreetOn = true;
    QString IdleMsg;
    QString GreetMsg;

    // [Options]
    std::int16_t FontSize = 8;
    bool Logging = false;
    std::int16_t CommandMode = 2;
    bool ChatWindow = true;
    bool JoinLeaveMsg = true;
    bool WhisperCmds = false;
    bool UseMilli = false;
    bool RanksFile = false;
    bool GetNews = true;
    std::uint8_t FilterColor = 0;
    QString ForwardWhisper;
    std::int32_t FloodFilterDelay = 200;
    bool UseProxy = false;
    QString Proxy;
    std::int32_t ProxyPort = 0;
    bool WhisperUnbanned = true;
    bool AutoRejoin = false;
    QString BackupChannel;
    QString Player = QStringLiteral("iTunes"); // "iTunes" or "Winamp"
    bool LogCommands = false;
    bool ShowFriendMsgs = false;
    bool CopyFriendLocation = false;
    // [Options], not written by SaveSettings
    QString Profile;
    std::int16_t StartStatus = 0;
    bool UseRealm = false;
    QString RealmChar;

    // [LastSeen]
    bool Enabled = true;
    std::int16_t MaxUsers = 20;
    std::int16_t ReqAccess = 20;
    bool Autosave = true;

    // [Clan]
    QString AutoSafeTag;
    std::int16_t LevelBan = 0;
    std::int16_t LevelKick = 0;
    QString LevelMessage;
    bool DisClan = true;
    bool AutoClanRank = false;
    bool ClanRankChange = false;
    bool RotateShaman = false;
};
