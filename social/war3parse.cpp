/*
 * Sends the bot's clan requests and turns the server's clan messages into chat lines, queued
 * lines, script events and updates of the member list and the bot's own rank. Most requests about
 * a member store the name under a fresh cookie, and the handler of the reply takes it out again to
 * word the result. ParseClanInfo is the entry point for incoming messages. Member list and status
 * messages also feed the shaman rotation, whose decisions go back out as ordinary rank changes, so
 * the list and the bot's rank have to be current before the rotation is asked.
 */
#include "social/war3parse.h"

#include "core/text.h"
#include "net/packet.h"
#include "social/clanmessages.h"
#include "net/bnetstreamcutter.h"

namespace {

using namespace clan;

// Serves both as the smallest candidate count that is accepted and as the exact number of names
// sent, so the two cannot drift apart.
constexpr int kFoundingMembers = 9;
const QString kBehaviour = QStringLiteral(" (use /acceptinvite or /declineinvite to change this behavior).");

QByteArray dword(std::uint32_t v) {
    return Packet::MakeDWORD(v);
}
QByteArray nt(const QString& text) {
    return text.toUtf8() + '\0';
}
QString text(Packet& p) {
    return decodeText(p.GetString());
}
std::uint32_t readDword(Packet& p) {
    return std::uint32_t(p.GetDWORD());
}

} // namespace

War3Parse::War3Parse(ClanPort& port, ShamanRotation& rotation)
    : m_port(port), m_rotation(rotation) {}

// Starts from the tick count and steps past cookies that still wait for a reply. Two invitations
// within one tick would otherwise share a key and the second name would overwrite the first: if
// 5000 is pending, the next request gets 5001. Requests that store nothing, such as the member
// list, do not reserve their cookie.
std::uint32_t War3Parse::nextCookie() {
    std::uint32_t cookie = m_port.tickCount();
    while (m_userCol.contains(cookie) || m_messOutput.contains(cookie))
        ++cookie;
    m_tickTimer = cookie;
    return cookie;
}

void War3Parse::send(std::uint8_t id, const QByteArray& body) {
    m_port.sendMessage(id, body);
}

// Writes one chat line in several colors. Every piece but the last leaves the line open, and the
// last one closes it through addChat. At least one piece is required, because the position of the
// last is taken before the loop.
void War3Parse::line(std::initializer_list<std::pair<QString, Rgb>> pieces) {
    const auto last = pieces.end() - 1;
    for (auto it = pieces.begin(); it != pieces.end(); ++it) {
        if (it == last)
            m_port.addChat(it->first, it->second);
        else
            m_port.addChatPiece(it->first, it->second);
    }
}

// Requests ---

void War3Parse::CreateClan(const QString& tag, const QString& name) {
    if (tag.size() < 2 || tag.size() > 4) {
        m_port.addChat(QStringLiteral("Invalid Clan Tag, length must be between 2-4 characters."),
                       Color::Red);
        return;
    }
    // The tag and name are kept because the candidate reply does not bring them back, and
    // onFindCandidates needs both for the mass invitation. Another CreateClan before that reply
    // replaces them.
    m_newTag = tag;
    m_newName = name;
    send(SID_CLANFINDCANDIDATES, dword(nextCookie()) + MakeClanDWORDString(tag));
    m_port.addChat(QStringLiteral("[Clan Creation] Checking status of clan tag and looking for "
                                  "potential candidates..."),
                   Color::Yellow);
}

void War3Parse::WC3Invite(const QString& name) {
    const std::uint32_t cookie = nextCookie();
    // Stored before sending, since onInvitation reads only a cookie and a status and has to get
    // the name from here.
    m_userCol[cookie] = name;
    send(SID_CLANINVITATION, dword(cookie) + nt(name));
}

void War3Parse::WC3Remove(const QString& name) {
    const std::uint32_t cookie = nextCookie();
    m_userCol[cookie] = name;
    send(SID_CLANREMOVEMEMBER, dword(cookie) + nt(name));
}

