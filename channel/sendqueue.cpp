#include "channel/sendqueue.h"

#include "core/bot.h"
#include "net/tcpconnection.h"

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

void SendQueue::resetState() {
    m_slots.fill(Slot{});
    m_flood = FloodModel();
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
            if (!words[1].startsWith('*'))
                words[1].prepend('*');
            text = words.join(' ').trimmed();
        }
    }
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
        if (m_slots[0].text.isEmpty() && !m_slots[1].text.isEmpty())
            QueuePop();
        const ChannelState& channel = m_bot.channel();
        if (m_slots[0].text.isEmpty() || (channel.FloodMode == 2 && m_slots[0].priority <= 1))
            return;
        const int length = int(m_slots[0].text.size()) + (channel.FloodMode == 1 ? 60 : 0);
        const int delay = FloodDelay(length);
        if (delay != 0) {
            m_timerQ->setInterval(delay > 9 ? delay : 40);
            m_timerQ->start();
            return;
        }
        const bool lastLine = m_slots[1].text.isEmpty();
        QueuePop();
        if (lastLine)
            QueueClear();
        m_flood.noteLineSent(m_bot.clock().tickCount());
        if (channel.LoadMode)
            countLoadModeSend(QStringLiteral("[Bot] (LoadMode):  Queue Delayed"));
    }
}

void SendQueue::countLoadModeSend(const QString& notice) {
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

void SendQueue::QueueClear() {
    m_slots.fill(Slot{});
    if (m_banQueue.clear)
        m_banQueue.clear();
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
    if (m_send && m_bot.connection().online())
        m_send(EncodeUtf8(text));
    if (echo && !text.startsWith('/')) {
        m_bot.AddChat(QStringLiteral("<"), Color::Green, true);
        m_bot.AddChat(m_bot.botName(), Color::Cyan, true);
        m_bot.AddChat(QStringLiteral(">"), Color::Green, true);
        m_bot.AddChat(text, Color::White);
    }
}

QByteArray SendQueue::EncodeUtf8(const QString& text) {
    // A surrogate pair is one character of four bytes: encoding its halves on their own
    // would make the whole line invalid UTF-8, which receivers then read as Latin-1. A
    // half without its partner (a line cut between the two) keeps its three bytes so
    // that nothing typed is lost.
    QByteArray out;
    out.reserve(text.size() * 3);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const unsigned u = text[i].unicode();
        if (u < 0x80) {
            out += char(u);
        } else if (u < 0x800) {
            out += char(0xC0 + u / 64);
            out += char(0x80 + u % 64);
        } else if (QChar::isHighSurrogate(u) && i + 1 < text.size() &&
                   text[i + 1].isLowSurrogate()) {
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

void SendQueue::DrainFloodBudget() {
    m_flood.DrainFloodBudget(m_bot.clock().tickCount(), m_bot.channel().FloodMode);
}
