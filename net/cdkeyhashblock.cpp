#include "net/cdkeyhashblock.h"

#include "net/bncs/cdkey.h"

#include <QtEndian>

namespace {

void appendDword(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

ChatNote failure(bool expansionKey, const char* plain, const char* expansion) {
    return {QString::fromLatin1(expansionKey ? expansion : plain), Color::White};
}

// The decoder of a key that decodes and is valid; otherwise the reason it is not.
std::optional<bncs::CdKeyDecoder> decodeValid(const QString& cdKey, bool expansionKey,
                                              ChatNote* problem) {
    // Any non-ASCII character makes the key undecodable, as it should.
    auto decoder = bncs::kd_create(cdKey.toUtf8().toStdString());
    if (!decoder) {
        *problem = failure(expansionKey, "Failed to decode the CDKey.",
                           "Failed to decode the expansion CDKey.");
        return std::nullopt;
    }
    if (bncs::kd_isValid(*decoder) != 1) {
        *problem = failure(expansionKey, "CDKey is not valid.", "Expansion CDKey is not valid.");
        return std::nullopt;
    }
    return decoder;
}

} // namespace

std::optional<ChatNote> CdKeyHashBlock::keyProblem(const QString& cdKey, bool expansionKey) {
    ChatNote problem;
    if (decodeValid(cdKey, expansionKey, &problem)) return std::nullopt;
    return problem;
}

CdKeyHashBlock::Result CdKeyHashBlock::make(const QString& cdKey, bool expansionKey,
                                            quint32 clientToken, quint32 serverToken) {
    Result result;
    result.notes.append({QStringLiteral("[Bot] Hashing CD-key..."), Color::Yellow});
    ChatNote problem;
    auto decoder = decodeValid(cdKey, expansionKey, &problem);
    if (!decoder) {
        result.notes.append(problem);
        return result;
    }
    const std::size_t length = bncs::kd_calculateHash(*decoder, clientToken, serverToken);
    if (length == 0) {
        result.notes.append(failure(expansionKey, "Failed to hash the CDKey.",
                                    "Failed to hash the expansion CDKey."));
        return result;
    }
    const bncs::Bytes hash = bncs::kd_getHash(*decoder);

    appendDword(result.block, quint32(cdKey.size()));
    appendDword(result.block, bncs::kd_product(*decoder));
    appendDword(result.block, bncs::kd_val1(*decoder));
    appendDword(result.block, 0);
    result.block.append(reinterpret_cast<const char*>(hash.data()), qsizetype(hash.size()));
    result.ok = true;
    return result;
}
