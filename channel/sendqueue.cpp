/*
 * Keeps outgoing chat lines in slots by falling priority and paces them to what the server
 * accepts. QueueAdd files a line and runs QueuePump, which sends line after line until nothing may
 * go or one must wait; the timer then calls it again. The wait comes from the flood model until
 * the quota guard becomes active, and from the guard after that. Lines the guard has put aside go
 * before the slots. SendChatLine bypasses the slots but not an active guard, and noteServerError
 * passes errors to the guard so that dropped lines go again.
 */
#include "channel/sendqueue.h"

#include "core/bot.h"
#include "net/tcpconnection.h"

// Stands for an empty line in a slot, where empty text means the slot is free. It takes its turn
// and counts as a sent line in the flood model, but nothing is transmitted.
const QString SendQueue::kBlankMarker = QStringLiteral("\u201C\u201DBlankQ\u201C");

namespace {

// Commands whose second word names an account: on Diablo II it needs a "*" before it.
const char* const kAddressedCommands[] = {
    "/ban",  "/w",       "/whisper", "/msg",       "/m",     "/message", "/kick",
    "/squelch", "/unsquelch", "/unban", "/designate", "/whois", "/whereis", "/stats",
};

} // namespace

SendQueue::SendQueue(Bot& bot) : m_bot(bot), m_timerQ(bot.timers().createTimer()) {
    m_timerQ->setInterval(100);
    m_timerQ->setCallback([this] { QueuePump(); });
}

SendQueue::~SendQueue() = default;

// Replacing the guard also discards its waiting lines and what it learnt about the server. The
// send and ban queue hooks stay set.
void SendQueue::resetState() {
    m_slots.fill(Slot{});
    m_flood = FloodModel();
    m_guard = QuotaGuard();
    m_loadModeCount = 0;
    m_timerQ->stop();
    m_timerQ->setInterval(100);
}

bool SendQueue::isDiablo2() const { return m_bot.isDiabloLogon(); }

void SendQueue::QueueAdd(const QString& line, int priority) {
    QString text = line.isEmpty() ? kBlankMarker : line.left(kMaxLineLength);
    if (isDiablo2() && text.startsWith('/')) {
        QStringList words = text.split(' ');
        if (words.size() >= 2 &&
            std::any_of(std::begin(kAddressedCommands), std::end(kAddressedCommands),
                        [&](const char* c) { return words[0] == QLatin1String(c); })) {
            // "/w Bob hi" becomes "/w *Bob hi"; a name that already has its star is left alone.
            if (!words[1].startsWith('*'))
                words[1].prepend('*');
            text = words.join(' ').trimmed();
        }
    }
    // Equal priorities keep their order of arrival: with 5, 3, 3, 1 waiting, a new 3 goes in at
    // index 3, before the 1. The last slot is never filled, so removeSlot always has an empty one
    // to shift in.
    int j = 0;
    while (j < kSlots - 1 && !m_slots[j].text.isEmpty() && m_slots[j].priority >= priority)
        ++j;
    if (j < kSlots - 1) {
        for (int i = kSlots - 2; i > j; --i)
            m_slots[i] = m_slots[i - 1];
        m_slots[j] = Slot{text, priority};
        QueuePump();
    } else {
        // 25 lines wait, none of lower priority: the last one gives way.
        m_slots[kSlots - 2] = Slot{text, priority};
    }
}

