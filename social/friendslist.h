#pragma once

#include "social/friendmessages.h"

#include <QList>
#include <QObject>
#include <QString>

class FriendsPort;

// The bot's Battle.net friends: the entries in the server's order (an entry number on
// the wire is an index here) and the rows of the friends view, kept in step with the
// server's list, update, add, remove and move messages.
class Friendslist : public QObject {
    Q_OBJECT
public:
    struct Entry {
        QString name;
        QString statusText;
        QString locationText;
        QString productText;
        QString locationName;
    };
    struct Row {
        QString name;
        bool online = false;
        QString tooltip;
    };
    // An update that would be asked for again is asked for at most this many times in a
    // row for one entry; the next answer is taken as it is.
    static constexpr int kMaxReRequests = 3;

    explicit Friendslist(FriendsPort& port, QObject* parent = nullptr);

    // The receive side: one message body (after the header) each. Each answers whether
    // it read the message; what it could not read is said in the chat view.
    bool onFriendsList(const QByteArray& body);
    bool onFriendsUpdate(const QByteArray& body);
    bool onFriendsAdd(const QByteArray& body);
    bool onFriendsRemove(const QByteArray& body);
    bool onFriendsPosition(const QByteArray& body);

    // Asks the server for the whole list, or for one entry again.
    void requestList();
    void requestUpdate(int index);

    // The operations on the entries and the view.
    void ResetFriendArray();
    void AddFriend(const friends::FriendState& f);
    bool UpdateFriend(int index, const friends::FriendState& f);
    bool DeleteFriend(int place);
    bool MoveFriend(int origPos, int newPos);
    void RedrawFriendList();
    // The disconnect: the view is emptied and the tab disabled; the entries stay.
    void clearView();

    const QList<Entry>& entries() const { return m_entries; }
    const QList<Row>& rows() const { return m_rows; }
    bool tabEnabled() const { return m_tabEnabled; }
    // The first entry of this name (any letter case); an empty entry when none.
    Entry findFriend(const QString& name) const;
    // Entries whose status text is not "Offline", in order; none when the first of them
    // has no location text.
    QList<Entry> onlineFriends() const;

    // The menu's actions on one friend.
    void promote(const QString& name);
    void remove(const QString& name);

signals:
    // The rows were rebuilt or one of them changed.
    void rowsChanged();
    // The friends tab was enabled (`showFirst`: it had been disabled) or disabled.
    void tabEnabledChanged(bool enabled, bool showFirst);
    // An updated friend's location name, for the clipboard (CopyFriendLocation).
    void locationCopied(const QString& text);

private:
    Entry entryFor(const friends::FriendState& f, bool updated) const;
    void showFriend(const friends::FriendText& text);
    void problem(const QString& message, const QString& what);
    bool reRequestWanted(int index, const friends::FriendState& f) const;

    FriendsPort& m_port;
    QList<Entry> m_entries;
    QList<Row> m_rows;
    QList<int> m_reRequests; // per entry: update answers asked for again in a row
    bool m_tabEnabled = false;
};
