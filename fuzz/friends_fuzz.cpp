// Arbitrary bytes as the friends messages of a Battle.net server: the input is a run of
// chunks, each a selector byte (which of the five messages), a length byte and that many
// bytes of body. Nothing may crash, a decoded list never holds more friends than it
// announced, and the view never shows more rows than there are entries.
#include "social/friendmessages.h"
#include "social/friendslist.h"
#include "social/friendsport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

class QuietPort final : public FriendsPort {
public:
    void addChat(const QString&, Rgb) override {}
    void addChatPiece(const QString&, Rgb) override {}
    void sendMessage(std::uint8_t, const QByteArray&) override {}
    void queueLine(const QString&, int) override {}
    bool showFriendMsgs() const override { return true; }
    bool copyFriendLocation() const override { return true; }
    QString profileProduct() const override { return QStringLiteral("RATS"); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QuietPort port;
    Friendslist list(port);
    std::size_t at = 0;
    while (at + 2 <= size) {
        const std::uint8_t selector = data[at];
        const std::size_t length = std::min<std::size_t>(data[at + 1], size - at - 2);
        const QByteArray body(reinterpret_cast<const char*>(data + at + 2), qsizetype(length));
        at += 2 + length;
        switch (selector % 5) {
        case 0: {
            const friends::FriendsList decoded = friends::decodeList(body);
            if (decoded.friends.size() > decoded.announced) __builtin_trap();
            list.onFriendsList(body);
            break;
        }
        case 1:
            list.onFriendsUpdate(body);
            break;
        case 2:
            list.onFriendsAdd(body);
            break;
        case 3:
            list.onFriendsRemove(body);
            break;
        default:
            list.onFriendsPosition(body);
            break;
        }
        if (list.rows().size() > list.entries().size()) __builtin_trap();
        for (const Friendslist::Row& row : list.rows())
            (void)row.tooltip.size();
    }
    return 0;
}
