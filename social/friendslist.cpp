/*
 * Keeps a local copy of the server's friends list and the rows shown for it. Each receive handler
 * decodes its body, reports a fault in the chat view, and otherwise changes the entries and lets
 * the view know through rowsChanged. Entries and re-request counters are parallel lists indexed by
 * the server's entry number, so they must grow, shrink and reorder together. Adding and updating
 * write rows directly, while removing and moving rebuild them from the entries. An update may also
 * be dropped and asked for again.
 */
#include "social/friendslist.h"

#include "core/text.h"
#include "social/friendsport.h"

using namespace friends;

namespace {

constexpr int kReplyPriority = 1;

// The default stands for the move message, so an id other than the five would be named as a move
// too.
QString messageName(std::uint8_t id) {
    switch (id) {
    case SID_FRIENDSLIST:
        return QStringLiteral("friends list (0x65)");
    case SID_FRIENDSUPDATE:
        return QStringLiteral("friend update (0x66)");
    case SID_FRIENDSADD:
        return QStringLiteral("friend addition (0x67)");
    case SID_FRIENDSREMOVE:
        return QStringLiteral("friend removal (0x68)");
    default:
        return QStringLiteral("friend move (0x69)");
    }
}

} // namespace

Friendslist::Friendslist(FriendsPort& port, QObject* parent) : QObject(parent), m_port(port) {}

void Friendslist::problem(const QString& message, const QString& what) {
    m_port.addChat("[Friends] The " + message + " could not be used: " + what + ".", Color::Orange);
}

// For an update f.name is empty, and so is the entry's name; UpdateFriend puts the known name
// back.
Friendslist::Entry Friendslist::entryFor(const FriendState& f, bool updated) const {
    Entry e;
    e.name = decodeText(f.name);
    e.statusText = statusText(f.status, f.location, updated);
    e.locationText = locationText(f.location, f.status, updated);
    e.productText = productText(f.product);
    e.locationName = decodeText(f.locationName);
    return e;
}

void Friendslist::showFriend(const FriendText& text) {
    if (m_port.showFriendMsgs()) m_port.addChat("[Friend] " + text.text, Color::Yellow);
}

// Receive side ---

bool Friendslist::onFriendsList(const QByteArray& body) {
    const FriendsList list = decodeList(body);
    // Taken before the flag is set, so `showFirst` is true for the first list after a disabled tab
    // and false for a later refresh.
    const bool wasDisabled = !m_tabEnabled;
    m_tabEnabled = true;
    emit tabEnabledChanged(true, wasDisabled);
    // ResetFriendArray leaves the rows alone. Without this line AddFriend would append the new
    // rows after the old ones.
    m_rows.clear();
    ResetFriendArray();
    for (const FriendState& f : list.friends)
        AddFriend(f);
    emit rowsChanged();
    // The friends read before the fault are already in the list; the message adds that the rest is
    // missing.
    if (!list.problem.isEmpty()) problem(messageName(SID_FRIENDSLIST) + " in full", list.problem);
    return true;
}

bool Friendslist::onFriendsAdd(const QByteArray& body) {
    const FriendAdd add = decodeAdd(body);
    if (!add.problem.isEmpty()) {
        problem(messageName(SID_FRIENDSADD), add.problem);
        return true;
    }
    AddFriend(add.state);
    emit rowsChanged();
    return true;
}

bool Friendslist::onFriendsUpdate(const QByteArray& body) {
    const FriendUpdate update = decodeUpdate(body);
    if (!update.problem.isEmpty()) {
        problem(messageName(SID_FRIENDSUPDATE), update.problem);
        return true;
    }
    const int index = update.entry;
    // The entry comes from an unsigned byte, so just the upper bound needs a test. An update that
    // arrives before any list is refused here, as entry 0 of a list of 0.
    if (index >= m_entries.size()) {
        problem(messageName(SID_FRIENDSUPDATE), "it names entry " + QString::number(index) +
                                                    " of a list of " +
                                                    QString::number(m_entries.size()));
        return true;
    }
    // The answer is dropped and the same entry asked for again. With a limit of 3, three answers
    // in a row can be dropped this way; the fourth is applied and the counter starts over.
    if (reRequestWanted(index, update.state)) {
        ++m_reRequests[index];
        requestUpdate(index);
        return true;
    }
    m_reRequests[index] = 0;
    UpdateFriend(index, update.state);
    emit rowsChanged();
    return true;
}

bool Friendslist::onFriendsRemove(const QByteArray& body) {
    const FriendRemove removal = decodeRemove(body);
    if (!removal.problem.isEmpty()) {
        problem(messageName(SID_FRIENDSREMOVE), removal.problem);
        return true;
    }
    // DeleteFriend redraws and emits rowsChanged itself, so no signal is sent here. On failure the
    // list is unchanged and its size can be quoted as it is.
    if (!DeleteFriend(removal.entry))
        problem(messageName(SID_FRIENDSREMOVE), "it names entry " + QString::number(removal.entry) +
                                                    " of a list of " +
                                                    QString::number(m_entries.size()));
    return true;
}

bool Friendslist::onFriendsPosition(const QByteArray& body) {
    const FriendPosition move = decodePosition(body);
    if (!move.problem.isEmpty()) {
        problem(messageName(SID_FRIENDSPOSITION), move.problem);
        return true;
    }
    if (!MoveFriend(move.from, move.to))
        problem(messageName(SID_FRIENDSPOSITION),
                "it moves entry " + QString::number(move.from) + " to " + QString::number(move.to) +
                    " in a list of " + QString::number(m_entries.size()));
    return true;
}

