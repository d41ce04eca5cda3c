#include "channel/quotaguard.h"

#include "channel/sendqueue.h"

#include <algorithm>
#include <functional>

const QString QuotaGuard::kQuotaText = QStringLiteral("Your message quota has been exceeded!");
const QString QuotaGuard::kLineTooLongText =
    QStringLiteral("Your line length quota has been exceeded!");

namespace {

// Ticks are compared by their signed difference, so the count may wrap.
std::int64_t since(std::uint32_t then, std::uint32_t now) {
    return std::int32_t(now - then);
}

int unitsOfLength(qsizetype bytes) {
    return bytes > QuotaGuard::kBytesPerUnit
               ? int((bytes + QuotaGuard::kBytesPerUnit - 1) / QuotaGuard::kBytesPerUnit)
               : 1;
}

// Whether `line` begins with the command `word` followed by a blank or nothing, without
// regard to case: the server's own test.
bool startsWithCommand(const QByteArray& line, const char* word) {
    const QByteArray w(word);
    return line.size() >= w.size() && qstrnicmp(line.constData(), w.constData(), w.size()) == 0 &&
           (line.size() == w.size() || line.at(w.size()) == ' ');
}

// The start of a line, enough to tell its command.
QByteArray head(const QString& text) {
    return text.left(12).toUtf8();
}

bool isEmote(const QByteArray& line) {
    return startsWithCommand(line, "/me") || startsWithCommand(line, "/emote");
}

bool isWhisper(const QByteArray& line) {
    for (const char* word : {"/w", "/whisper", "/m", "/msg", "/message"}) {
        if (startsWithCommand(line, word)) return true;
    }
    return false;
}

QString withoutTrailingBlanks(QString text) {
    while (text.endsWith(' '))
        text.chop(1);
    return text;
}

// The end of the character that starts at `i`: a surrogate pair is one character.
qsizetype nextCharacter(const QString& text, qsizetype i) {
    if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return i + 2;
    return i + 1;
}

// Cuts `text` into pieces that each satisfy `fits`, as long as they can be, at the last
// blank of a piece when that blank lies in its second half (the blank is dropped), else
// between two characters. Pieces are without trailing blanks; empty ones are left out.
QStringList cutInto(const QString& text, const std::function<bool(const QString&)>& fits) {
    QStringList pieces;
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = pos;
        while (end < text.size()) {
            const qsizetype next = nextCharacter(text, end);
            if (!fits(text.mid(pos, next - pos))) break;
            end = next;
        }
        if (end == pos) break; // not even one character fits
        qsizetype resume = end;
        if (end < text.size()) {
            if (text.at(end) == ' ') {
                resume = end + 1;
            } else {
                const qsizetype blank = text.lastIndexOf(' ', end - 1);
                if (blank > pos + (end - pos) / 2) {
                    end = blank;
                    resume = blank + 1;
                }
            }
        }
        const QString piece = withoutTrailingBlanks(text.mid(pos, end - pos));
        if (!piece.isEmpty()) pieces.append(piece);
        pos = resume;
    }
    return pieces;
}

} // namespace

int QuotaGuard::unitsOf(const QByteArray& bytes) {
    int units = unitsOfLength(bytes.size());
    if (isEmote(bytes)) {
        // The message as the server takes it: the words after the command, one blank
        // between each two.
        QList<QByteArray> words = bytes.simplified().split(' ');
        words.removeFirst();
        const QByteArray message = words.join(' ');
        if (!message.isEmpty()) units += unitsOfLength(message.size());
    }
    return units;
}

bool QuotaGuard::fits(const QString& text) {
    const QByteArray bytes = SendQueue::EncodeUtf8(withoutTrailingBlanks(text));
    return bytes.size() <= kMaxLineBytes && unitsOf(bytes) <= kMaxUnits;
}

