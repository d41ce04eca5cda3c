/*
 * Turns the bodies of the friends messages into plain structs and words the line shown for a
 * friend. Each decoder puts one reader over its body and takes the fields in wire order, so the
 * order of the read calls is the message format. The first field that is cut short ends the
 * decoding and is described in `problem`; fields stored before it stay in the result. friendText
 * builds its line from the status, product and location texts, which can also be called on their
 * own. Nothing is kept between calls.
 */
#include "social/friendmessages.h"

#include "core/text.h"

#include <algorithm>
#include <optional>

namespace friends {

namespace {

// Reads a message body front to back; every read says whether the bytes were there.
class BodyReader {
public:
    explicit BodyReader(const QByteArray& body) : m_body(body) {}

    std::optional<std::uint8_t> byte() {
        if (m_pos >= m_body.size()) return std::nullopt;
        return std::uint8_t(m_body.at(m_pos++));
    }
    std::optional<QByteArray> bytes(qsizetype count) {
        // m_pos never passes the end of the body, so the difference is at least 0. A failed read
        // leaves the position where it was.
        if (m_body.size() - m_pos < count) return std::nullopt;
        const QByteArray out = m_body.mid(m_pos, count);
        m_pos += count;
        return out;
    }
    // A string ended by a zero byte; without its zero it was cut short.
    std::optional<QByteArray> string() {
        // Two zero bytes in a row give an empty string, which is a successful read and not a
        // fault.
        const qsizetype end = m_body.indexOf('\0', m_pos);
        if (end < 0) return std::nullopt;
        const QByteArray out = m_body.mid(m_pos, end - m_pos);
        // Steps over the zero as well, so the next read starts at the next field.
        m_pos = end + 1;
        return out;
    }

private:
    // A reference and not a copy: the body must outlive the reader. The decoders meet this by
    // reading their own parameter.
    const QByteArray& m_body;
    qsizetype m_pos = 0;
};

// Needs four bytes, which readState ensures by reading exactly that many. At location 0 the bytes
// 01 00 00 00 give "1"; at another location "RATS" gives "STAR".
QString productFromWire(const QByteArray& four, std::uint8_t location) {
    if (location == 0) {
        // The lowest byte comes first. Each char goes through uint8_t because a signed char of
        // 0x80 or more would otherwise spread its sign over the higher bytes.
        const std::uint32_t value =
            std::uint32_t(std::uint8_t(four[0])) | std::uint32_t(std::uint8_t(four[1])) << 8 |
            std::uint32_t(std::uint8_t(four[2])) << 16 | std::uint32_t(std::uint8_t(four[3])) << 24;
        return QString::number(value);
    }
    QByteArray forward = four;
    std::reverse(forward.begin(), forward.end());
    return QString::fromLatin1(forward);
}

// Status, location, product and location name: the tail every friend description shares.
// Empty when the message ends inside it.
QString readState(BodyReader& r, FriendState& f) {
    // Both bytes are read before either is stored, so a message with just one of them leaves
    // status and location at 0.
    const auto status = r.byte();
    const auto location = r.byte();
    if (!status || !location) return QStringLiteral("its status and location are missing");
    f.status = *status;
    f.location = *location;
    const auto product = r.bytes(4);
    if (!product) return QStringLiteral("its product is cut short");
    f.wireProduct = *product;
    // The location decides how the product bytes are read, so f.location must be set before this
    // call.
    f.product = productFromWire(*product, f.location);
    const auto where = r.string();
    if (!where) return QStringLiteral("its location name is cut short");
    f.locationName = *where;
    // The empty string means success; callers use the result directly as their `problem` or test
    // it for emptiness.
    return {};
}

} // namespace

FriendsList decodeList(const QByteArray& body) {
    FriendsList out;
    BodyReader r(body);
    const auto count = r.byte();
    if (!count) {
        out.problem = QStringLiteral("the number of friends is missing");
        return out;
    }
    out.announced = *count;
    // The count comes from one byte, so there are at most 255 rounds. Bytes left after the last
    // announced friend are ignored.
    for (int i = 0; i < out.announced; ++i) {
        FriendState f;
        const auto name = r.string();
        QString fault;
        if (!name)
            fault = QStringLiteral("its name is cut short");
        else {
            f.name = *name;
            fault = readState(r, f);
        }
        // A friend cut short is not appended, so the list holds whole friends. If 3 are announced
        // and the second breaks off, one is kept and the problem names friend 2.
        if (!fault.isEmpty()) {
            out.problem = "it announces " + QString::number(out.announced) +
                          " friends, but friend " + QString::number(i + 1) + " is cut short (" +
                          fault + ")";
            return out;
        }
        out.friends.append(f);
    }
    return out;
}

FriendUpdate decodeUpdate(const QByteArray& body) {
    FriendUpdate out;
    BodyReader r(body);
    const auto entry = r.byte();
    if (!entry) {
        out.problem = QStringLiteral("the entry number is missing");
        return out;
    }
    out.entry = *entry;
    // The state's name stays empty, since the message carries an entry number instead; Friendslist
    // supplies the name.
    out.problem = readState(r, out.state);
    return out;
}

FriendAdd decodeAdd(const QByteArray& body) {
    FriendAdd out;
    BodyReader r(body);
    const auto name = r.string();
    if (!name) {
        out.problem = QStringLiteral("the name is cut short");
        return out;
    }
    out.state.name = *name;
    out.problem = readState(r, out.state);
    return out;
}

FriendRemove decodeRemove(const QByteArray& body) {
    FriendRemove out;
    BodyReader r(body);
    const auto entry = r.byte();
    if (!entry) {
        out.problem = QStringLiteral("the entry number is missing");
        return out;
    }
    out.entry = *entry;
    return out;
}

FriendPosition decodePosition(const QByteArray& body) {
    FriendPosition out;
    BodyReader r(body);
    const auto from = r.byte();
    const auto to = r.byte();
    if (!from || !to) {
        out.problem = QStringLiteral("the entry numbers are missing");
        return out;
    }
    out.from = *from;
    out.to = *to;
    return out;
}

// The status is matched as a whole number, so 3 has a wording of its own and 5 or more is
// "Unknown". Status 0 with a location gives an empty text, which friendText takes as the sign to
// leave out the parentheses.
QString statusText(std::uint8_t status, std::uint8_t location, bool updated) {
    switch (status) {
    case 0:
        return location == 0 ? QStringLiteral("Offline") : QString();
    case 1:
        return QStringLiteral("Mutual");
    case 2:
        return QStringLiteral("DND Enabled");
    case 3:
        return updated ? QStringLiteral("Online") : QStringLiteral("[~~Unknown Packet~~]");
    case 4:
        return QStringLiteral("AFK Enabled");
    default:
        return QStringLiteral("Unknown");
    }
}

// The empty text for location 0 carries meaning: Friendslist tests for it when it sorts friends
// into online and offline.
QString locationText(std::uint8_t location, std::uint8_t status, bool updated) {
    switch (location) {
    case 0:
        return {};
    case 1:
        return QStringLiteral("Unavailable(not in a chat room or game)");
    case 2:
        return status == 0 ? QStringLiteral("in a private channel") : QStringLiteral("in channel");
    case 3:
        return QStringLiteral("in the public game");
    case 4:
        return updated ? QStringLiteral("in a private game") : QStringLiteral("in a private game.");
    case 5:
        return QStringLiteral("in the private game");
    default:
        return QStringLiteral("Unknown");
    }
}

// Expects the forward code made by productFromWire, not the wire bytes: "RATS" would come out as
// an unknown product.
QString productText(const QString& product) {
    if (product == QLatin1String("0")) return {};
    if (product == QLatin1String("WAR3")) return QStringLiteral("WarCraft III Reign of Chaos");
    if (product == QLatin1String("W3XP")) return QStringLiteral("WarCraft III: Frozen Throne");
    if (product == QLatin1String("STAR") || product == QLatin1String("JSTR"))
        return QStringLiteral("StarCraft");
    if (product == QLatin1String("SEXP")) return QStringLiteral("StarCraft: Brood War");
    if (product == QLatin1String("D2DV")) return QStringLiteral("Diablo II");
    if (product == QLatin1String("D2XP")) return QStringLiteral("Diablo II: Lord of Destruction");
    return QStringLiteral("an Unknown Product");
}

// Status 1, location 2, product "STAR" and location name "Lobby" give "Bob (Mutual): is using
// StarCraft in channel Lobby." with `online` set.
FriendText friendText(const FriendState& f, bool updated) {
    const QString name = decodeText(f.name);
    const QString status = statusText(f.status, f.location, updated);
    FriendText out;
    // Statuses above 4 are caught before the general case because statusText answers "Unknown" for
    // them, which would otherwise land in the parentheses.
    if (f.status == 0 && f.location == 0)
        out.text = name + " is Offline";
    else if (f.status > 4)
        out.text = name + " is in an unknown state";
    else if (status.isEmpty())
        out.text = name + " is";
    else
        out.text = name + " (" + status + "): is";
    // The location alone decides `online`; the status has no say in it.
    if (f.location != 0) {
        out.text +=
            " using " + productText(f.product) + " " + locationText(f.location, f.status, updated);
        if (!f.locationName.isEmpty()) out.text += " " + decodeText(f.locationName);
        out.online = true;
    }
    out.text += QLatin1Char('.');
    return out;
}

} // namespace friends