// Common path of the peon, grunt and shaman changes. The name, the output target and the word for
// the result are stored under one cookie, and onRankChange removes all three together. The word is
// settled now, while the list still holds the rank from before the change; by the time of the
// reply it may already show the new one.
void War3Parse::changeRank(const QString& name, std::uint8_t rank, int output,
                           const QString& word) {
    const std::uint32_t cookie = nextCookie();
    m_userCol[cookie] = name;
    m_messOutput[cookie] = output;
    m_rankChange[cookie] = word;
    send(SID_CLANRANKCHANGE, dword(cookie) + nt(name) + char(rank));
}

void War3Parse::WC3ChangeToPeon(const QString& name, int output) {
    // Relies on the rank constants rising with the rank. A current rank below Grunt is worded as a
    // promotion, Grunt or higher as a demotion. The word only affects the message; the server is
    // sent just the target rank.
    const bool up = m_list.find(name).rank < Grunt;
    changeRank(name, Peon, output, up ? QStringLiteral("promoted") : QStringLiteral("demoted"));
}

void War3Parse::WC3ChangeToGrunt(const QString& name, int output) {
    const bool up = m_list.find(name).rank < Shaman;
    changeRank(name, Grunt, output, up ? QStringLiteral("promoted") : QStringLiteral("demoted"));
}

void War3Parse::WC3ChangeToShaman(const QString& name, int output) {
    changeRank(name, Shaman, output, QStringLiteral("promoted"));
}

void War3Parse::WC3ChangeToChief(const QString& name, int output) {
    const std::uint32_t cookie = nextCookie();
    m_userCol[cookie] = name;
    // No word goes into m_rankChange here, because onMakeChieftain has its own texts.
    m_messOutput[cookie] = output;
    send(SID_CLANMAKECHIEFTAIN, dword(cookie) + nt(name));
}

void War3Parse::requestClanList() {
    // Nothing is stored under this cookie, and onMemberList skips the field, so any member list
    // that arrives is taken as the current one.
    send(SID_CLANMEMBERLIST, dword(nextCookie()));
}

// The cookie is not a unique number here but a routing mark: onMotd compares the one in the reply
// with ChatView to choose between the chat view and the outgoing queue. It must therefore not come
// from nextCookie.
void War3Parse::requestMotd(std::uint32_t cookie) {
    send(SID_CLANMOTD, dword(cookie));
}

void War3Parse::WC3message(const QString& message) {
    requestMotd(5);
    send(SID_CLANSETMOTD, dword(0) + nt(message));
    // Has to follow the set request, as a request sent ahead of it can only bring back the earlier
    // text.
    requestMotd(5);
}

void War3Parse::shamanTopUp() {
    if (!m_port.rotateShaman() || m_botRank != Chieftain) return;
    // While this is off, rotate does nothing, so a member update handled during the loop cannot
    // add changes of its own to the promotions being sent. It is switched back on right after the
    // last request, without waiting for the replies.
    m_rotating = false;
    for (const ShamanRotation::Change& c : m_rotation.topUp(m_list))
        WC3ChangeToShaman(c.name, Quiet);
    m_rotating = true;
}

// Asks the rotation about one member's change and sends what it decides. The caller must have put
// the change into m_list first, because check looks up ranks and online states there. Requests go
// out as Quiet, so their results are not announced.
void War3Parse::rotate(const QString& name, std::uint8_t rank, bool online) {
    if (!m_port.rotateShaman() || !m_rotating) return;
    for (const ShamanRotation::Change& c : m_rotation.check(m_list, m_botRank, name, rank, online)) {
        // check yields only Shaman and Grunt, so everything that is not a promotion to shaman is a
        // demotion to grunt.
        if (c.rank == Shaman)
            WC3ChangeToShaman(c.name, Quiet);
        else
            WC3ChangeToGrunt(c.name, Quiet);
    }
}

// The color counts only in the chat view and the priority only in the queue. Any output other than
// Channel goes to the chat view, so a caller that wants silence has to return before calling this.
void War3Parse::report(const QString& text, Rgb color, int output, int queuePriority) {
    if (output == Channel)
        m_port.queueLine(text, queuePriority);
    else
        m_port.addChat(text, color);
}

