#include "social/friendssetup.h"

#include "commands/commanddispatcher.h"
#include "core/bot.h"
#include "net/bnetdispatcher.h"
#include "net/tcpconnection.h"
#include "social/friendslist.h"
#include "net/bnetstreamcutter.h"

void FriendsSetup::wire(Bot& bot, Friendslist& friends) {
    using Receive = bool (Friendslist::*)(const QByteArray&);
    const std::pair<std::uint8_t, Receive> handlers[] = {
        {friends::SID_FRIENDSLIST, &Friendslist::onFriendsList},
        {friends::SID_FRIENDSUPDATE, &Friendslist::onFriendsUpdate},
        {friends::SID_FRIENDSADD, &Friendslist::onFriendsAdd},
        {friends::SID_FRIENDSREMOVE, &Friendslist::onFriendsRemove},
        {friends::SID_FRIENDSPOSITION, &Friendslist::onFriendsPosition},
    };
    for (const auto& handler : handlers) {
        const Receive receive = handler.second;
        bot.dispatcher().setHandler(handler.first, [&friends, receive](Packet&, const QByteArray& message) {
            return (friends.*receive)(message.mid(BnetStreamCutter::kHeaderSize));
        });
    }
    QObject::connect(&bot.connection(), &TCPConnection::friendsCleared, &friends,
                     [&friends] { friends.clearView(); });
    bot.windowText().setCaptionSource(WindowText::FriendsTab, [&friends] {
        QStringList tips;
        for (const Friendslist::Row& row : friends.rows())
            tips.append(row.tooltip);
        return WindowText::friendsCaption(tips);
    });
    // "friend" asks the server for the list; said from the console, the list as it
    // stands is shown in the chat view as well. Nothing of it is said in the channel, and
    // the word stays unanswered: the scripts see it, and a console line still goes to the
    // server as typed.
    bot.commands().registry().add(CommandRegistry::Set::General,
                                  {QStringLiteral("friend"), QStringLiteral("friends")},
                                  [&bot, &friends](CommandContext& ctx) {
                                      if (ctx.console) showList(bot, friends);
                                      if (bot.connection().online()) friends.requestList();
                                      return QString();
                                  });
}

void FriendsSetup::showList(Bot& bot, const Friendslist& friends) {
    const QList<Friendslist::Row>& rows = friends.rows();
    int online = 0;
    for (const Friendslist::Row& row : rows)
        online += row.online ? 1 : 0;
    bot.AddChat("[Friends] " + QString::number(online) + " of " + QString::number(rows.size()) +
                    " friends online.",
                Color::Yellow);
    for (const Friendslist::Row& row : rows)
        bot.AddChat("[Friends] " + row.tooltip, row.online ? Color::Green : Color::Silver);
}
