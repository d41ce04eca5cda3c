#pragma once

#include "net/chatnote.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The answer to the server's version check, worked out here without a BNLS server.
class LocalVersionCheck {
public:
    // The kind of archive the server's challenge names. The archive decides the check,
    // whatever the product: servers that name a classic archive expect the formula
    // answer from StarCraft and Warcraft II too.
    enum class ArchiveKind {
        Classic,  // "ver-IX86-n.mpq", "IX86vern.mpq"
        Lockdown, // "lockdown-IX86-nn.mpq"
        Unknown,
    };
    static ArchiveKind archiveKind(const QString& archiveName);

    enum class Outcome {
        Answered,            // the values below go into the CD-key check message
        Failed,              // the hash files could not be hashed
        LockdownUnavailable, // a lockdown archive: that check is not built in
        UnknownArchive,      // an archive name of no known kind
    };
    struct Result {
        Outcome outcome = Outcome::Failed;
        quint32 exeVersion = 0;
        quint32 checksum = 0;
        QByteArray exeInfo; // the EXE information text, without its terminating 0x00
        ChatNotes notes;
        // Why the check failed, for the debug log; empty when it did not fail.
        QString detail;
        // The logon cannot go on: the caller disconnects after showing the notes.
        bool disconnect() const { return outcome != Outcome::Answered; }
    };

    // `hashFiles` are the three full paths of ProductTable::hashFiles.
    static Result run(const QString& archiveName, const QByteArray& formula,
                      const QStringList& hashFiles);
};