QuotaGuard::Split QuotaGuard::split(const QString& line) {
    const QString text = withoutTrailingBlanks(line);
    if (fits(text)) return {{text}, {}};
    if (text.startsWith('/')) {
        // Whispers keep their command and name, emotes their command, before each piece.
        const qsizetype word = text.indexOf(' ');
        qsizetype body = -1;
        if (word > 0 && isWhisper(head(text))) {
            const qsizetype name = text.indexOf(' ', word + 1);
            if (name > word + 1) body = name + 1;
        } else if (word > 0 && isEmote(head(text))) {
            body = word + 1;
        }
        if (body > 0 && body < text.size()) {
            const QString prefix = text.left(body);
            const QStringList parts =
                cutInto(text.mid(body), [&](const QString& part) { return fits(prefix + part); });
            if (!parts.isEmpty()) {
                QStringList pieces;
                for (const QString& part : parts)
                    pieces.append(prefix + part);
                return {pieces, {}};
            }
        }
        // Any other command is one line to the server: it can only be cut short.
        const QStringList first = cutInto(text, &QuotaGuard::fits);
        if (first.isEmpty()) return {{}, text};
        qsizetype rest = first.first().size();
        while (rest < text.size() && text.at(rest) == ' ')
            ++rest;
        return {{first.first()}, text.mid(rest)};
    }
    return {cutInto(text, &QuotaGuard::fits), {}};
}

void QuotaGuard::startConnection(const QString& server) {
    if (server.compare(m_server, Qt::CaseInsensitive) != 0) {
        m_server = server;
        m_active = false;
        m_marginMs = kFirstMarginMs;
    }
    m_sent.clear();
    m_blocked = false;
}

void QuotaGuard::forget(std::uint32_t now) {
    if (m_blocked && since(m_blockedUntil, now) >= 0) m_blocked = false;
    while (!m_sent.empty() &&
           (since(m_sent.front().at, now) > kMemoryMs || since(m_sent.front().at, now) < 0))
        m_sent.pop_front();
}

void QuotaGuard::noteSent(const Line& line, const QByteArray& bytes, std::uint32_t now) {
    forget(now);
    // Lines over 200 bytes are dropped before they are charged.
    const int units = bytes.size() > kMaxLineBytes ? 0 : unitsOf(bytes);
    m_sent.push_back({line, now, units, int(bytes.size()), false});
}

std::int64_t QuotaGuard::delay(const QByteArray& bytes, std::uint32_t now) const {
    if (!m_active) return 0;
    // A line no window holds (it is split before it gets here) waits for an empty one.
    const int units = std::min(unitsOf(bytes), kMaxUnits);
    const std::int64_t hold = holdMs();
    int total = 0;
    // A tick from before a wrap weeks ago reads as one ahead of now: long gone.
    const auto inWindow = [&](const Sent& s) {
        const std::int64_t age = since(s.at, now);
        return age >= 0 && age < hold;
    };
    for (const Sent& s : m_sent) {
        if (inWindow(s)) total += s.units;
    }
    std::int64_t wait = 0;
    if (total + units > kMaxUnits) {
        for (const Sent& s : m_sent) {
            if (!inWindow(s)) continue;
            total -= s.units;
            if (total + units <= kMaxUnits) {
                wait = hold - since(s.at, now);
                break;
            }
        }
    }
    // The block never lasts longer than a window, whatever a wrapped tick says.
    const std::int64_t blockedFor = since(now, m_blockedUntil);
    if (m_blocked && blockedFor > 0 && blockedFor <= hold) wait = std::max(wait, blockedFor);
    return wait;
}

bool QuotaGuard::isUnreadable(const QString& text) {
    // Freed memory is often a lone blank, or nothing at all.
    if (text.trimmed().isEmpty()) return true;
    bool blank = false;
    bool beyondAscii = false;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar::ReplacementCharacter)
            return true;
        blank = blank || c == ' ';
        beyondAscii = beyondAscii || c.unicode() >= 0x80;
    }
    return !blank && beyondAscii;
}

int QuotaGuard::unitsBefore(const Sent& sent) const {
    int units = 0;
    for (const Sent& s : m_sent) {
        const std::int64_t age = since(s.at, sent.at);
        if (age >= 0 && age < holdMs()) units += s.units;
        if (&s == &sent) break;
    }
    return units;
}

