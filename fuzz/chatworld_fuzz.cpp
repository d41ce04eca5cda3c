#include "testserver/chatworld.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Arbitrary chat lines from three members of the practice server's chat world, one line
// per input line: the first byte picks the member and what it does (join, chat line,
// leave, log off and on again), the rest is the text. Afterwards every member must be in
// exactly the channel it believes it is in, and every message handed out must be a whole
// Battle.net message.
namespace {

using testserver::ChatMember;
using testserver::ChatWorld;
using testserver::FloodRuleKind;

void checkMessage(const QByteArray& m) {
    if (m.size() < 4 || std::uint8_t(m.at(0)) != 0xFF) std::abort();
    const int length = std::uint8_t(m.at(2)) | std::uint8_t(m.at(3)) << 8;
    if (length != m.size()) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ChatWorld world;
    std::int64_t now = 0;
    world.setClock([&now] { return now; });
    world.setFloodRule(FloodRuleKind::Quota);
    ChatMember* members[3] = {};
    bool dropped[3] = {};
    const auto enter = [&](int i) {
        members[i] = world.enter(
            QByteArray("user") + char('0' + i), i == 2 ? "3RAW" : "RATS", checkMessage,
            [&dropped, i](bool) { dropped[i] = true; }, i == 1);
        world.join(members[i], "Fuzz");
    };
    for (int i = 0; i < 3; ++i)
        enter(i);

    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QByteArray& line : input.split('\n')) {
        if (line.isEmpty()) continue;
        const auto head = std::uint8_t(line.at(0));
        const int who = head % 3;
        const QByteArray text = line.mid(1);
        now += (head >> 4) * 250;
        ChatMember* m = members[who];
        if (dropped[who]) {
            world.remove(m);
            dropped[who] = false;
            enter(who);
            continue;
        }
        switch ((head >> 2) % 4) {
        case 0:
            world.join(m, text);
            break;
        case 1:
            world.leaveChannel(m);
            break;
        case 2:
            world.remove(m);
            enter(who);
            break;
        default:
            world.chatLine(m, text);
            break;
        }
    }
    for (ChatMember* m : members) {
        if (m->dropped) continue;
        for (const QByteArray& channel : world.channels()) {
            const bool listed = world.members(channel).contains(m->name);
            if (listed != (channel.toLower() == m->channel)) std::abort();
        }
    }
    return 0;
}
