#include "testserver/simulatedusers.h"

#include "testserver/chatworld.h"

#include <array>

namespace testserver {

namespace {

const std::array<const char*, 12> kFirst = {"Zeal",  "Drone", "Peon", "Ghost",   "Mutal",  "Arch",
                                            "Grunt", "Probe", "Wisp", "Goliath", "Lurker", "Shade"};
const std::array<const char*, 8> kLast = {"Rush",   "Lord", "Walker", "Fan",
                                          "Master", "Kid",  "Storm",  "Fox"};
const std::array<const char*, 6> kProducts = {"RATS", "PXES", "NB2W", "3RAW", "PX3W", "PXES"};
const std::array<const char*, 16> kLines = {
    "hi all",
    "anyone up for a 2v2?",
    "gg",
    "lol",
    "who wants to play fastest map",
    "brb",
    "that last game was close",
    "is the ladder reset yet?",
    "need one more for big game hunters",
    "hey",
    "what patch is everyone on",
    "ok back",
    "grüße aus Berlin",
    "zerg is so strong right now",
    "anyone seen my clan mates?",
    "later guys",
};
const std::array<const char*, 5> kEmotes = {"waves", "is afk", "yawns", "cheers", "shrugs"};

} // namespace

SimulatedUsers::SimulatedUsers(ChatWorld& world, const QByteArray& channel, int count,
                               std::uint32_t seed, QObject* parent)
    : QObject(parent), m_world(world), m_channel(channel), m_random(seed) {
    for (int i = 0; i < count; ++i) {
        User u;
        QByteArray name;
        do {
            name = QByteArray(kFirst[m_random.bounded(int(kFirst.size()))]) +
                   kLast[m_random.bounded(int(kLast.size()))];
            if (m_random.bounded(3) == 0) name += QByteArray::number(m_random.bounded(10, 100));
        } while (std::any_of(m_users.cbegin(), m_users.cend(),
                             [&](const User& other) { return other.name == name; }));
        u.name = name;
        u.product = kProducts[m_random.bounded(int(kProducts.size()))];
        m_users.append(u);
    }
    startTimer();
}

SimulatedUsers::SimulatedUsers(ChatWorld& world, const QByteArray& channel,
                               const QList<QByteArray>& names, const QByteArray& product,
                               QObject* parent)
    : QObject(parent), m_world(world), m_channel(channel), m_random(0) {
    for (const QByteArray& name : names) {
        User u;
        u.name = name;
        u.product = product;
        m_users.append(u);
    }
    startTimer();
}

void SimulatedUsers::startTimer() {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        step();
        scheduleNext();
    });
}

SimulatedUsers::~SimulatedUsers() {
    for (User& u : m_users) {
        if (u.member) m_world.remove(u.member);
    }
}

QByteArray SimulatedUsers::name(int index) const {
    const User& u = m_users[index];
    return u.member ? u.member->name : u.name;
}

bool SimulatedUsers::isPresent(int index) const {
    const User& u = m_users[index];
    return u.member && !u.member->channel.isEmpty();
}

void SimulatedUsers::ensureEntered(int index) {
    User& u = m_users[index];
    if (u.member) return;
    u.member = m_world.enter(
        u.name, u.product,
        [this, index](const QByteArray& m) {
            QList<QByteArray>& received = m_users[index].received;
            if (m_kept <= 0) return;
            received.append(m);
            // A long-running server keeps only the latest.
            if (received.size() > m_kept) received.remove(0, received.size() - m_kept);
        },
        {}, true);
}

void SimulatedUsers::join(int index) {
    ensureEntered(index);
    m_world.join(m_users[index].member, m_channel);
}

void SimulatedUsers::leave(int index) {
    User& u = m_users[index];
    if (!u.member) return;
    m_world.remove(u.member);
    u.member = nullptr;
}

void SimulatedUsers::say(int index, const QByteArray& text) {
    ensureEntered(index);
    m_world.chatLine(m_users[index].member, text);
}

void SimulatedUsers::emote(int index, const QByteArray& text) {
    say(index, "/me " + text);
}

void SimulatedUsers::step() {
    if (m_users.isEmpty()) return;
    const int index = m_random.bounded(int(m_users.size()));
    if (!isPresent(index)) {
        join(index);
        return;
    }
    const int roll = m_random.bounded(100);
    if (roll < 65)
        say(index, kLines[m_random.bounded(int(kLines.size()))]);
    else if (roll < 85)
        emote(index, kEmotes[m_random.bounded(int(kEmotes.size()))]);
    else
        leave(index);
}

void SimulatedUsers::start(int meanGapMs) {
    m_meanGapMs = std::max(1, meanGapMs);
    scheduleNext();
}

void SimulatedUsers::scheduleNext() {
    if (m_meanGapMs <= 0) return;
    m_timer.start(m_meanGapMs / 2 + m_random.bounded(m_meanGapMs + 1));
}

} // namespace testserver