QuotaGuard::Sent* QuotaGuard::droppedLine(ErrorKind kind) {
    const auto unanswered = [](const Sent& s) { return !s.answered; };
    // Every line between 201 and 255 bytes gets its own length error, in order.
    const auto tooLong = std::find_if(m_sent.begin(), m_sent.end(), [&](const Sent& s) {
        return unanswered(s) && s.bytes > kMaxLineBytes && s.bytes <= kMaxMessageBytes;
    });
    if (kind == ErrorKind::Length) return tooLong == m_sent.end() ? nullptr : &*tooLong;
    if (kind == ErrorKind::Unreadable && tooLong != m_sent.end()) return &*tooLong;
    // The server drops the line that fills the window and then every line after it until
    // units expire, so the dropped lines are the last ones sent. Each error takes the
    // newest line not yet answered; they go again in their order. An unreadable error
    // takes only a line the quota may have dropped.
    const auto it = std::find_if(m_sent.rbegin(), m_sent.rend(), [&](const Sent& s) {
        return unanswered(s) && s.bytes <= kMaxLineBytes &&
               (kind == ErrorKind::Quota || unitsBefore(s) >= kDropAt);
    });
    return it == m_sent.rend() ? nullptr : &*it;
}

bool QuotaGuard::onServerError(const QString& text, std::uint32_t now, bool* firstTime) {
    if (firstTime) *firstTime = false;
    forget(now);
    ErrorKind kind = ErrorKind::Quota;
    if (text == kLineTooLongText) {
        kind = ErrorKind::Length;
    } else if (text != kQuotaText) {
        if (!isUnreadable(text)) {
            m_warningDue = false;
            return false;
        }
        // A dropped command is followed by a warning to slow down, as unreadable as the
        // error before it.
        if (m_warningDue && since(now, m_warningUntil) >= 0) {
            m_warningDue = false;
            return true;
        }
        kind = ErrorKind::Unreadable;
    }
    Sent* dropped = droppedLine(kind);
    if (!dropped && kind == ErrorKind::Unreadable) return false;

    const bool first = !m_active;
    if (firstTime) *firstTime = first;
    if (!first && kind != ErrorKind::Length) {
        // A line was dropped although the quota was kept: the server read the lines
        // later than they were sent, or read others. Wait until all it counts is gone,
        // and keep a wider margin from now on.
        m_marginMs = std::min(m_marginMs * 2, kMaxMarginMs);
        m_blocked = true;
        m_blockedUntil = std::uint32_t(now + holdMs());
    }
    m_active = true;
    if (dropped) {
        m_warningDue = kind == ErrorKind::Unreadable && dropped->line.text.startsWith('/');
        m_warningUntil = std::uint32_t(now + kWarningMs);
        sendAgain(*dropped);
    }
    if (first) {
        // Lines too long for the message were never read, and nothing was said of them.
        for (Sent& s : m_sent) {
            if (!s.answered && s.bytes > kMaxMessageBytes) sendAgain(s);
        }
    }
    return true;
}

void QuotaGuard::sendAgain(Sent& sent) {
    sent.answered = true;
    Line line = sent.line;
    line.echo = false; // it was shown when it first went
    putAside(line);
}

QString QuotaGuard::putAside(Line line) {
    if (fits(line.text)) {
        insertPending(std::move(line));
        return {};
    }
    const Split split = QuotaGuard::split(line.text);
    for (qsizetype i = 0; i < split.pieces.size(); ++i)
        insertPending({split.pieces[i], line.echo, line.order + std::uint64_t(i)});
    return split.cutAway;
}

void QuotaGuard::insertPending(Line line) {
    const auto at =
        std::lower_bound(m_pending.begin(), m_pending.end(), line.order,
                         [](const Line& l, std::uint64_t order) { return l.order < order; });
    if (at != m_pending.end() && at->order == line.order) return; // already waiting
    m_pending.insert(at, std::move(line));
}

QuotaGuard::Line QuotaGuard::takePending() {
    Line line = std::move(m_pending.front());
    m_pending.pop_front();
    return line;
}
