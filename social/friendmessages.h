#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

// The friends messages of the Battle.net connection, decoded from their bodies (the
// bytes after the four-byte header) without touching any state, and the texts the
// friends list shows for them.
namespace friends {

constexpr std::uint8_t SID_FRIENDSLIST = 0x65;
constexpr std::uint8_t SID_FRIENDSUPDATE = 0x66;
constexpr std::uint8_t SID_FRIENDSADD = 0x67;
constexpr std::uint8_t SID_FRIENDSREMOVE = 0x68;
constexpr std::uint8_t SID_FRIENDSPOSITION = 0x69;

// One friend as a message describes it.
struct FriendState {
    QByteArray name; // empty in an update, which names the entry by number
    std::uint8_t status = 0;
    std::uint8_t location = 0;
    // The product: the forward code ("STAR") when the location is not 0, else the
    // DWORD's decimal text (normally "0").
    QString product;
    // The four product bytes as they travel ("RATS").
    QByteArray wireProduct;
    QByteArray locationName;
};

// The result of decoding one message. `problem` is empty when the whole message was
// read; otherwise it says what was wrong, and what was read completely before the fault
// is still in the result.
struct FriendsList {
    int announced = 0;
    QList<FriendState> friends;
    QString problem;
};
struct FriendUpdate {
    std::uint8_t entry = 0;
    FriendState state;
    QString problem;
};
struct FriendAdd {
    FriendState state;
    QString problem;
};
struct FriendRemove {
    std::uint8_t entry = 0;
    QString problem;
};
struct FriendPosition {
    std::uint8_t from = 0;
    std::uint8_t to = 0;
    QString problem;
};

FriendsList decodeList(const QByteArray& body);
FriendUpdate decodeUpdate(const QByteArray& body);
FriendAdd decodeAdd(const QByteArray& body);
FriendRemove decodeRemove(const QByteArray& body);
FriendPosition decodePosition(const QByteArray& body);

// Texts. `updated` selects the wording of an updated entry over a listed or added one.
QString statusText(std::uint8_t status, std::uint8_t location, bool updated);
QString locationText(std::uint8_t location, std::uint8_t status, bool updated);
QString productText(const QString& product);

// The line that describes a listed, added or updated friend ("Bob is Offline.") and
// whether the row shows the online image.
struct FriendText {
    QString text;
    bool online = false;
};
FriendText friendText(const FriendState& f, bool updated);

} // namespace friends