// Replies ---

bool War3Parse::ParseClanInfo(const QByteArray& message) {
    Packet p;
    p.SetData(message);
    p.RaiseOverflowErrors = true;
    // Must come before the id is read, since at(1) needs at least two bytes. False means that the
    // message was too short, had an id not listed below or carried a status its handler does not
    // know.
    if (message.size() < BnetStreamCutter::kHeaderSize) return false;
    const auto id = std::uint8_t(message.at(1));
    // Each handler starts reading at the first byte of the body, so its reads must follow the
    // field order of its message exactly.
    p.Skip(BnetStreamCutter::kHeaderSize);
    switch (id) {
    case SID_CLANFINDCANDIDATES: return onFindCandidates(p);
    case SID_CLANINVITEMULTIPLE: return onInviteMultiple(p);
    case SID_CLANCREATIONINVITATION: return onCreationInvitation(p);
    case SID_CLANDISBAND: return onDisband(p);
    case SID_CLANMAKECHIEFTAIN: return onMakeChieftain(p);
    case SID_CLANINFO: return onClanInfo(p);
    case SID_CLANQUITNOTIFY: return onQuitNotify(p);
    case SID_CLANINVITATION: return onInvitation(p);
    case SID_CLANREMOVEMEMBER: return onRemoveMember(p);
    case SID_CLANINVITATIONRESPONSE: return onInvitationResponse(p);
    case SID_CLANRANKCHANGE: return onRankChange(p);
    case SID_CLANMOTD: return onMotd(p);
    case SID_CLANMEMBERLIST: return onMemberList(p);
    case SID_CLANMEMBERREMOVED: return onMemberRemoved(p);
    case SID_CLANMEMBERSTATUSCHANGE: return onStatusChange(p);
    case SID_CLANMEMBERRANKCHANGE: return onMemberRankChange(p);
    default: return false;
    }
}

bool War3Parse::onFindCandidates(Packet& p) {
    const std::uint32_t cookie = readDword(p);
    const std::uint8_t status = p.GetByte();
    const int count = p.GetByte();
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(text(p));
    // Turns false only for a status outside the list. The candidates are still shown in that case,
    // and the caller learns of it through the return value.
    bool known = true;
    switch (status) {
    case 0:
        if (count < kFoundingMembers) {
            m_port.addChat(QStringLiteral("[Clan] Not enough candidates were found (9 required).  "
                                          "Candidates must be in the same channel and not already "
                                          "in a clan."),
                           Color::Orange);
        } else {
            // At least nine names are present here, so the cut leaves exactly as many as the count
            // byte in the body announces. With 12 candidates the first nine are invited, in the
            // order the server listed them.
            names = names.mid(0, kFoundingMembers);
            QByteArray body = dword(cookie) + nt(m_newName) + MakeClanDWORDString(m_newTag) +
                              char(kFoundingMembers);
            for (const QString& name : names)
                body += nt(name);
            send(SID_CLANINVITEMULTIPLE, body);
            m_port.addChat(QStringLiteral("[Clan] Inviting users..."), Color::Cyan);
        }
        break;
    case 1: m_port.addChat(QStringLiteral("[Clan] Clan tag already in use."), Color::Orange); break;
    case 2:
        m_port.addChat(QStringLiteral("[Clan] You have already created a clan within the minimum "
                                      "time period."),
                       Color::Orange);
        break;
    case 3:
        m_port.addChat("[Clan] Not enough members to create the clan (" + QString::number(count) + ").",
                       Color::Orange);
        break;
    case 8:
        m_port.addChat(QStringLiteral("[Clan] You cannot create a clan (already in a clan)."),
                       Color::Orange);
        break;
    case 10: m_port.addChat(QStringLiteral("[Clan] Invalid clan tag."), Color::Orange); break;
    default:
        m_port.addChat("[Clan] Unknown clan invitation list status code (" +
                           QString::number(status) + ").",
                       Color::Orange);
        known = false;
        break;
    }
    m_port.addChat("[Clan] Found " + QString::number(count) + " users:", Color::Yellow);
    for (const QString& name : names)
        m_port.addChat('\t' + name, Color::Cyan);
    return known;
}

