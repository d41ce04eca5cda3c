#pragma once

#include "net/chatnote.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The part of the CD-key check message that proves one CD-key: key length, product,
// public value, a zero DWORD and the 20-byte key hash for this logon's tokens.
class CdKeyHashBlock {
public:
    struct Result {
        bool ok = false;
        QByteArray block;
        // "[Bot] Hashing CD-key...", then on failure the reason; after a failure the
        // caller disconnects and the logon stops.
        ChatNotes notes;
    };
    static Result make(const QString& cdKey, bool expansionKey, quint32 clientToken,
                       quint32 serverToken);

    // Why `cdKey` could never make a block, told before any connection is opened: the
    // failure make() would show ("Failed to decode the CDKey.", "CDKey is not valid."),
    // or nothing for a key that decodes and is valid.
    static std::optional<ChatNote> keyProblem(const QString& cdKey, bool expansionKey);
};
