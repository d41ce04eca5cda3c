// Arbitrary bytes as what the three servers send: the input is a run of chunks, each
// a selector byte (which connection), a length byte and that many bytes, delivered as
// one arrival. The bot logs on as a Diablo II bot through BNLS so that the logon, the
// BNLS client and the realm logon are all reachable. Nothing may crash or read outside
// a message, and no handler may leave half a message in the shared PacketBuffer.
#include "core/bot.h"
#include "coveragetrace.h"
#include "fuzzbot.h"
#include "net/tcpconnection.h"

#include <cstddef>
#include <cstdint>

namespace {

void checkBufferEmpty(Bot& bot) {
    if (!bot.connection().packetBuffer().body().isEmpty()) __builtin_trap();
}

FuzzBot& world() {
    static FuzzBot world([](FuzzBot& w) {
        ConnectionProfile& p = w->profile();
        p.username = QStringLiteral("fuzz");
        p.password = QStringLiteral("secret");
        p.cdkey = QStringLiteral("0758087989729");
        p.expkey = p.cdkey;
        p.server = QStringLiteral("127.0.0.1");
        p.BNLSserver = QStringLiteral("127.0.0.1");
        p.usebnls = true;
        w->settings().UseRealm = true;
    });
    return world;
}

void run(FuzzBot& world, const std::uint8_t* data, std::size_t size) {
    Bot& bot = world.bot();
    bot.profile().product = (size % 2) ? QStringLiteral("VD2D") : QStringLiteral("PX2D");
    NullConnection& bnet = world.socket(QStringLiteral("sckBnet"));
    NullConnection& bnls = world.socket(QStringLiteral("sckBnls"));
    NullConnection& mcp = world.socket(QStringLiteral("sckMCP"));
    const auto connect = [&] {
        bot.connection().Connect();
        bnls.accept();
        bnet.accept();
    };
    connect();
    checkBufferEmpty(bot);

    std::size_t at = 0;
    while (at + 2 <= size && !world.ended()) {
        const std::uint8_t selector = data[at];
        const std::size_t length = std::min<std::size_t>(data[at + 1], size - at - 2);
        const QByteArray arrival(reinterpret_cast<const char*>(data + at + 2), qsizetype(length));
        at += 2 + length;
        switch (selector % 3) {
        case 0:
            if (!bnet.isConnected()) connect();
            bnet.deliver(arrival);
            break;
        case 1:
            if (!bnls.isConnected()) connect();
            bnls.deliver(arrival);
            break;
        default:
            // The realm connection exists only once Battle.net has named the realm.
            if (mcp.state() == Connection::State::Connecting) mcp.accept();
            if (mcp.isConnected()) mcp.deliver(arrival);
            break;
        }
        checkBufferEmpty(bot);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzBot& w = world();
    {
        CoverageTrace trace(data, size);
        run(w, data, size);
        if (CoverageTrace::active())
            trace.note(w->chatView().plainText().toUtf8());
    }
    w.reset();
    return 0;
}