void SendQueue::QueuePump() {
    for (;;) {
        if (m_banQueue.step)
            m_banQueue.step();
        // What the quota guard put aside was sent before, or was to go at once, or is
        // the line that was next: it goes before the slots.
        if (m_guard.hasPending()) {
            // This refers into the guard's list, so it must not be used after takePending.
            const QString& next = m_guard.nextPending().text;
            if (const int delay = lineDelay(next, int(next.size())); delay != 0) {
                waitAndPump(delay);
                return;
            }
            transmit(m_guard.takePending());
            continue;
        }
        // QueuePop sends nothing for an empty slot 0 and just moves the others up.
        if (m_slots[0].text.isEmpty() && !m_slots[1].text.isEmpty())
            QueuePop();
        const ChannelState& channel = m_bot.channel();
        if (m_slots[0].text.isEmpty() || (channel.FloodMode == 2 && m_slots[0].priority <= 1))
            return;
        if (m_guard.active() && m_slots[0].text != kBlankMarker &&
            !QuotaGuard::fits(m_slots[0].text)) {
            // Too long for the quota: its pieces go in its place.
            putAside({m_slots[0].text, true, m_guard.nextOrder()});
            // Removed without sending, since the guard now holds its pieces; QueuePop would send
            // the line a second time.
            removeSlot(0);
            continue;
        }
        // The length matters only to the flood model. In FloodMode 1 a line of 40 characters is
        // weighed as 100.
        const int length = int(m_slots[0].text.size()) + (channel.FloodMode == 1 ? 60 : 0);
        const int delay = lineDelay(m_slots[0].text, length);
        if (delay != 0) {
            waitAndPump(delay);
            return;
        }
        // Read before QueuePop, which shifts the slots.
        const bool lastLine = m_slots[1].text.isEmpty();
        QueuePop();
        if (lastLine)
            clearSlots();
        m_flood.noteLineSent(m_bot.clock().tickCount());
        if (channel.LoadMode)
            countLoadModeSend(QStringLiteral("[Bot] (LoadMode):  Queue Delayed"));
    }
}

void SendQueue::waitAndPump(int delay) {
    // Delays below 10, zero included, become 40 ms.
    m_timerQ->setInterval(delay > 9 ? delay : 40);
    m_timerQ->start();
}

void SendQueue::countLoadModeSend(const QString& notice) {
    // The 17th counted line adds the charge and starts the count again.
    if (++m_loadModeCount > 16) {
        m_flood.charge(3000);
        m_bot.AddChat(notice, Color::Yellow);
        m_loadModeCount = 0;
    }
}

void SendQueue::QueuePop() {
    if (!m_slots[0].text.isEmpty() && m_slots[0].text != kBlankMarker)
        SendChatLine(m_slots[0].text, true);
    removeSlot(0);
}

void SendQueue::removeSlot(int index) {
    for (int i = index; i < kSlots - 1; ++i)
        m_slots[i] = m_slots[i + 1];
    m_slots[kSlots - 1] = Slot{};
}

// Leaves the guard's waiting lines alone, because QueuePump calls this after the last slot is
// sent; QueueClear drops those too.
void SendQueue::clearSlots() {
    m_slots.fill(Slot{});
    if (m_banQueue.clear)
        m_banQueue.clear();
}

void SendQueue::QueueClear() {
    clearSlots();
    m_guard.clearPending();
}

int SendQueue::QueueCount() const {
    int count = 0;
    while (count < kSlots && !m_slots[count].text.isEmpty())
        ++count;
    return count;
}

void SendQueue::QueueDropBans(const QString& name) {
    if (!m_bot.settings().SmartBan)
        return;
    const QString needle = "/ban " + name.toLower();
    if (m_banQueue.dropBans)
        m_banQueue.dropBans(needle);
    // After a removal the next line has moved into slot i, so the index stays.
    for (int i = 0; i < kSlots - 1;) {
        if (!m_slots[i].text.isEmpty() && m_slots[i].text.toLower().startsWith(needle))
            removeSlot(i);
        else
            ++i;
    }
}

void SendQueue::SendChatLine(const QString& line, bool echo) {
    QString text = line;
    while (text.endsWith(' '))
        text.chop(1);
    if (text.isEmpty())
        return;
    // While lines wait in the guard, even one that fits is put aside, or it would overtake them.
    if (m_guard.active() &&
        (m_guard.hasPending() || !QuotaGuard::fits(text) ||
         m_guard.delay(EncodeUtf8(text), m_bot.clock().tickCount()) != 0)) {
        putAside({text, echo, m_guard.nextOrder()});
        return;
    }
    transmit({text, echo, m_guard.nextOrder()});
}

void SendQueue::transmit(const QuotaGuard::Line& line) {
    const QString& text = line.text;
    if (m_send && m_bot.connection().online()) {
        const QByteArray bytes = EncodeUtf8(text);
        m_send(bytes);
        // The guard needs the bytes as sent, because units go by bytes, and the line itself to
        // match a later error to it.
        m_guard.noteSent(line, bytes, m_bot.clock().tickCount());
    }
    if (line.echo && !text.startsWith('/')) {
        m_bot.AddChat(QStringLiteral("<"), Color::Green, true);
        m_bot.AddChat(m_bot.botName(), Color::Cyan, true);
        m_bot.AddChat(QStringLiteral(">"), Color::Green, true);
        m_bot.AddChat(text, Color::White);
    }
}

