/*
 * Keeps the people in chat and their channels, and turns what they type into events for others. A
 * client comes in through enter, gets the welcome lines from greet and a place through join; then
 * chatLine charges each line to the member's flood account and passes it to command or talk.
 * enterChannel and leaveCurrent keep the channel's member list, the member's channel key and the
 * operator flag in step. m_members owns the members and channels hold plain pointers, so a member
 * must leave its channel before it is erased.
 */
#include "testserver/chatworld.h"
#include "testserver/wirebytes.h"

#include <QElapsedTimer>

#include <algorithm>

#include <memory>

namespace testserver {

namespace {

// The length includes the four header bytes and is written low byte first: a body of 31 bytes
// gives 35, sent as 23 00.
QByteArray wire(std::uint8_t id, const QByteArray& body) {
    const auto length = std::uint16_t(body.size() + 4);
    QByteArray bytes;
    bytes.reserve(body.size() + 4);
    bytes.append(char(0xFF));
    bytes.append(char(id));
    bytes.append(char(length & 0xFF));
    bytes.append(char(length >> 8));
    bytes.append(body);
    return bytes;
}

// The first word of `text` and what follows it, without the blanks between.
std::pair<QByteArray, QByteArray> splitWord(const QByteArray& text) {
    // "  bob  hello there " gives "bob" and "hello there". A single word gives an empty rest, and
    // blank text gives two empty parts, which callers take as a missing argument.
    const QByteArray t = text.trimmed();
    const qsizetype blank = t.indexOf(' ');
    if (blank < 0) return {t, {}};
    return {t.left(blank), t.mid(blank + 1).trimmed()};
}

// A Diablo II character name arrives as character*account; commands may name either.
QByteArray accountPart(const QByteArray& name) {
    // "sorc*bob" gives "bob"; a name without a star comes back unchanged, which find uses to skip
    // its second search.
    const qsizetype star = name.indexOf('*');
    return star < 0 ? name : name.mid(star + 1);
}

} // namespace

ChatWorld::ChatWorld(QObject* parent) : QObject(parent) {
    // The clock counts milliseconds from the world's construction and does not follow changes of
    // the system time. The lambda shares the timer, so the timer lives as long as the clock.
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    m_clock = [timer] { return timer->elapsed(); };
}

ChatWorld::~ChatWorld() = default;

QByteArray ChatWorld::chatEvent(ChatEventId id, std::uint32_t flags, std::uint32_t ping,
                                const QByteArray& name, const QByteArray& text) {
    // Few pieces: a join sends one of these for every member of the channel.
    QByteArray body;
    // Six DWORDs and two terminated strings: name "bob" and text "hi" need 24 + 4 + 3 = 31 bytes.
    body.reserve(6 * 4 + name.size() + 1 + text.size() + 1);
    // The event, flags and ping; then IP address, account and registration numbers.
    for (std::uint32_t value : {std::uint32_t(id), flags, ping, std::uint32_t(0),
                                std::uint32_t(0xBAADF00D), std::uint32_t(0xBAADF00D)})
        appendDword(body, value);
    body.append(name).append('\0').append(text).append('\0');
    return wire(0x0F, body);
}

QByteArray ChatWorld::defaultStatstring(const QByteArray& product) {
    // Product tags are in wire order, reversed, so Starcraft is RATS. "RATS" gives "RATS 0 0 0 0 0
    // 0 0 0 RATS", "3RAW" gives "3RAW 1R3W 1", and a Diablo II tag stands alone.
    if (product == "3RAW" || product == "PX3W") return product + " 1R3W 1";
    if (product == "VD2D" || product == "PX2D") return product;
    return product + " 0 0 0 0 0 0 0 0 " + product;
}

QByteArray ChatWorld::productName(const QByteArray& product) {
    static const QMap<QByteArray, QByteArray> names = {{"RATS", "Starcraft"},
                                                       {"PXES", "Starcraft Broodwar"},
                                                       {"NB2W", "Warcraft II"},
                                                       {"VD2D", "Diablo II"},
                                                       {"PX2D", "Diablo II Lord of Destruction"},
                                                       {"3RAW", "Warcraft III"},
                                                       {"PX3W", "Warcraft III The Frozen Throne"},
                                                       {"TAHC", "a Chat Client"}};
    return names.value(product, "an unknown client");
}

ChatMember* ChatWorld::enter(const QByteArray& wantedName, const QByteArray& product,
                             std::function<void(const QByteArray&)> send,
                             std::function<void(bool floodNotice)> drop, bool simulated) {
    // Names in chat are never empty, so looking up an empty name finds nobody; commands without a
    // user name rely on that.
    const QByteArray base = wantedName.isEmpty() ? QByteArray("Anonymous") : wantedName;
    QByteArray name = base;
    // Names are unique without regard to case. With "Bob" present, "bob" enters as "bob#2", and
    // the next one as "bob#3".
    for (int n = 2; find(name); ++n)
        name = base + '#' + QByteArray::number(n);
    auto member = std::make_unique<ChatMember>();
    member->name = name;
    member->product = product;
    member->statstring = defaultStatstring(product);
    // Simulated members are exempt from the flood rule. For others the rule in force now decides
    // which account is created.
    member->flood = FloodAccount::create(simulated ? FloodRuleKind::Off : m_floodRule);
    member->simulated = simulated;
    member->send = std::move(send);
    member->drop = std::move(drop);
    // The plain pointer is taken before the move, and it stays valid until remove because the
    // vector owns the object through a unique_ptr. The new member is in no channel yet. No friend
    // update is needed, as friendState reports somebody without a channel like somebody absent.
    ChatMember* m = member.get();
    m_members.push_back(std::move(member));
    log(QStringLiteral("%1 entered chat (%2)")
            .arg(QString::fromUtf8(name), QString::fromLatin1(product)));
    return m;
}

// Separate from enter so that the caller can send its own reply to the client before the welcome
// lines.
void ChatWorld::greet(ChatMember* member) {
    for (const QByteArray& line : m_welcome)
        error(member, line);
}

void ChatWorld::remove(ChatMember* member) {
    if (!member) return;
    // Must come before the erase: the channel holds a plain pointer, and the Leave events still
    // read the member's name and flags.
    leaveCurrent(member);
    log(QStringLiteral("%1 left chat").arg(QString::fromUtf8(member->name)));
    // Squelches are kept by name, so without this a later user of the same name would start out
    // silenced.
    for (const auto& other : m_members)
        other->squelched.remove(member->name.toLower());
    // Copied because the erase destroys the member. The friend update follows the erase, so that
    // find fails and the friend shows as offline.
    const QByteArray name = member->name;
    std::erase_if(m_members, [member](const auto& m) { return m.get() == member; });
    friendChanged(name);
}

void ChatWorld::setClan(std::unique_ptr<PracticeClan> clan) {
    m_clan = std::move(clan);
}

// Gives the default value for somebody not in chat, 1 for somebody in chat without a channel, and
// 2 with the channel's name otherwise.
PracticeClan::Presence ChatWorld::presence(const QByteArray& name) const {
    const ChatMember* m = find(name);
    if (!m) return {};
    const auto channel = m_channels.constFind(m->channel);
    if (channel == m_channels.cend()) return {1, {}};
    return {2, channel->name};
}

void ChatWorld::clanBroadcast(std::uint8_t id, const QByteArray& body) {
    if (!m_clan) return;
    const QByteArray message = wire(id, body);
    for (const auto& m : m_members) {
        // Clan messages go only to members who both use a Warcraft III product and are in the
        // clan; names are compared without case, and one message is built for all.
        const bool war3 = m->product == "3RAW" || m->product == "PX3W";
        const bool inClan = std::any_of(m_clan->members().begin(), m_clan->members().end(),
                                        [&m](const PracticeClan::Member& c) {
                                            return c.name.compare(m->name, Qt::CaseInsensitive) == 0;
                                        });
        if (war3 && inClan && m->send) m->send(message);
    }
}

QByteArray ChatWorld::friendState(const QByteArray& name) const {
    const ChatMember* m = find(name);
    const auto channel = m ? m_channels.constFind(m->channel) : m_channels.cend();
    // Seven zero bytes: status, location, four for the product and an empty channel name. Somebody
    // in chat but in no channel is reported in the same way.
    if (!m || channel == m_channels.cend()) return QByteArray(6, '\0') + '\0';
    QByteArray state;
    state += char(1); // mutual
    state += char(2); // in a chat channel
    // Padded or cut to exactly four bytes, because the channel name follows with no separator.
    state += m->product.leftJustified(4, '\0', true);
    state += channel->name + '\0';
    return state;
}

QByteArray ChatWorld::friendsListBody() const {
    // The count is a single byte, so the friends list has to stay within 255 entries.
    QByteArray body(1, char(std::uint8_t(m_friends.size())));
    for (const QByteArray& name : m_friends)
        body += name + '\0' + friendState(name);
    return body;
}

QByteArray ChatWorld::friendUpdateBody(int entry) const {
    // Entries count from 0. An index outside the list gives an empty body, which the caller takes
    // as nothing to send.
    if (entry < 0 || entry >= m_friends.size()) return {};
    return QByteArray(1, char(std::uint8_t(entry))) + friendState(m_friends[entry]);
}

// Does nothing for a name that is not on the list. Updates go only to clients that have asked for
// the friends list, since the entry number means nothing to others. The state is read at the time
// of the call, so callers change the membership first.
void ChatWorld::friendChanged(const QByteArray& name) {
    for (int i = 0; i < m_friends.size(); ++i) {
        if (m_friends[i].compare(name, Qt::CaseInsensitive) != 0) continue;
        const QByteArray update = wire(0x66, friendUpdateBody(i));
        for (const auto& m : m_members)
            if (m->friendsAsked && m->send) m->send(update);
    }
}

ChatMember* ChatWorld::find(const QByteArray& name) const {
    // The whole name is tried before the part after the star, so an exact match wins. "Sorc*Bob"
    // is first looked up as "sorc*bob", then as "bob".
    const QByteArray key = name.toLower();
    for (const auto& m : m_members) {
        if (m->name.toLower() == key) return m.get();
    }
    // A Diablo II character name: the account after the "*".
    const QByteArray account = accountPart(key);
    if (account != key) {
        for (const auto& m : m_members) {
            if (m->name.toLower() == account) return m.get();
        }
    }
    return nullptr;
}

QList<QByteArray> ChatWorld::members(const QByteArray& channel) const {
    QList<QByteArray> names;
    // Channels are keyed by lower-case name; an unknown channel gives an empty list.
    const auto it = m_channels.constFind(channel.toLower());
    if (it == m_channels.cend()) return names;
    for (const ChatMember* m : it->members)
        names.append(m->name);
    return names;
}

QList<QByteArray> ChatWorld::channels() const {
    QList<QByteArray> names;
    for (const Channel& c : m_channels) {
        // Channels that everybody has left stay in the map with their bans, so they are skipped
        // here.
        if (!c.members.isEmpty()) names.append(c.name);
    }
    return names;
}

bool ChatWorld::isBanned(const QByteArray& channel, const QByteArray& name) const {
    const auto it = m_channels.constFind(channel.toLower());
    return it != m_channels.cend() && it->banned.contains(name.toLower());
}

ChatWorld::Channel* ChatWorld::channelOf(const ChatMember* member) {
    // A member in no channel has an empty key. Callers must take null as an ordinary answer, and
    // must look the channel up before the key is cleared.
    if (member->channel.isEmpty()) return nullptr;
    const auto it = m_channels.find(member->channel);
    return it == m_channels.end() ? nullptr : &*it;
}

ChatWorld::Channel& ChatWorld::channelNamed(const QByteArray& name) {
    // Creates the channel on first use. An emptied one is reused with its ban list, and takes its
    // spelling from whoever comes in first: "LOBBY" after "Lobby" is the same channel under a new
    // display name.
    Channel& c = m_channels[name.toLower()];
    if (c.members.isEmpty()) c.name = name; // the first one in names it again
    return c;
}

bool ChatWorld::hears(const ChatMember& listener, const ChatMember& speaker) const {
    return !listener.squelched.contains(speaker.name.toLower());
}

bool ChatWorld::isOperator(const ChatMember& member) const {
    // Administrators count as operators in any channel: they may ban and kick, and cannot be
    // banned or kicked. Moving between channels changes only kOperator.
    return (member.flags & (UserFlag::kOperator | UserFlag::kAdministrator)) != 0;
}

void ChatWorld::sendEvent(ChatMember* to, ChatEventId id, const ChatMember& about,
                          const QByteArray& text) {
    std::uint32_t flags = about.flags;
    // The squelched flag depends on who is looking, so it is set on a copy for this receiver and
    // not in the member's own flags. That is why these events are built for one receiver at a
    // time.
    if (&about != to && !hears(*to, about)) flags |= UserFlag::kSquelched;
    if (to->send) to->send(chatEvent(id, flags, about.ping, about.name, text));
}

void ChatWorld::info(ChatMember* to, const QByteArray& text) {
    if (to->send) to->send(chatEvent(ChatEventId::Info, 0, 0, {}, text));
}

void ChatWorld::error(ChatMember* to, const QByteArray& text) {
    if (to->send) to->send(chatEvent(ChatEventId::Error, 0, 0, {}, text));
}

void ChatWorld::toChannel(const Channel& channel, const QByteArray& message,
                          const ChatMember* except, const ChatMember* speaker) {
    for (ChatMember* m : channel.members) {
        // With a speaker given, members who squelched him are passed over; notices are sent
        // without one and reach everybody. The callbacks run while the list is walked, so send
        // must not move members.
        if (m == except || (speaker && !hears(*m, *speaker))) continue;
        if (m->send) m->send(message);
    }
}

void ChatWorld::join(ChatMember* member, const QByteArray& channel) {
    if (!member || member->dropped) return;
    const QByteArray name = channel.trimmed();
    if (name.isEmpty()) {
        error(member, "What channel do you want to join?");
        return;
    }
    const Channel* target =
        m_channels.contains(name.toLower()) ? &m_channels[name.toLower()] : nullptr;
    // Checked before the member leaves, so a refused join leaves him in the channel he was in.
    if (target && target->banned.contains(member->name.toLower())) {
        error(member, "You are banned from that channel.");
        // Somebody who is nowhere yet still has to be somewhere.
        if (member->channel.isEmpty()) enterChannel(member, kVoid);
        return;
    }
    leaveCurrent(member);
    enterChannel(member, name);
}

void ChatWorld::leaveChannel(ChatMember* member) {
    if (member) leaveCurrent(member);
}

void ChatWorld::enterChannel(ChatMember* member, const QByteArray& name) {
    Channel& c = channelNamed(name);
    const bool isVoid = c.name.compare(kVoid, Qt::CaseInsensitive) == 0;
    member->flags &= ~UserFlag::kOperator;
    // The first one into an empty channel becomes its operator, so this has to be tested before
    // the append. Nobody becomes operator in the void.
    if (c.members.isEmpty() && !isVoid) member->flags |= UserFlag::kOperator;
    c.members.append(member);
    member->channel = name.toLower();
    log(QStringLiteral("%1 joined %2")
            .arg(QString::fromUtf8(member->name), QString::fromUtf8(c.name)));

    // The channel name goes first, then the member's own entry, then the others. Each of the
    // others meanwhile gets a Join for the newcomer.
    if (member->send) member->send(chatEvent(ChatEventId::Channel, 0, 0, member->name, c.name));
    sendEvent(member, ChatEventId::ShowUser, *member, member->statstring);
    if (!isVoid) { // nobody in the void sees anybody else
        for (ChatMember* other : c.members) {
            if (other == member) continue;
            sendEvent(member, ChatEventId::ShowUser, *other, other->statstring);
            sendEvent(other, ChatEventId::Join, *member, member->statstring);
        }
    }
    // Runs after the channel key is set, so that the friend update already carries the new
    // channel.
    friendChanged(member->name);
    emit joined(*member, c.name);
}

void ChatWorld::leaveCurrent(ChatMember* member) {
    // The lookup uses the channel key, so it has to come before the key is cleared. Somebody in no
    // channel passes through without any event.
    Channel* c = channelOf(member);
    member->channel.clear();
    if (!c) return;
    c->members.removeOne(member);
    // Remembered because the flag goes before the Leave events are sent, and the handover below
    // depends on it.
    const bool wasOperator = (member->flags & UserFlag::kOperator) != 0;
    member->flags &= ~UserFlag::kOperator;
    log(QStringLiteral("%1 left %2")
            .arg(QString::fromUtf8(member->name), QString::fromUtf8(c->name)));
    if (c->name.compare(kVoid, Qt::CaseInsensitive) == 0) return;
    for (ChatMember* other : c->members)
        sendEvent(other, ChatEventId::Leave, *member, {});
    // An heir who leaves loses the designation. If the operator leaves later, nobody inherits.
    if (c->heir == member->name.toLower()) c->heir.clear();
    if (!wasOperator || c->heir.isEmpty()) return;
    // The designated heir takes over from the operator who left.
    for (ChatMember* heir : c->members) {
        if (heir->name.toLower() != c->heir) continue;
        heir->flags |= UserFlag::kOperator;
        c->heir.clear();
        log(QStringLiteral("%1 inherits operator status in %2")
                .arg(QString::fromUtf8(heir->name), QString::fromUtf8(c->name)));
        // Everybody in the channel, the heir included, gets the new flags, so that clients redraw
        // the entry.
        for (ChatMember* other : c->members)
            sendEvent(other, ChatEventId::UserFlags, *heir, heir->statstring);
        return;
    }
}

void ChatWorld::chatLine(ChatMember* member, const QByteArray& text) {
    // Somebody cut for flooding stays in m_members until his connection is gone; lines that still
    // arrive from him are not counted.
    if (!member || member->dropped) return;
    // Counts are kept by name outside the member, so they remain after he has left chat.
    LineCounts& counts = m_lineCounts[member->name.toLower()];
    ++counts.lines;
    // Commands are charged like talk, as this comes before the two are told apart. Error lines
    // from the account are shown whatever the verdict.
    const FloodOutcome outcome = member->flood->charge(text, m_clock(), channelOf(member));
    for (const QByteArray& line : outcome.errors)
        error(member, line);
    switch (outcome.verdict) {
    case FloodVerdict::Pass:
        break;
    case FloodVerdict::Drop:
        ++counts.dropped;
        log(QStringLiteral("%1: line dropped (quota)").arg(QString::fromUtf8(member->name)));
        return;
    case FloodVerdict::TooLong:
    case FloodVerdict::Ignored:
        ++counts.unseen;
        log(QStringLiteral("%1: line dropped (too long)").arg(QString::fromUtf8(member->name)));
        return;
    case FloodVerdict::Disconnect:
        log(QStringLiteral("%1 disconnected for flooding").arg(QString::fromUtf8(member->name)));
        // Set before anything else, so that no further line or join from this member takes effect.
        // The drop callback comes last because it may end the connection, and the member is not
        // used after it.
        member->dropped = true;
        leaveCurrent(member);
        if (member->drop) member->drop(outcome.floodNotice);
        return;
    }
    if (text.startsWith('/'))
        command(member, text);
    else
        talk(member, text);
}

void ChatWorld::talk(ChatMember* member, const QByteArray& text) {
    if (text.isEmpty()) return;
    Channel* c = channelOf(member);
    if (!c) return;
    log(QStringLiteral("<%1> %2").arg(QString::fromUtf8(member->name), QString::fromUtf8(text)));
    // Being the only member and being in the void are treated alike, since members of the void do
    // not see each other.
    const bool alone = c->members.size() < 2 || c->name.compare(kVoid, Qt::CaseInsensitive) == 0;
    if (alone) {
        info(member, "No one hears you.");
        return;
    }
    // The speaker gets no copy of his own line; his client shows it itself. He is also passed as
    // speaker, so those who squelched him are left out.
    toChannel(*c, chatEvent(ChatEventId::Talk, member->flags, member->ping, member->name, text),
              member, member);
}

void ChatWorld::emote(ChatMember* member, const QByteArray& text) {
    Channel* c = channelOf(member);
    if (!c) return;
    log(QStringLiteral("<%1 %2>").arg(QString::fromUtf8(member->name), QString::fromUtf8(text)));
    const QByteArray event =
        chatEvent(ChatEventId::Emote, member->flags, member->ping, member->name, text);
    if (c->name.compare(kVoid, Qt::CaseInsensitive) == 0) {
        if (member->send) member->send(event);
        return;
    }
    // Unlike talk, an emote also goes back to its speaker. He cannot have squelched himself, so
    // hears does not hold it back.
    toChannel(*c, event, nullptr, member);
}

void ChatWorld::command(ChatMember* member, const QByteArray& text) {
    // The command word is matched without case. For "/W bob hi there" the word is "W" and the
    // arguments are "bob hi there".
    const auto [word, args] = splitWord(text.mid(1));
    const QByteArray cmd = word.toLower();
    log(QStringLiteral("%1: /%2").arg(QString::fromUtf8(member->name),
                                      QString::fromUtf8(text.mid(1))));
    if (cmd == "me" || cmd == "emote") {
        // The text after the command word, as typed.
        emote(member, text.mid(1 + word.size() + 1));
    } else if (cmd == "w" || cmd == "whisper" || cmd == "m" || cmd == "msg") {
        whisper(member, args);
    } else if (cmd == "join" || cmd == "j" || cmd == "channel") {
        join(member, args);
    } else if (cmd == "rejoin") {
        if (Channel* c = channelOf(member)) {
            const QByteArray name = c->name;
            // Goes around the ban check in join. Somebody alone in the channel becomes operator
            // again, while an operator with company loses the status, to the heir if there is one.
            leaveCurrent(member);
            enterChannel(member, name);
        }
    } else if (cmd == "ban") {
        ban(member, args);
    } else if (cmd == "kick") {
        kick(member, args);
    } else if (cmd == "unban") {
        unban(member, args);
    } else if (cmd == "designate") {
        designate(member, args);
    } else if (cmd == "who") {
        who(member, args);
    } else if (cmd == "whois" || cmd == "whereis" || cmd == "where") {
        whois(member, args);
    } else if (cmd == "whoami") {
        const Channel* c = channelOf(member);
        // Somebody who is in no channel is told that he is in the void.
        info(member, "You are " + member->name + ", using " + productName(member->product) +
                         " in the channel " + (c ? c->name : QByteArray(kVoid)) + '.');
    } else if (cmd == "squelch" || cmd == "ignore") {
        squelch(member, args, true);
    } else if (cmd == "unsquelch" || cmd == "unignore") {
        squelch(member, args, false);
    } else {
        error(member, "That is not a valid command. Type /help or /? for more info.");
    }
}

void ChatWorld::whisper(ChatMember* member, const QByteArray& args) {
    // Only the first word is the name: "bob see you" whispers "see you" to bob.
    const auto [name, text] = splitWord(args);
    if (name.isEmpty()) {
        error(member, "Who do you want to whisper?");
        return;
    }
    if (text.isEmpty()) {
        error(member, "What do you want to say?");
        return;
    }
    ChatMember* target = find(name);
    if (!target) {
        error(member, "That user is not logged on.");
        return;
    }
    // A target who squelched the sender gets nothing, but the sender still sees his whisper as
    // sent, so the squelch is not given away.
    if (hears(*target, *member)) sendEvent(target, ChatEventId::Whisper, *member, text);
    sendEvent(member, ChatEventId::WhisperSent, *target, text);
}

void ChatWorld::ban(ChatMember* member, const QByteArray& args) {
    Channel* c = channelOf(member);
    if (!c || !isOperator(*member)) {
        error(member, "You are not a channel operator.");
        return;
    }
    const auto [name, reason] = splitWord(args);
    if (name.isEmpty()) {
        error(member, "Invalid user.");
        return;
    }
    ChatMember* target = find(name);
    // Operators are protected only in the channel they share with the speaker; elsewhere their
    // name can be banned. This also keeps an operator from banning himself.
    if (target && target->channel == member->channel && isOperator(*target)) {
        error(member, "You can't ban a channel operator.");
        return;
    }
    // Taking the member's own name turns "sorc*eve" into "eve", the form that join compares.
    // Somebody not logged on is banned by the name as typed.
    const QByteArray shown = target ? target->name : name;
    c->banned.insert(shown.toLower());
    const QByteArray text = shown + " was banned by " + member->name +
                            (reason.isEmpty() ? QByteArray() : " (" + reason + ")") + '.';
    // Announced before the move, so the banned user sees the notice too. With a reason it reads
    // "eve was banned by bob (spam)."
    toChannel(*c, chatEvent(ChatEventId::Info, 0, 0, {}, text), nullptr);
    if (target && target->channel == member->channel) {
        leaveCurrent(target);
        enterChannel(target, kVoid);
    }
}

void ChatWorld::kick(ChatMember* member, const QByteArray& args) {
    Channel* c = channelOf(member);
    if (!c || !isOperator(*member)) {
        error(member, "You are not a channel operator.");
        return;
    }
    const auto [name, reason] = splitWord(args);
    ChatMember* target = find(name);
    // Unlike a ban, a kick needs the target to be in this channel, as it leaves nothing behind
    // that would keep him from coming back.
    if (!target || target->channel != member->channel) {
        error(member, target ? "That user is not in this channel." : "That user is not logged on.");
        return;
    }
    if (isOperator(*target)) {
        error(member, "You can't kick a channel operator.");
        return;
    }
    const QByteArray text = target->name + " was kicked out of the channel by " + member->name +
                            (reason.isEmpty() ? QByteArray() : " (" + reason + ")") + '.';
    toChannel(*c, chatEvent(ChatEventId::Info, 0, 0, {}, text), nullptr);
    // Leaving comes first, so that the others get their Leave event and the member is never listed
    // in two channels.
    leaveCurrent(target);
    enterChannel(target, kVoid);
}

void ChatWorld::unban(ChatMember* member, const QByteArray& args) {
    Channel* c = channelOf(member);
    if (!c || !isOperator(*member)) {
        error(member, "You are not a channel operator.");
        return;
    }
    const QByteArray name = splitWord(args).first;
    // The removal is also the test: it reports whether the name was on the list, so names that
    // were not banned cause no announcement.
    if (!c->banned.remove(name.toLower())) {
        error(member, "That user is not banned.");
        return;
    }
    const ChatMember* target = find(name);
    const QByteArray shown = target ? target->name : name;
    toChannel(
        *c,
        chatEvent(ChatEventId::Info, 0, 0, {}, shown + " was unbanned by " + member->name + '.'),
        nullptr);
}

void ChatWorld::designate(ChatMember* member, const QByteArray& args) {
    Channel* c = channelOf(member);
    if (!c || !isOperator(*member)) {
        error(member, "You are not a channel operator.");
        return;
    }
    ChatMember* target = find(splitWord(args).first);
    // A missing argument ends here too, because an empty name finds nobody.
    if (!target || target->channel != member->channel) {
        error(member, "Invalid user.");
        return;
    }
    // Kept as a name and not as a pointer, so it cannot dangle; a new designation replaces the old
    // one.
    c->heir = target->name.toLower();
    info(member, target->name + " is your new designated heir.");
}

void ChatWorld::who(ChatMember* member, const QByteArray& args) {
    QByteArray name = args.trimmed();
    // Without an argument the speaker's own channel is listed; from nowhere the name stays empty
    // and the error follows.
    if (name.isEmpty()) {
        const Channel* own = channelOf(member);
        name = own ? own->name : QByteArray();
    }
    const auto it = m_channels.constFind(name.toLower());
    if (name.isEmpty() || it == m_channels.cend() || it->members.isEmpty()) {
        error(member, "That channel does not exist.");
        error(member, "(If you are trying to search for a user, use the /whois command.)");
        return;
    }
    info(member, "Users in channel " + it->name + ':');
    QList<QByteArray> names;
    // Operators are shown in capitals and brackets, so bob appears as [BOB].
    for (const ChatMember* m : it->members)
        names.append(isOperator(*m) ? '[' + m->name.toUpper() + ']' : m->name);
    // Two names to a line: three members give "[BOB], amy" and then "cat" alone.
    for (qsizetype i = 0; i < names.size(); i += 2)
        info(member, i + 1 < names.size() ? names[i] + ", " + names[i + 1] : names[i]);
}

void ChatWorld::whois(ChatMember* member, const QByteArray& args) {
    const ChatMember* target = find(splitWord(args).first);
    if (!target) {
        error(member, "That user is not logged on.");
        return;
    }
    const auto it = m_channels.constFind(target->channel);
    // Somebody who has not joined a channel yet is reported as being in the void.
    const QByteArray where = it == m_channels.cend() ? QByteArray(kVoid) : it->name;
    info(member, target->name + " is using " + productName(target->product) + " in the channel " +
                     where + '.');
}

void ChatWorld::squelch(ChatMember* member, const QByteArray& args, bool on) {
    ChatMember* target = find(splitWord(args).first);
    if (!target) {
        error(member, "That user is not logged on.");
        return;
    }
    // talk and emote pass the speaker through hears, so squelching oneself would suppress one's
    // own emotes.
    if (target == member) {
        error(member, "You can't squelch yourself.");
        return;
    }
    if (on)
        member->squelched.insert(target->name.toLower());
    else
        member->squelched.remove(target->name.toLower());
    info(member, target->name + (on ? " has been squelched." : " has been unsquelched."));
    // Sent after the set has changed, because sendEvent derives the squelched flag from it. The
    // speaker's client sees the target only in a shared channel, so elsewhere there is no entry to
    // redraw.
    if (target->channel == member->channel && !member->channel.isEmpty())
        sendEvent(member, ChatEventId::UserFlags, *target, target->statstring);
}

} // namespace testserver