bool War3Parse::onInviteMultiple(Packet& p) {
    // The cookie is passed over because nothing was stored for the mass invitation.
    p.Skip(4);
    const std::uint8_t status = p.GetByte();
    bool known = true;
    switch (status) {
    case 0: m_port.addChat(QStringLiteral("[Clan] Clan mass invite success!"), Color::Green); break;
    case 4:
        m_port.addChat(QStringLiteral("[Clan] Clan mass invite failed - a user wasn't in the "
                                      "channel or is already in a clan."),
                       Color::Orange);
        break;
    case 5:
        m_port.addChat(QStringLiteral("[Clan] Clan mass invite failed - a user declined."),
                       Color::Orange);
        break;
    case 10: m_port.addChat(QStringLiteral("[Clan] Invalid clan tag."), Color::Orange); break;
    case 11: m_port.addChat(QStringLiteral("[Clan] Invalid clan name."), Color::Orange); break;
    default:
        m_port.addChat(QStringLiteral("[Clan] Unknown mass invite response."), Color::Orange);
        known = false;
        break;
    }
    // The names are read after any status, not just the failures, and an empty list simply adds no
    // lines.
    const QList<QByteArray> failed = p.GetStringList();
    if (!failed.isEmpty()) {
        m_port.addChat(QStringLiteral("Failed names: "), Color::Orange);
        for (const QByteArray& name : failed)
            m_port.addChat('\t' + decodeText(name), Color::Magenta);
    }
    return known;
}

// Answers both kinds of invitation, to found a clan and to join one, according to the single
// setting m_acceptInvite. The cookie, tag and inviter go back as they were received, followed by 6
// for accepting or 5 for declining. The chat line is left open after the verdict so that the hint
// about the setting completes it.
void War3Parse::acceptOrDecline(std::uint8_t id, std::uint32_t cookie, const QByteArray& tag,
                                const QByteArray& inviter) {
    send(id, dword(cookie) + tag + inviter + '\0' + char(m_acceptInvite ? 6 : 5));
    if (m_acceptInvite)
        m_port.addChatPiece(QStringLiteral("[Clan] Accepted the invitation"), Color::Cyan);
    else
        m_port.addChatPiece(QStringLiteral("[Clan] Declined the invitation"), Color::Red);
    m_port.addChat(kBehaviour, Color::Silver);
}

bool War3Parse::onCreationInvitation(Packet& p) {
    m_port.addChat(QStringLiteral("[Clan] You have been invited to create a clan!"),
                   Color::LightGreen);
    const std::uint32_t cookie = readDword(p);
    // The tag and the inviter stay raw bytes because the answer has to repeat them; they are
    // decoded only for display.
    const QByteArray tag = p.GetFixedString(4);
    const QString name = text(p);
    const QByteArray inviter = p.GetString();
    const int count = p.GetByte();
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(text(p));
    m_port.addChat("[Clan] Clan " + name + " [" + readClanTag(tag) + "]", Color::Yellow);
    m_port.addChat("[Clan] Invited by: " + decodeText(inviter) + "; inviting " +
                       QString::number(count) + " total users.",
                   Color::White);
    for (int i = 0; i + 1 < names.size(); ++i)
        m_port.addChat('\t' + names[i], Color::Magenta);
    acceptOrDecline(SID_CLANCREATIONINVITATION, cookie, tag, inviter);
    return true;
}

bool War3Parse::onDisband(Packet& p) {
    p.Skip(4);
    switch (p.GetByte()) {
    case 0: m_port.addChat(QStringLiteral("[Clan] Clan successfully disbanded."), Color::Cyan); return true;
    case 2:
        m_port.addChat(QStringLiteral("[Clan] Clan cannot be disbanded because it is less than 7 "
                                      "days old."),
                       Color::Orange);
        return true;
    case 7:
        m_port.addChat(QStringLiteral("[Clan] You are not authorized to disband the clan."),
                       Color::Orange);
        return true;
    default:
        m_port.addChat(QStringLiteral("[Clan] Unknown clan disbanding status."), Color::Orange);
        return false;
    }
}