// 300 ASCII letters without a blank become pieces of 160 and 140 bytes. With order 256 they get
// 256 and 257, and the next line gets 512, so pieces stay together.
void SendQueue::putAside(const QuotaGuard::Line& line) {
    const QString cutAway = m_guard.putAside(line);
    if (!cutAway.isEmpty())
        m_bot.AddChat("[Bot] Too long for this server's quota; not sent: " + cutAway,
                      Color::Orange);
    // A command may leave no piece that fits, and nextPending needs a line to be there.
    if (!m_guard.hasPending())
        return;
    const QString& next = m_guard.nextPending().text;
    waitAndPump(int(m_guard.delay(EncodeUtf8(next), m_bot.clock().tickCount())));
}

void SendQueue::noteServerError(const QString& text) {
    bool firstTime = false;
    if (!m_guard.onServerError(text, m_bot.clock().tickCount(), &firstTime))
        return;
    if (firstTime)
        m_bot.AddChat(QStringLiteral("[Bot] This server limits chat by a quota: lines are paced "
                                     "to it from now on, and dropped lines are sent again."),
                      Color::Yellow);
    // Often this only sets the timer: the first drop while pacing widens the margin from 200 to
    // 400 ms and blocks sending for 5400 ms.
    QueuePump();
}

// QuotaGuard::fits measures with this too, so its limits apply to the bytes really sent.
QByteArray SendQueue::EncodeUtf8(const QString& text) {
    // A surrogate pair is one character of four bytes: encoding its halves on their own
    // would make the whole line invalid UTF-8, which receivers then read as Latin-1. A
    // half without its partner (a line cut between the two) keeps its three bytes so
    // that nothing typed is lost. A lone low surrogate U+DC80..U+DCFF names a raw byte
    // (its low eight bits): lines that must carry a byte as other clients send it, such as
    // the Latin-1 marker of the game's whispers.
    QByteArray out;
    out.reserve(text.size() * 3);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const unsigned u = text[i].unicode();
        if (u < 0x80) {
            out += char(u);
        } else if (u < 0x800) {
            // U+00E9 gives C3 A9.
            out += char(0xC0 + u / 64);
            out += char(0x80 + u % 64);
        } else if (u >= 0xDC80 && u <= 0xDCFF) {
            out += char(u & 0xFF);
        } else if (QChar::isHighSurrogate(u) && i + 1 < text.size() &&
                   text[i + 1].isLowSurrogate()) {
            // Advancing i here consumes the low half, so it is not encoded again. U+1F600 gives F0
            // 9F 98 80.
            const char32_t c = QChar::surrogateToUcs4(char16_t(u), text[++i].unicode());
            out += char(0xF0 + c / 0x40000);
            out += char(0x80 + (c / 0x1000) % 64);
            out += char(0x80 + (c / 64) % 64);
            out += char(0x80 + c % 64);
        } else {
            out += char(0xE0 + (u / 4096) % 16);
            out += char(0x80 + (u / 64) % 64);
            out += char(0x80 + u % 64);
        }
    }
    return out;
}

int SendQueue::FloodDelay(int length) {
    return m_flood.FloodDelay(length, m_bot.clock().tickCount(), m_bot.channel().FloodMode);
}

// Trims as SendChatLine does, so the wait is for what will go: 40 bytes cost one unit, but a
// trailing blank would make it two.
int SendQueue::lineDelay(const QString& text, int length) {
    if (!m_guard.active())
        return FloodDelay(length);
    QString trimmed = text;
    while (trimmed.endsWith(' '))
        trimmed.chop(1);
    return int(m_guard.delay(EncodeUtf8(trimmed), m_bot.clock().tickCount()));
}

void SendQueue::DrainFloodBudget() {
    m_flood.DrainFloodBudget(m_bot.clock().tickCount(), m_bot.channel().FloodMode);
}
