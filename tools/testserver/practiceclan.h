#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <functional>
#include <optional>

namespace testserver {

// The practice server's one Warcraft III clan: its tag, members and ranks, and its
// answers to the clan messages. Warcraft III clients that log on join it as chieftain
// when it has none, else as grunt.
class PracticeClan {
public:
    struct Member {
        QByteArray name;
        std::uint8_t rank = 2;
    };
    // Where a member is: 0 offline, 1 online, 2 in a channel (with its name).
    struct Presence {
        std::uint8_t status = 0;
        QByteArray location;
    };
    using Locate = std::function<Presence(const QByteArray& name)>;
    // A whole message for every clan member who is logged on as Warcraft III.
    using Broadcast = std::function<void(std::uint8_t id, const QByteArray& body)>;

    PracticeClan(QByteArray tag, QList<Member> members, QByteArray motd);

    // SID_CLANINFO for a client entering chat; the account joins the clan.
    QByteArray join(const QByteArray& account);
    // The reply to one clan message from `account`, or nothing for messages it does not
    // serve. Rank changes made are announced to the clan through `broadcast`.
    std::optional<QByteArray> answer(const QByteArray& account, std::uint8_t id,
                                     const QByteArray& body, const Locate& locate,
                                     const Broadcast& broadcast);

    const QList<Member>& members() const { return m_members; }
    // The tag as it travels: reversed, zero bytes in front.
    QByteArray wireTag() const;

private:
    Member* find(const QByteArray& name);

    QByteArray m_tag;
    QList<Member> m_members;
    QByteArray m_motd;
};

} // namespace testserver
