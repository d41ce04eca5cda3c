#include "net/bnetstreamcutter.h"
#include "net/hexdump.h"
#include "net/packet.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

// Arbitrary bytes as a Battle.net stream: the first byte picks how the stream is cut
// into arrivals, the cutter must hand out only whole messages of their declared length,
// and reading any message with any sequence of Packet reads must stay inside it.
namespace {

void readEverything(const QByteArray& message, std::uint8_t recipe, bool raise) {
    Packet packet;
    packet.SetData(message);
    packet.RaiseOverflowErrors = raise;
    // A failed read raises an exception, which costs a system call under AddressSanitizer,
    // and once a message is read to its end nearly every later step fails: the reading of a
    // message ends at its fourth failure.
    int failures = 0;
    for (int step = 0; step < 24 && failures < 4; ++step) {
        const std::int32_t before = packet.Position;
        const int kind = (recipe + step * 7) % 11;
        // Arrays and lists may fail after reading some elements; single fields may not move.
        const bool singleField = kind <= 3 || kind == 5 || kind == 6;
        try {
            switch (kind) {
            case 0:
                (void)packet.GetByte();
                break;
            case 1:
                (void)packet.GetWORD();
                break;
            case 2:
                (void)packet.GetDWORD();
                break;
            case 3:
                (void)packet.GetString();
                break;
            case 4:
                (void)packet.GetStringList();
                break;
            case 5:
                (void)packet.GetFixedString(step * 3);
                break;
            case 6:
                (void)packet.GetBoolean(1 + step % 4);
                break;
            case 7:
                (void)packet.GetDWORDArray(step % 2 ? 3 : 0x7FFFFFFF);
                break;
            case 8:
                (void)packet.GetStringArray(step % 2 ? 2 : 0x7FFFFFFF);
                break;
            case 9:
                packet.Skip(step % 2 ? -3 : 5);
                break;
            default:
                (void)packet.GetWORDArray(5);
                break;
            }
        } catch (const PacketOverflowError&) {
            ++failures;
            if (singleField && packet.Position != before)
                __builtin_trap(); // a failed read must not move
        }
        if (packet.GetData() != message) __builtin_trap(); // reading never changes the data
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t recipe = data[0];
    const QByteArray stream(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const int chunk = 1 + recipe % 17;

    BnetStreamCutter cutter;
    qsizetype handedOut = 0;
    for (qsizetype at = 0; at < stream.size(); at += chunk) {
        cutter.append(stream.mid(at, chunk));
        QByteArray message;
        BnetStreamCutter::Result result;
        while ((result = cutter.next(&message)) == BnetStreamCutter::Result::Message) {
            const int declared =
                std::uint8_t(message.at(2)) | (int(std::uint8_t(message.at(3))) << 8);
            if (declared != message.size() || declared < BnetStreamCutter::kHeaderSize)
                __builtin_trap();
            if (stream.mid(handedOut, message.size()) != message)
                __builtin_trap(); // messages come out in order, unchanged
            handedOut += message.size();
            readEverything(message, recipe, recipe & 1);
            (void)hexDump(message.left(64));
        }
        if (result == BnetStreamCutter::Result::BadLength) {
            cutter.clear(); // as the connection does: the stream is dropped
            handedOut = std::min(at + chunk, stream.size());
        }
    }
    return 0;
}
