#pragma once

#include "social/clanlist.h"
#include "social/clanport.h"
#include "social/shamanrotation.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>

class Packet;

// The Warcraft III clan of the bot: its member list, every clan request, the replies
// reported in the chat view or the channel, automatic answers to invitations, and the
// shaman rotation of a chieftain. It exists only while the bot is logged on as
// Warcraft III or The Frozen Throne.
class War3Parse {
public:
    // Where a request's result goes: nowhere, the channel, or the chat view.
    enum Output { Quiet = 2, Channel = 3, ChatView = 4 };

    // The rotation list outlives the clan object: it is the owner's file.
    War3Parse(ClanPort& port, ShamanRotation& rotation);

    // Requests; each cookie is the tick count at the call, unique among those waiting.
    void CreateClan(const QString& tag, const QString& name);
    void WC3Invite(const QString& name);
    void WC3Remove(const QString& name);
    void WC3quit(const QString& name) { WC3Remove(name); }
    void WC3ChangeToPeon(const QString& name, int output);
    void WC3ChangeToGrunt(const QString& name, int output);
    void WC3ChangeToShaman(const QString& name, int output);
    void WC3ChangeToChief(const QString& name, int output);
    void requestClanList();
    // The message of the day: 4 shows it in the chat view, anything else says it.
    void requestMotd(std::uint32_t cookie);
    void WC3message(const QString& message);

    // A whole message (header included) the dispatcher did not handle; true when it was
    // a clan message this object understood. Reads past the end raise.
    bool ParseClanInfo(const QByteArray& message);

    // Promotes listed members into the free shaman places before a disconnect.
    void shamanTopUp();

    const QString& myClan() const { return m_myClan; }
    std::uint8_t BotRank() const { return m_botRank; }
    bool amLeader() const { return m_botRank == 3 || m_botRank == 4; }
    bool AcceptInvite() const { return m_acceptInvite; }
    void setAcceptInvite(bool accept) { m_acceptInvite = accept; }
    const ClanList& cl() const { return m_list; }
    std::size_t pendingRequests() const { return m_userCol.size(); }

private:
    std::uint32_t nextCookie();
    void send(std::uint8_t id, const QByteArray& body);
    void changeRank(const QString& name, std::uint8_t rank, int output, const QString& word);
    void report(const QString& text, Rgb color, int output, int queuePriority);
    void rotate(const QString& name, std::uint8_t rank, bool online);
    // Several pieces on one line.
    void line(std::initializer_list<std::pair<QString, Rgb>> pieces);
    void acceptOrDecline(std::uint8_t id, std::uint32_t cookie, const QByteArray& tag,
                         const QByteArray& inviter);

    bool onFindCandidates(Packet& p);
    bool onInviteMultiple(Packet& p);
    bool onCreationInvitation(Packet& p);
    bool onDisband(Packet& p);
    bool onMakeChieftain(Packet& p);
    bool onClanInfo(Packet& p);
    bool onQuitNotify(Packet& p);
    bool onInvitation(Packet& p);
    bool onRemoveMember(Packet& p);
    bool onInvitationResponse(Packet& p);
    bool onRankChange(Packet& p);
    bool onMotd(Packet& p);
    bool onMemberList(Packet& p);
    bool onMemberRemoved(Packet& p);
    bool onStatusChange(Packet& p);
    bool onMemberRankChange(Packet& p);

    ClanPort& m_port;
    QString m_myClan;
    std::uint8_t m_botRank = 0;
    bool m_acceptInvite = false;
    ClanList m_list;
    ShamanRotation& m_rotation;
    bool m_rotating = true; // off while a top-up runs
    // Per request waiting for its reply: the member, the output and the rank word.
    QHash<std::uint32_t, QString> m_userCol;
    QHash<std::uint32_t, int> m_messOutput;
    QHash<std::uint32_t, QString> m_rankChange;
    std::uint32_t m_tickTimer = 0;
    QString m_newTag, m_newName; // of a clan being created
};
