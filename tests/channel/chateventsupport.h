/*
 * Supplies the equipment for chat-event tests: a bot whose protections and hooks only record what
 * is asked of them, and builders for the messages that feed it. An event is packed into its wire
 * form, passed through the receive dispatcher and handled before the call returns. What the
 * handlers do then shows in one shared log, in the chat view and in the fake queue. Since checks,
 * hooks and finished chat lines all write to the same log, a test can verify their order as well
 * as their presence.
 */
#pragma once

#include "channel/events.h"
#include "channel/protectionport.h"
#include "net/bnetdispatcher.h"
#include "net/nettesthelpers.h"
#include "net/packetbuffer.h"
#include "support/wiredbot.h"

#include <QRegularExpression>

#include <vector>

// Protections that record what the chat-event handlers ask of them, in one log shared
// with the hooks of the test, and answer as the test sets them.
class RecordingProtections : public ProtectionPort {
public:
    // Keeps a reference to the caller's log, which must outlive this object.
    explicit RecordingProtections(QStringList& log) : m_log(log) {}

    bool CheckFastTalk(const QString& name) override { return note("CheckFastTalk " + name); }
    bool CheckRepeat(const QString& name, const QString& text) override {
        return note("CheckRepeat " + name + ' ' + text);
    }
    bool CheckSpam(const QString& name) override { return note("CheckSpam " + name); }
    void CheckFastLeave(const QString& name) override { note("CheckFastLeave " + name); }
    void ForgetPending(const QString& name) override { note("ForgetPending " + name); }
    void CheckPasswordWhisper(const QString& text, const QString& name) override {
        note("CheckPasswordWhisper " + name + ' ' + text);
    }
    bool SpamDrop() const override { return spamDrop; }
    bool MassLoadDrop() const override { return massLoadDrop; }
    QString LastJoinName() const override { return lastJoinName; }
    std::uint32_t LastJoinTick() const override { return lastJoinTick; }
    void ProtectBan(const QString& name, const QString& reason, bool queueWhenBusy) override {
        // The flag is spelled out as "queue" or "now", so an expected log entry also pins down how
        // the ban was requested.
        note("ProtectBan " + name + ' ' + reason + (queueWhenBusy ? " queue" : " now"));
    }
    bool channelSweepWaiting() const override { return sweepWaiting; }
    void endChannelSweep() override {
        note("endChannelSweep");
        // Clearing the flag makes a second server error in the same test find no sweep waiting.
        sweepWaiting = false;
    }
    void ChannelSweepLine(const QString& text) override { note("ChannelSweepLine " + text); }
    bool CheckBotBan(const QString& name, std::int64_t ping, std::uint32_t flags) override {
        return note(QString("CheckBotBan %1 %2 %3").arg(name).arg(ping).arg(flags));
    }
    bool handlesJoins() const override { return joins; }
    void joinPreChecks(const QString& name, const QString& rawName) override {
        note("joinPreChecks " + name + ' ' + rawName);
    }
    void OnUserJoin(const QString& name, const QString& rawName, std::uint32_t flags,
                    const QString& statstring, std::uint32_t ping) override {
        // The two names are filled in by one call, so a marker such as "%2" inside the first name
        // is not replaced by the second.
        note(QString("OnUserJoin %1 %2 %3 %4 %5")
                 .arg(name, rawName)
                 .arg(flags)
                 .arg(statstring)
                 .arg(ping));
    }

    // These are the answers a test may change. With the defaults nothing is dropped, no sweep
    // waits, and joins stay with the event handlers.
    bool spamDrop = false;
    bool massLoadDrop = false;
    bool sweepWaiting = false;
    bool joins = false;
    QString lastJoinName;
    std::uint32_t lastJoinTick = 0;

private:
    // Returns false so that a check can log itself and answer "no action taken" in one statement.
    // It can be const because the log is only referenced, not owned.
    bool note(const QString& entry) const {
        m_log.append(entry);
        return false;
    }
    QStringList& m_log;
};

// One piece of a chat line: its text and colour.
struct Piece {
    QString text;
    Rgb color;
    bool operator==(const Piece&) const = default;
};
using Line = std::vector<Piece>;

