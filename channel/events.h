#pragma once

#include <QString>
#include <QVariantList>

#include <cstdint>
#include <functional>

class Bot;
class Packet;

// One SID_CHATEVENT as the server sent it, names and text decoded.
struct ChatEvent {
    std::uint32_t id = 0;
    std::uint32_t flags = 0;
    std::uint32_t ping = 0;
    QString rawName; // as the server sent it: a Diablo II user is character*account
    QString name;    // the working name: the part after the first "*", else all of it
    QString text;    // message, statstring or channel name, by event
};

// The chat events of the channel the bot is in: each SID_CHATEVENT is decoded and handed
// to one handler per event kind, which keeps the member list, shows the event, runs the
// protections, passes what users say to the commands and raises the scripts' event. The
// steps inside each handler run in a fixed order; later ones are skipped once an earlier
// one has acted on the user.
class Events {
public:
    enum EventId : std::uint32_t {
        ShowUser = 0x01,
        Join = 0x02,
        Leave = 0x03,
        WhisperFrom = 0x04,
        Talk = 0x05,
        Broadcast = 0x06,
        ChannelJoined = 0x07,
        FlagsUpdate = 0x09,
        WhisperSent = 0x0A,
        ChannelFull = 0x0D,
        ChannelMissing = 0x0E,
        ChannelRestricted = 0x0F,
        Info = 0x12,
        Error = 0x13,
        Emote = 0x17,
    };

    // Channel flag bits.
    static constexpr std::uint32_t kFlagBlizzRep = 0x01;
    static constexpr std::uint32_t kFlagOps = 0x02;
    static constexpr std::uint32_t kFlagServerOp = 0x08;
    static constexpr std::uint32_t kFlagUdpPlug = 0x10;
    static constexpr std::uint32_t kFlagSquelched = 0x20;
    // Any of these gives the bot operator status: classic servers mark operators 0x02,
    // today's mark them 0x08 and administrators 0x01.
    static constexpr std::uint32_t kOperatorFlags = kFlagBlizzRep | kFlagOps | kFlagServerOp;

    static constexpr int kEnteredChatFloodCharge = 300;
    static constexpr std::uint8_t SID_FRIENDSLIST = 0x65;

    // What other subsystems do inside the handlers. Each is optional: until its owner sets
    // it, the step does nothing (and the checks answer "did not act").
    struct Hooks {
        // RaiseScriptEvent: one named event with its arguments to every loaded script.
        std::function<void(const QString& event, const QVariantList& args)> RaiseScriptEvent;
        // The last-seen update of a user.
        std::function<void(const QString& name)> UpdateLastSeen;
        // DesignateHeir: designates `name`, or picks an heir when it is empty; answers
        // whether someone was designated.
        std::function<bool(const QString& name)> DesignateHeir;
        std::function<bool()> ShouldRejoinForOps;
        // Quiet time and remove-on-yell; each answers whether it acted on the speaker.
        std::function<bool(const QString& name, const QString& text)> CheckQuietTime;
        std::function<bool(const QString& name, const QString& text)> CheckYell;
        // The game's whispers: answers whether the text was one of the game's lines (it
        // has then handled it).
        std::function<bool(const QString& name, const QString& text)> HandleGameMessage;
        // The script object's copy of the bot's own channel flags.
        std::function<void(std::uint32_t flags)> SetBotFlags;
        // The timed moderation forgets a user's timeban.
        std::function<void(const QString& name)> ClearTimeban;
        // The clan object of a Warcraft III logon, made when there is none; the clan and
        // friends views emptied on entering chat.
        std::function<void()> CreateClan;
        std::function<void()> ClearSocialViews;
        // A server error line (the timed moderation learns that /designate is unknown).
        std::function<void(const QString& text)> ServerError;
    };

    explicit Events(Bot& bot);
    // Forgets the realm, the gateway, the last whispered command and the heir, as in a
    // new object.
    void resetState();

    Hooks& hooks() { return m_hooks; }

    // Decodes one chat event from a reader positioned after the header. A message too
    // short for its fields raises (the reader does), and the dispatcher reports it.
    static ChatEvent decode(Packet& p);

    // SID_CHATEVENT: decodes and handles one event. Unknown ids are ignored silently.
    bool OnChatEvent(Packet& p);
    void handle(const ChatEvent& e);

    // The server accepted the logon and the bot is in chat.
    void OnEnteredChat();

    void OnShowUser(const QString& name, std::uint32_t flags, const QString& statstring,
                    std::uint32_t ping);
    void OnUserLeave(const QString& name, std::uint32_t flags);
    void OnWhisperFrom(const QString& name, std::uint32_t flags, const QString& text);
    void OnTalk(const QString& name, std::uint32_t flags, const QString& text, std::uint32_t ping);
    void OnChannelJoined(const QString& channel);
    void OnFlagsUpdate(const QString& name, std::uint32_t flags, const QString& statstring,
                       std::uint32_t ping);
    void OnWhisperSent(const QString& name, std::uint32_t flags, const QString& text);
    void OnServerInfo(const QString& text);
    void OnServerError(const QString& text);
    void OnEmote(const QString& name, std::uint32_t flags, const QString& text);

    // Realm and gateway of the current logon, from the server address.
    const QString& realm() const { return m_realm; }
    const QString& gateway() const { return m_gateway; }
    static QString realmOf(const QString& serverAddress);
    static QString gatewayOf(const QString& realm);

    // The last whisper that began with the command trigger, else empty.
    const QString& lastWhisperedCommand() const { return m_lastWhisperedCommand; }

    // The heir of operator status that the timed moderation designated ("" for none).
    const QString& designatedHeir() const { return m_designatedHeir; }
    void setDesignatedHeir(const QString& name) { m_designatedHeir = name; }

private:
    // A user who joins and at once talks or leaves is not shown: a join flood.
    bool withinJoinFilter(const QString& name) const;
    // FloodMode, or a guest while guests are ignored: the event ends unrecorded.
    bool ignoredSpeaker(const QString& name) const;
    void onPlainJoin(const QString& name, std::uint32_t flags, const QString& statstring,
                     std::uint32_t ping);
    void raise(const char* event, const QVariantList& args);
    bool hasScripts() const { return bool(m_hooks.RaiseScriptEvent); }
    void updateLastSeen(const QString& name);
    bool designateHeir(const QString& name);
    bool shouldRejoinForOps() const;
    bool isDeveloperSpeaker(const QString& name) const;

    Bot& m_bot;
    Hooks m_hooks;
    QString m_realm;
    QString m_gateway;
    QString m_lastWhisperedCommand;
    QString m_designatedHeir;
};