bool War3Parse::onMakeChieftain(Packet& p) {
    const std::uint32_t cookie = readDword(p);
    // take removes the entry while reading it, which also frees the cookie for nextCookie. For a
    // cookie that was never stored it gives an empty name, and the output falls back to 0.
    const QString name = m_userCol.take(cookie);
    const int output = m_messOutput.take(cookie);
    switch (p.GetByte()) {
    case 0:
        report("[Clan] Chieftain status was successfully transferred to " + name + ".", Color::Cyan,
               output, 2);
        return true;
    case 1: {
        QString failed = QStringLiteral("[Clan] Chieftain status transfer failed. ");
        // Status 1 brings no reason, so the local member list is asked for one. Chopping two
        // characters removes the closing ". ", and the text then runs on as "transfer failed
        // because NAME is still in his probation period."
        if (m_list.find(name).rank == Probation) {
            failed.chop(2);
            failed += " because " + name + " is still in his probation period.";
        }
        report(failed, Color::Orange, output, 2);
        return true;
    }
    default:
        report(QStringLiteral("[Clan] Chieftain transfer failed for an unknown reason."),
               Color::Orange, output, 2);
        return false;
    }
}

bool War3Parse::onClanInfo(Packet& p) {
    p.Skip(1);
    m_myClan = readClanTag(p.GetFixedString(4));
    // Set before the member list is requested, because the rotation run for each member in that
    // list acts only when this rank is Chieftain.
    m_botRank = p.GetByte();
    m_port.addChat("[Clan] You are a " + ClanRankStr(m_botRank) + " in Clan " + m_myClan + ".",
                   Color::Cyan);
    m_port.raiseScriptEvent(QStringLiteral("Event_BotClanInfo"), {m_myClan, ClanRankStr(m_botRank)});
    m_port.setClanTabEnabled(true);
    requestClanList();
    return true;
}

bool War3Parse::onQuitNotify(Packet& p) {
    p.Skip(1);
    // shamanTopUp and the rotation both test this rank, so the old value must not outlive the
    // membership.
    m_botRank = 0;
    m_myClan.clear();
    m_port.addChat(QStringLiteral("[Clan] You have left the clan or have been removed"),
                   Color::Orange);
    m_port.raiseScriptEvent(QStringLiteral("Event_BotRemovedFromClan"), {});
    return true;
}

bool War3Parse::onInvitation(Packet& p) {
    // Taken before the status is looked at, so every outcome, the unknown one included, clears the
    // pending entry.
    const QString name = m_userCol.take(readDword(p));
    switch (p.GetByte()) {
    case 0: m_port.addChat("[Clan] " + name + " accepted the Clan Invitation!", Color::Green); return true;
    case 1: m_port.addChat("[Clan] An invalid invitation was sent to " + name + ".", Color::Orange); return true;
    case 4: m_port.addChat("[Clan] " + name + " has rejected the Clan Invitation.", Color::Orange); return true;
    case 5:
        m_port.addChat("[Clan] Clan Invitation failed (" + name +
                           " is not in the channel, is already in a clan, or the invitation was rejected).",
                       Color::Orange);
        return true;
    case 7:
        m_port.addChat(QStringLiteral("[Clan] Clan Invitation failed (you do not have invite privileges)."),
                       Color::Orange);
        return true;
    case 8: m_port.addChat("[Clan] Clan Invitation failed (cannot invite " + name + ").", Color::Orange); return true;
    case 9: m_port.addChat(QStringLiteral("[Clan] Clan Invitation failed (clan is full)."), Color::Orange); return true;
    default:
        m_port.addChat(QStringLiteral("[Clan] Clan Invitation failed (unknown reason)."), Color::Orange);
        return false;
    }
}