// The index must be valid, as the entry is read directly. The counter is tested first because it
// ends the cycle: a name with "@" would otherwise ask again after every answer, even for an
// offline friend.
bool Friendslist::reRequestWanted(int index, const FriendState& f) const {
    if (m_reRequests.value(index) >= kMaxReRequests) return false;
    if (m_entries[index].name.contains(QLatin1Char('@'))) return true;
    if (f.location == 0) return false;
    const QString own = m_port.profileProduct();
    static const QStringList kept = {QStringLiteral("PX3W"), QStringLiteral("PX2D"),
                                     QStringLiteral("PXES")};
    // The profile's product is in wire order, so it is compared with wireProduct: "RATS" would
    // never equal the forward "STAR". The kept products are exempt from asking again.
    return QString::fromLatin1(f.wireProduct) == own && !kept.contains(own);
}

void Friendslist::requestList() {
    m_port.sendMessage(SID_FRIENDSLIST, {});
}

void Friendslist::requestUpdate(int index) {
    // The entry number travels as one byte, so an index above 255 would wrap: 256 would ask for
    // entry 0.
    m_port.sendMessage(SID_FRIENDSUPDATE, QByteArray(1, char(std::uint8_t(index))));
}

// Entries and rows ---

void Friendslist::ResetFriendArray() {
    // Clears the two parallel lists together; the rows are left to the caller.
    m_entries.clear();
    m_reRequests.clear();
}

// Does not emit rowsChanged, so a whole list causes one signal after the loop; a caller must emit
// it.
void Friendslist::AddFriend(const FriendState& f) {
    const FriendText text = friendText(f, false);
    const Entry e = entryFor(f, false);
    m_entries.append(e);
    m_reRequests.append(0);
    m_rows.append({e.name, text.online, text.text});
    showFriend(text);
}

bool Friendslist::UpdateFriend(int index, const FriendState& f) {
    if (index < 0 || index >= m_entries.size()) return false;
    FriendState named = f;
    // An update brings no name, so the stored one is lent to a copy for the text. It goes back to
    // UTF-8 because friendText decodes the name from bytes.
    named.name = m_entries[index].name.toUtf8();
    const FriendText text = friendText(named, true);
    Entry e = entryFor(f, true);
    e.name = m_entries[index].name;
    m_entries[index] = e;
    // There can be fewer rows than entries: clearView empties the rows and keeps the entries. An
    // update then changes the entry alone.
    if (index < m_rows.size()) m_rows[index] = {e.name, text.online, text.text};
    showFriend(text);
    if (m_port.copyFriendLocation()) emit locationCopied(e.locationName);
    return true;
}

bool Friendslist::DeleteFriend(int place) {
    if (place < 0 || place >= m_entries.size()) return false;
    m_entries.removeAt(place);
    m_reRequests.removeAt(place);
    RedrawFriendList();
    return true;
}

bool Friendslist::MoveFriend(int origPos, int newPos) {
    if (origPos < 0 || newPos < 0 || origPos >= m_entries.size() || newPos >= m_entries.size())
        return false;
    m_entries.swapItemsAt(origPos, newPos);
    // The counters trade places with their entries, so a friend keeps its own count of repeated
    // requests.
    m_reRequests.swapItemsAt(origPos, newPos);
    RedrawFriendList();
    return true;
}

// Works from the stored texts, since the status and location numbers are not kept. A row is online
// when the status is not "Offline" and there is a location text. Nameless entries get no row,
// which makes the rows shorter than the entries.
void Friendslist::RedrawFriendList() {
    m_rows.clear();
    for (const Entry& e : m_entries) {
        if (e.name.isEmpty()) continue;
        if (e.statusText != QLatin1String("Offline") && !e.locationText.isEmpty()) {
            QString tip = e.name + " (" + e.statusText + "): is using " + e.productText + " " +
                          e.locationText;
            if (!e.locationName.isEmpty()) tip += " " + e.locationName;
            m_rows.append({e.name, true, tip});
        } else {
            m_rows.append({e.name, false, e.name + " is Offline."});
        }
    }
    emit rowsChanged();
}

void Friendslist::clearView() {
    m_rows.clear();
    // Remembered so that a second disconnect does not announce the tab as disabled again.
    const bool was = m_tabEnabled;
    m_tabEnabled = false;
    emit rowsChanged();
    if (was) emit tabEnabledChanged(false, false);
}

Friendslist::Entry Friendslist::findFriend(const QString& name) const {
    for (const Entry& e : m_entries)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0) return e;
    return {};
}

QList<Friendslist::Entry> Friendslist::onlineFriends() const {
    QList<Entry> out;
    for (const Entry& e : m_entries)
        if (e.statusText != QLatin1String("Offline")) out.append(e);
    // Just the first match is examined: if its location text is empty, the whole result is empty,
    // whatever follows it.
    if (!out.isEmpty() && out.first().locationText.isEmpty()) return {};
    return out;
}

void Friendslist::promote(const QString& name) {
    // Queues the command without touching the entries; their order changes in onFriendsPosition.
    m_port.queueLine("/f p " + name, kReplyPriority);
}

void Friendslist::remove(const QString& name) {
    m_port.queueLine("/f r " + name, kReplyPriority);
}
