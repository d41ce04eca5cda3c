#pragma once

#include "net/chatnote.h"
#include "net/productcode.h"

#include <QStringList>

#include <array>
#include <optional>
#include <vector>

class ProgramFolder;

// How a product answers the server's version check, by the product's own habit; the
// archive that the server names decides in the end (LocalVersionCheck).
enum class VersionCheckKind { Lockdown, Formula };
// The account logon: hashed password (older products) or NLS (Warcraft III).
enum class LogonFamily { OldLogon, Nls };

struct ProductInfo {
    ProductCode code;
    QString name;
    int bnlsId = 0;
    quint8 versionByte = 0;
    int cdKeyCount = 1;
    QString hashFolder;
    // The three game files of the version check, relative to the program folder.
    std::array<QString, 3> hashFiles;
    // The lockdown check's video bin, relative to the program folder; empty if none.
    QString lockdownVideoBin;
    VersionCheckKind versionCheck = VersionCheckKind::Formula;
    LogonFamily logon = LogonFamily::OldLogon;
};

// Everything that depends on the product the bot logs on as.
class ProductTable {
public:
    static const std::vector<ProductInfo>& all();
    // Nothing for an unrecognised product.
    static const ProductInfo* find(const ProductCode& code);

    struct HashFiles {
        QStringList paths; // three full paths, letter case matched to the files there
        QString videoBin;  // full path of the lockdown check's video bin; empty if none
        ChatNotes notes;
    };
    // An unrecognised product gets the StarCraft files, with a note saying so.
    static HashFiles hashFiles(const ProductCode& code, const ProgramFolder& folder);

    struct BnlsId {
        int id = 1;
        ChatNotes notes;
    };
    static BnlsId bnlsProductId(const ProductCode& code);

    struct VersionByte {
        quint32 value = 0;
        ChatNotes notes;
    };
    // The version byte of the first logon message, in order of precedence: the profile's
    // `verbyte` (its decimal digits read as hex, 0 meaning unset), then the one BNLS
    // reported in this run when BNLS is in use, then the table's.
    static VersionByte versionByte(const ProductCode& code, qint64 profileVerByte, bool usingBnls,
                                   std::optional<quint32> bnlsVerByte);

    // How many CD-keys the product sends: two for the expansions, 1 when unrecognised.
    static int cdKeyCount(const ProductCode& code);
};