bool War3Parse::onRemoveMember(Packet& p) {
    const QString name = m_userCol.take(readDword(p));
    switch (p.GetByte()) {
    case 0: m_port.addChat("[Clan] " + name + "'s successfully removed from clan!", Color::Green); return true;
    case 1: m_port.addChat("[Clan] Failed to remove " + name + ".", Color::Orange); return true;
    case 7:
        m_port.addChat("[Clan] Clan user removal failed (you do not have permission to remove " +
                           name + ").",
                       Color::Orange);
        return true;
    case 8:
        m_port.addChat(QStringLiteral("[Clan] Clan user removal failed (you cannot remove users "
                                      "from the clan during their probation period)."),
                       Color::Orange);
        return true;
    default:
        m_port.addChat("[Clan] Failed to remove " + name + " (unknown reason).", Color::Orange);
        return false;
    }
}

bool War3Parse::onInvitationResponse(Packet& p) {
    const std::uint32_t cookie = readDword(p);
    const QByteArray tag = p.GetFixedString(4);
    const QString clanName = text(p);
    const QByteArray inviter = p.GetString();
    const QString shownTag = readClanTag(tag);
    line({{QStringLiteral("[Clan] You have been invited to join "), Color::Yellow},
          {"Clan " + clanName, Color::Cyan},
          {QStringLiteral(" ["), Color::Yellow},
          {shownTag, Color::Silver},
          {QStringLiteral("] by "), Color::Yellow},
          {decodeText(inviter), Color::LightGreen},
          {QStringLiteral("."), Color::Yellow}});
    acceptOrDecline(SID_CLANINVITATIONRESPONSE, cookie, tag, inviter);
    // Raised on the bot's own acceptance, once the answer has been handed over for sending; no
    // confirmation from the server is awaited. A declined invitation raises nothing.
    if (m_acceptInvite)
        m_port.raiseScriptEvent(QStringLiteral("Event_BotJoinedClan"),
                                {shownTag, clanName, decodeText(inviter)});
    return true;
}

bool War3Parse::onRankChange(Packet& p) {
    const std::uint32_t cookie = readDword(p);
    const std::uint8_t status = p.GetByte();
    // A reply that matches no pending request is dropped without a message, and it still counts as
    // understood. There would be neither a name nor an output target to report it with.
    if (!m_userCol.contains(cookie) && !m_messOutput.contains(cookie)) return true;
    const QString name = m_userCol.take(cookie);
    const int output = m_messOutput.take(cookie);
    const QString word = m_rankChange.take(cookie);
    QString result;
    bool known = true;
    switch (status) {
    case 0: result = name + " was successfully " + word + "!"; break;
    case 1: result = name + "'s rank change failed."; break;
    case 2: result = name + "'s rank change failed (still in probation period)."; break;
    case 7: result = name + " rank change failed (you are not authorized to perform that rank change)."; break;
    case 8: result = QStringLiteral("User rank change failed (you are not allowed to perform that rank change)"); break;
    default:
        result = "Unknown user " + word + " return.";
        known = false;
        break;
    }
    // Comes after the three entries have been taken, so the silent requests of the rotation leave
    // nothing behind in the maps. An unknown status is still passed on to the caller.
    if (output == Quiet) return known;
    // Does not go through report because only the chat view gets the "[Clan]" prefix; the queued
    // line carries the bare result.
    if (output == Channel)
        m_port.queueLine(result, 1);
    else
        m_port.addChat("[Clan] " + result, status == 0 ? Color::Green : Color::Orange);
    return known;
}

bool War3Parse::onMotd(Packet& p) {
    const std::uint32_t cookie = readDword(p);
    p.Skip(4);
    const QString message = text(p);
    // requestMotd chose this cookie. Any value other than ChatView sends the text to the queue.
    if (cookie == ChatView)
        line({{QStringLiteral("[Clan] MOTD: "), Color::Cyan}, {message, Color::White}});
    else
        m_port.queueLine("MotD: " + oneLine(message), 1);
    return true;
}

