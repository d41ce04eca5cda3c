#pragma once

#include "net/chatnote.h"
#include "net/producttable.h"

#include <QByteArray>
#include <QString>

class ProgramFolder;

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

    // Where the lockdown module of a lockdown archive is looked for: the folder
    // `lockdown`, the archive's file name with ".mpq" (any letter case) replaced by
    // ".dll", matched without regard to letter case. Only the archive's file name is
    // used: a folder part sent by the server never leads elsewhere.
    static QString lockdownModulePath(const QString& archiveName, const ProgramFolder& folder);

    enum class Outcome {
        Answered,       // the values below go into the CD-key check message
        Failed,         // the files could not be hashed
        UnknownArchive, // an archive name of no known kind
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

    // `files` are the product's files (ProductTable::hashFiles); the lockdown module is
    // looked up in `folder`.
    static Result run(const QString& archiveName, const QByteArray& formula,
                      const ProductTable::HashFiles& files, const ProgramFolder& folder);

private:
    static void runClassic(Result& result, const QString& archiveName, const QByteArray& formula,
                           const ProductTable::HashFiles& files);
    static void runLockdown(Result& result, const QString& archiveName, const QByteArray& formula,
                            const ProductTable::HashFiles& files, const ProgramFolder& folder);
};
