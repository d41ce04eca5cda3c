#pragma once

#include "testserver/wordframedtestserver.h"

#include <optional>

namespace testserver {

// A BNLS server for tests: it answers BNLS_VERSIONCHECKEX2 with a scripted result.
// Requests whose layout is wrong (product id, flags, cookie, archive time, the two
// strings and nothing after them) are counted and answered with a failure.
class BnlsTestServer : public WordFramedTestServer {
    Q_OBJECT
public:
    static constexpr std::uint8_t BNLS_VERSIONCHECKEX2 = 0x1A;

    struct Answer {
        bool success = true;
        std::uint32_t exeVersion = 0x01000E01;
        std::uint32_t checksum = 0x9ABCDEF0;
        QByteArray exeInfo = "game.exe 01/02/03 04:05:06 123456";
        std::uint32_t versionByte = 0xD3;
    };
    // How the reply is written.
    enum class ReplyWrites {
        Whole,        // one write
        Split,        // two writes, cut in the middle of the reply
        AfterUnknown, // an unknown message and the reply in one write
    };

    explicit BnlsTestServer(QObject* parent = nullptr) : WordFramedTestServer(false, parent) {}

    void setAnswer(const Answer& answer) { m_answer = answer; }
    void setReplyWrites(ReplyWrites writes) { m_writes = writes; }
    // Sent as it is instead of the reply made from the answer.
    void setRawReply(std::optional<QByteArray> raw) { m_raw = std::move(raw); }

    static QByteArray reply(const Answer& answer);
    int layoutErrors() const { return m_layoutErrors; }
    // The BNLS product id of the last well-formed request.
    std::uint32_t lastProductId() const { return m_lastProductId; }

protected:
    void answer(const WordMessage& in) override;

private:
    bool layoutOk(const QByteArray& body);

    Answer m_answer;
    ReplyWrites m_writes = ReplyWrites::Whole;
    std::optional<QByteArray> m_raw;
    int m_layoutErrors = 0;
    std::uint32_t m_lastProductId = 0;
};

} // namespace testserver