bool War3Parse::onMemberList(Packet& p) {
    p.Skip(4);
    const int count = p.GetByte();
    if (m_port.disClan())
        line({{QStringLiteral("[Clan] Your clan has "), Color::Cyan},
              {QString::number(count), Color::Yellow},
              {QStringLiteral(" members."), Color::Cyan}});
    // The message holds the complete membership, so the old entries go first; otherwise members
    // who have since left would remain.
    m_list.clear();
    m_list.setCount(count);
    for (int i = 0; i < count; ++i) {
        const QString name = text(p);
        const std::uint8_t rank = p.GetByte();
        const std::uint8_t status = p.GetByte();
        const QString location = text(p);
        m_list.AddMember(name, rank, status, location);
        if (m_port.autoClanRank()) m_port.syncClanRank(name, ClanRankStr(rank));
        // Follows AddMember because the rotation looks this member up in the list. Status 1 counts
        // as online and every other value as offline, both here and in the script event.
        rotate(name, rank, status == 1);
        m_port.raiseScriptEvent(QStringLiteral("Event_ClanInfo"),
                                {name, QString::number(rank), status == 1});
    }
    m_port.drawClanList();
    // Must wait until the loop has read everyone, or members not yet added would be missing from
    // the names and look departed.
    if (m_port.autoClanRank()) m_port.removeDepartedClanMembers(m_list.NameArray());
    return true;
}

bool War3Parse::onMemberRemoved(Packet& p) {
    const QString name = text(p);
    // The entry goes before the redraw so that the view no longer shows it. The rotation is not
    // asked here, so a place freed by a removed shaman waits for a later update or for
    // shamanTopUp.
    m_list.DelMember(name);
    m_port.drawClanList();
    m_port.addChat("[Clan] " + name + " has been removed from the clan.", Color::Yellow);
    m_port.raiseScriptEvent(QStringLiteral("Event_ClanMemberLeaves"), {name});
    return true;
}

bool War3Parse::onStatusChange(Packet& p) {
    const QString name = text(p);
    const std::uint8_t rank = p.GetByte();
    const std::uint8_t status = p.GetByte();
    const QString location = text(p);
    // An update can arrive before any member list has. It is then neither stored nor shown, but
    // the script event is still raised.
    const bool listed = m_list.Count() != 0;
    if (listed) {
        // Has to precede rotate below. When a listed shaman goes offline, for instance, check goes
        // through the list for an online grunt to take the place, and it needs current states for
        // that.
        m_list.update(name, rank, status, location);
        m_port.drawClanList();
        if (m_port.disClan())
            line({{QStringLiteral("[Clan] Status update: "), Color::Cyan},
                  {name, Color::Yellow},
                  {QStringLiteral(" is now a "), Color::Cyan},
                  {ClanRankStr(rank), Color::Green},
                  {QStringLiteral(" and "), Color::Cyan},
                  {ClanStatusStr(status) + ' ' + location, Color::Cyan}});
    }
    // Requires a filled list as well as status 1, so before the list is loaded nobody counts as a
    // grunt who has just come online.
    const bool online = listed && status == 1;
    rotate(name, rank, online);
    m_port.raiseScriptEvent(QStringLiteral("Event_ClanMemberUpdate"),
                            {name, QString::number(rank), online});
    return true;
}

bool War3Parse::onMemberRankChange(Packet& p) {
    const std::uint8_t oldRank = p.GetByte();
    const std::uint8_t newRank = p.GetByte();
    const QString changer = text(p);
    // This message concerns the bot's own rank. Storing it lets the next rotation or top-up act on
    // it at once, for example after the bot has been made chieftain.
    m_botRank = newRank;
    // The message carries no status or location for the bot. It is entered as online, which it
    // must be to receive this, and with an empty location.
    m_list.update(m_port.currentUser(), newRank, 1, QString());
    m_port.drawClanList();
    line({{QStringLiteral("[Clan] "), Color::Cyan},
          {changer, Color::Yellow},
          {QStringLiteral(" changed your rank from "), Color::Cyan},
          {ClanRankStr(oldRank), Color::Green},
          {QStringLiteral(" to "), Color::Cyan},
          {ClanRankStr(newRank), Color::Green},
          {QStringLiteral("."), Color::Cyan}});
    m_port.raiseScriptEvent(QStringLiteral("Event_BotClanRankChanged"),
                            {changer, QString::number(oldRank), QString::number(newRank)});
    return true;
}
