/*
 * Answers the version check requests of a BNLS client with scripted bytes. A request goes through
 * answer, which takes the raw reply if one is set, else checks the layout and encodes the scripted
 * result or a failure, then writes it whole, split or behind an unknown message.
 */
#include "testserver/bnlstestserver.h"
#include "testserver/wirebytes.h"

namespace testserver {

namespace {

constexpr int kHeaderSize = 3;
constexpr int kFixedFields = 4 + 4 + 4 + 8;

} // namespace

QByteArray BnlsTestServer::reply(const Answer& a) {
    if (!a.success) return message(BNLS_VERSIONCHECKEX2, dword(0) + QByteArray(1, '\0') + dword(0));
    return message(BNLS_VERSIONCHECKEX2, dword(1) + dword(a.exeVersion) + dword(a.checksum) +
                                             a.exeInfo + '\0' + dword(0) + dword(a.versionByte));
}

bool BnlsTestServer::layoutOk(const QByteArray& body) {
    // Twenty fixed bytes and two terminators are the least; testing this first keeps the readDword
    // offsets in range.
    if (body.size() < kFixedFields + 2) return false;
    const std::uint32_t product = readDword(body, 0);
    if (product < 1 || product > 8 || readDword(body, 4) != 0 || readDword(body, 8) != 0)
        return false;
    const qsizetype nameEnd = body.indexOf('\0', kFixedFields);
    if (nameEnd <= kFixedFields) return false; // missing or empty archive name
    const qsizetype formulaEnd = body.indexOf('\0', nameEnd + 1);
    if (formulaEnd <= nameEnd + 1 || formulaEnd + 1 != body.size()) return false;
    m_lastProductId = product;
    return true;
}

void BnlsTestServer::answer(const WordMessage& in) {
    if (in.id != BNLS_VERSIONCHECKEX2) return;
    QByteArray out;
    // A raw reply skips the layout check, so neither m_layoutErrors nor the last product id
    // changes.
    if (m_raw) {
        out = *m_raw;
    } else if (!layoutOk(in.bytes.mid(kHeaderSize))) {
        ++m_layoutErrors;
        Answer failed;
        failed.success = false;
        out = reply(failed);
    } else {
        out = reply(m_answer);
    }
    switch (m_writes) {
    case ReplyWrites::Whole:
        send(out);
        break;
    case ReplyWrites::Split:
        sendPieces({out.left(out.size() / 2), out.mid(out.size() / 2)});
        break;
    case ReplyWrites::AfterUnknown:
        send(message(0x7F, "??") + out);
        break;
    }
}

} // namespace testserver
