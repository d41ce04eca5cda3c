#include "net/cdkeyhashblock.h"

#include "net/bncs/cdkey.h"

#include <QtEndian>

namespace {

void appendDword(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

} // namespace

CdKeyHashBlock::Result CdKeyHashBlock::make(const QString& cdKey, bool expansionKey,
                                            quint32 clientToken, quint32 serverToken) {
    Result result;
    result.notes.append({QStringLiteral("[Bot] Hashing CD-key..."), Color::Yellow});
    auto failed = [&](const char* plain, const char* expansion) {
        result.notes.append({QString::fromLatin1(expansionKey ? expansion : plain), Color::White});
        return result;
    };

    // Any non-ASCII character makes the key undecodable, as it should.
    auto decoder = bncs::kd_create(cdKey.toUtf8().toStdString());
    if (!decoder)
        return failed("Failed to decode the CDKey.", "Failed to decode the expansion CDKey.");
    if (bncs::kd_isValid(*decoder) != 1)
        return failed("CDKey is not valid.", "Expansion CDKey is not valid.");
    const std::size_t length = bncs::kd_calculateHash(*decoder, clientToken, serverToken);
    if (length == 0)
        return failed("Failed to hash the CDKey.", "Failed to hash the expansion CDKey.");
    const bncs::Bytes hash = bncs::kd_getHash(*decoder);

    appendDword(result.block, quint32(cdKey.size()));
    appendDword(result.block, bncs::kd_product(*decoder));
    appendDword(result.block, bncs::kd_val1(*decoder));
    appendDword(result.block, 0);
    result.block.append(reinterpret_cast<const char*>(hash.data()), qsizetype(hash.size()));
    result.ok = true;
    return result;
}