// GoogleTest finds this by argument-dependent lookup and prints text and hexadecimal colour when a
// comparison fails. The stream is set back to decimal for whatever follows.
inline void PrintTo(const Piece& p, std::ostream* os) {
    *os << '{' << p.text.toStdString() << ", " << std::hex << p.color << std::dec << '}';
}

// A chat view's lines, each as its pieces after the time stamp.
inline std::vector<Line> chatViewLines(const ChatViewModel& view) {
    // Matches a run that is nothing but a time stamp such as "[10:30:15]", with or without a line
    // break before it. Each stamp opens a new line, and runs before the first stamp are dropped.
    static const QRegularExpression stamp(QStringLiteral("^(\r\n)?\\[[0-9:]+\\]$"));
    std::vector<Line> out;
    for (const ChatRun& run : view.runs()) {
        if (stamp.match(run.text).hasMatch())
            out.emplace_back();
        else if (!out.empty())
            out.back().push_back({run.text, run.color});
    }
    return out;
}

// The wire body of a chat event.
inline QByteArray chatEventBody(std::uint32_t id, std::uint32_t flags, std::uint32_t ping,
                                const QByteArray& name, const QByteArray& text) {
    // Three four-byte numbers and twelve filler bytes put the name at offset 24. The filler is not
    // zero, so a reader that took it for text or numbers would give visibly wrong results.
    QByteArray body = PacketBuffer::MakeDWORD(id) + PacketBuffer::MakeDWORD(flags) +
                      PacketBuffer::MakeDWORD(ping) + QByteArray(12, '\x5A');
    return body + name + '\0' + text + '\0';
}

// A wired bot with recording protections and hooks, fed chat events through the
// receive dispatcher as the server would send them.
struct ChatEventBot : WiredBot {
    ChatEventBot() : protections(log) {
        t->setProtections(&protections);
        t->settings().LoadLower = 18; // below 3 every leave would warn about it
        Events::Hooks& h = t->events().hooks();
        h.RaiseScriptEvent = [this](const QString& event, const QVariantList& args) {
            QStringList parts{event};
            for (const QVariant& a : args)
                parts << a.toString();
            log.append("script " + parts.join('|'));
        };
        h.UpdateLastSeen = [this](const QString& name) { log.append("lastSeen " + name); };
        // Logs the call and then answers with the test's setting. A true answer ends the handling
        // of that talk.
        h.CheckQuietTime = [this](const QString& name, const QString&) {
            log.append("CheckQuietTime " + name);
            return quietActs;
        };
        h.CheckYell = [this](const QString& name, const QString&) {
            log.append("CheckYell " + name);
            return false;
        };
        h.DesignateHeir = [this](const QString& name) {
            log.append("DesignateHeir " + name);
            return designates;
        };
        h.ShouldRejoinForOps = [this] { return rejoinForOps; };
        h.SetBotFlags = [this](std::uint32_t flags) {
            log.append(QString("BotFlags %1").arg(flags));
        };
        // Puts "shown" into the log when a chat line is complete, which places the display among
        // the checks and hooks.
        QObject::connect(&t->chatView(), &ChatViewModel::lineFinished,
                         [this] { log.append("shown"); });
    }

    // The ping comes last here, unlike on the wire, so that tests which don't need it can leave it
    // out.
    void event(std::uint32_t id, std::uint32_t flags, const QByteArray& name,
               const QByteArray& text = {}, std::uint32_t ping = 0) {
        send(chatEventBody(id, flags, ping, name, text));
    }
    void send(const QByteArray& body) {
        const QByteArray message = bnetMessage(0x0F, body);
        t->dispatcher().dispatch(message, int(message.size()));
    }

    // The chat view's lines, each as its pieces after the time stamp.
    std::vector<Line> lines() { return chatViewLines(t->chatView()); }
    // Empties only the recorded output. Members, settings and the answers set by a test stay as
    // they are, so cases run one after another can build on each other.
    void clearOutput() {
        t->chatView().clear();
        log.clear();
        queue.queued.clear();
    }

    // Declared before the protections, so the log is constructed first and destroyed after the
    // object that refers to it.
    QStringList log;
    RecordingProtections protections;
    bool quietActs = false;
    bool designates = false;
    bool rejoinForOps = false;
};
