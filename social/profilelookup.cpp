#include "social/profilelookup.h"

#include "core/clock.h"
#include "core/text.h"
#include "social/profilemessages.h"

namespace {

// Line breaks in a profile field would let another user's text start a line of its own,
// a command included, when the field is said in the channel.
QString said(const QByteArray& value) {
    return oneLine(decodeText(value));
}

} // namespace

void ProfileLookup::requestProfile(const QString& user, bool inBot) {
    m_port.sendMessage(profiles::SID_READUSERDATA, profiles::profileRequest(user.toUtf8(), inBot));
}

void ProfileLookup::requestUserStats(const QString& user, bool frozenThrone) {
    // The cookie is the tick count; two requests in one tick must not share one.
    std::uint32_t cookie = m_clock.tickCount();
    while (m_pending.count(cookie) != 0)
        ++cookie;
    m_pending[cookie] = Pending{user, frozenThrone};
    m_port.sendMessage(profiles::SID_WARCRAFTGENERAL,
                       profiles::ladderRequest(cookie, user.toUtf8(), frozenThrone));
}

bool ProfileLookup::onProfileReply(const QByteArray& body) {
    const profiles::ProfileReply reply = profiles::decodeProfileReply(body);
    if (reply.requestId == profiles::kShownRequest) {
        const std::pair<const char*, const QByteArray*> fields[] = {
            {"Sex:\t\t", &reply.sex},
            {"Location:\t", &reply.location},
            {"Description:\r\n", &reply.description},
        };
        for (const auto& [label, value] : fields) {
            m_port.addChatPiece(QString::fromLatin1(label), Color::Yellow);
            m_port.addChat(decodeText(*value), Color::White);
        }
        return true;
    }
    m_port.queueLine("[Sex] " + said(reply.sex), 1);
    m_port.queueLine("[Location] " + said(reply.location), 1);
    m_port.queueLine("[Description] " + said(reply.description), 1);
    return true;
}

bool ProfileLookup::onUserStats(const QByteArray& afterSubcommand) {
    profiles::LadderReply reply = profiles::decodeLadderReply(afterSubcommand);
    const auto found = m_pending.find(reply.cookie);
    if (found == m_pending.end()) return false;
    const Pending asked = found->second;
    m_pending.erase(found);
    if (m_statsHandler) m_statsHandler(asked.user, asked.frozenThrone, reply.stats);
    return true;
}
