// Arbitrary bytes as a run of chat events from the server. Each piece of the input (cut at
// 0xFF 0xFE) is one SID_CHATEVENT: its first byte picks the event kind, the rest is the body
// after the event id. No event may crash the bot, however short or odd; the chat view
// keeps near its size limit; the member list never holds a name twice.
#include "core/bot.h"
#include "core/chatoutput.h"
#include "coveragetrace.h"
#include "fuzzbot.h"
#include "net/bnetdispatcher.h"
#include "net/packetbuffer.h"

#include <QSet>

#include <cstddef>
#include <cstdint>

namespace {

FuzzBot& world() {
    static FuzzBot world([](FuzzBot& w) {
        w->setBotName(QStringLiteral("FuzzBot"));
        w->settings().IPBan = true;
        w->settings().ForwardWhisper = QStringLiteral("Owner");
    });
    return world;
}

constexpr std::uint32_t kKinds[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                    0x09, 0x0A, 0x0D, 0x12, 0x13, 0x17, 0x42};

void run(FuzzBot& world, const QByteArray& bytes, CoverageTrace& trace) {
    Bot& bot = world.bot();
    qsizetype longestBody = 0;
    qsizetype from = 0;
    while (from <= bytes.size() && !world.ended()) {
        qsizetype cut = bytes.indexOf("\xFF\xFE", from);
        if (cut < 0) cut = bytes.size();
        const QByteArray piece = bytes.mid(from, cut - from);
        from = cut + 2;
        if (piece.isEmpty()) continue;
        const std::uint32_t kind = kKinds[std::uint8_t(piece[0]) % std::size(kKinds)];
        const QByteArray body = PacketBuffer::MakeDWORD(kind) + piece.mid(1);
        longestBody = std::max(longestBody, body.size());
        QByteArray message("\xFF\x0F", 2);
        const int length = int(body.size()) + 4;
        message.append(char(length & 0xFF));
        message.append(char((length >> 8) & 0xFF));
        message += body;
        bot.dispatcher().dispatch(message, int(message.size()));
    }

    // One line is at most a few times its event's text (the line's pieces and the error
    // report's text); the view trims a line per call beyond its limit.
    if (bot.chatView().length() > ChatOutput::kViewLimit + 4 * longestBody + 400) __builtin_trap();
    QSet<QString> names;
    const ChannelList& list = bot.channelList();
    for (int i = 1; i <= list.Count(); ++i) {
        const QString lower = list.member(i).Username.toLower();
        if (names.contains(lower)) __builtin_trap();
        names.insert(lower);
    }
    if (CoverageTrace::active())
        trace.note(bot.chatView().plainText().toUtf8());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzBot& w = world();
    {
        CoverageTrace trace(data, size);
        run(w, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), trace);
    }
    w.reset();
    return 0;
}
