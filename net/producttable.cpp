#include "net/producttable.h"

#include "core/programfolder.h"

namespace {

QString hexText(quint32 value) {
    return QString::number(value, 16).toUpper();
}

ProductInfo product(const char* code, const char* name, int bnlsId, quint8 versionByte, int cdKeys,
                    const char* folder, std::array<QString, 3> files, const char* videoBin,
                    VersionCheckKind check, LogonFamily logon) {
    ProductInfo p;
    p.code = ProductCode::fromReversed(QString::fromLatin1(code));
    p.name = QString::fromLatin1(name);
    p.bnlsId = bnlsId;
    p.versionByte = versionByte;
    p.cdKeyCount = cdKeys;
    p.hashFolder = QString::fromLatin1(folder);
    p.hashFiles = std::move(files);
    p.lockdownVideoBin = QString::fromLatin1(videoBin);
    p.versionCheck = check;
    p.logon = logon;
    return p;
}

// Built once: the file names would otherwise be made again on every lookup.
std::vector<ProductInfo> buildTable() {
    using V = VersionCheckKind;
    using L = LogonFamily;
    const std::array<QString, 3> star = {"star/starcraft.exe", "star/storm.dll", "star/battle.snp"};
    const std::array<QString, 3> war3 = {"war3/war3.exe", "war3/Storm.dll", "war3/Game.dll"};
    return {
        product("RATS", "StarCraft", 1, 0xD1, 1, "star", star, "STAR/SEXP.bin", V::Lockdown,
                L::OldLogon),
        product("PXES", "StarCraft: Brood War", 2, 0xD1, 1, "star", star, "STAR/SEXP.bin",
                V::Lockdown, L::OldLogon),
        product("NB2W", "Warcraft II Battle.net Edition", 3, 0x4F, 1, "w2bn",
                {"w2bn/WarCraft II BNE.exe", "w2bn/storm.dll", "w2bn/battle.snp"}, "W2BN/W2BN.bin",
                V::Lockdown, L::OldLogon),
        product("VD2D", "Diablo II", 4, 0x0B, 1, "d2dv",
                {"d2dv/Game.exe", "d2dv/Bnclient.dll", "d2dv/D2Client.dll"}, "", V::Formula,
                L::OldLogon),
        product("PX2D", "Diablo II: Lord of Destruction", 5, 0x0B, 2, "d2xp",
                {"d2xp/Game.exe", "d2xp/Bnclient.dll", "d2xp/D2Client.dll"}, "", V::Formula,
                L::OldLogon),
        product("3RAW", "Warcraft III", 7, 0x15, 1, "war3", war3, "", V::Formula, L::Nls),
        product("PX3W", "Warcraft III: The Frozen Throne", 8, 0x15, 2, "war3", war3, "", V::Formula,
                L::Nls),
    };
}

} // namespace

const std::vector<ProductInfo>& ProductTable::all() {
    static const std::vector<ProductInfo> table = buildTable();
    return table;
}

const ProductInfo* ProductTable::find(const ProductCode& code) {
    for (const ProductInfo& p : all())
        if (p.code == code) return &p;
    return nullptr;
}

ProductTable::HashFiles ProductTable::hashFiles(const ProductCode& code,
                                                const ProgramFolder& folder) {
    HashFiles result;
    const ProductInfo* p = find(code);
    if (!p) {
        result.notes.append(
            {QStringLiteral("[Hash] Invalid product specified; defaulting to STAR hash files."),
             Color::Red});
        p = find(ProductCode::fromReversed(QStringLiteral("RATS")));
    }
    for (const QString& file : p->hashFiles)
        result.paths.append(folder.filePath(file));
    if (!p->lockdownVideoBin.isEmpty()) result.videoBin = folder.filePath(p->lockdownVideoBin);
    return result;
}

ProductTable::BnlsId ProductTable::bnlsProductId(const ProductCode& code) {
    BnlsId result;
    if (const ProductInfo* p = find(code)) {
        result.id = p->bnlsId;
    } else {
        result.id = 1;
        result.notes.append(
            {QStringLiteral("Invalid product; defaulting to RATS (0x01)"), Color::Orange});
    }
    return result;
}

ProductTable::VersionByte ProductTable::versionByte(const ProductCode& code, qint64 profileVerByte,
                                                    bool usingBnls,
                                                    std::optional<quint32> bnlsVerByte) {
    VersionByte result;
    if (profileVerByte > 0) {
        // The profile holds the byte's hex digits as a decimal number: 20 means 0x20.
        const QString digits = QString::number(profileVerByte);
        bool ok = false;
        const qulonglong value = digits.toULongLong(&ok, 16);
        if (ok) {
            result.value = quint32(value);
            result.notes.append(
                {QStringLiteral("[Bot] VerByte loaded from the current profile (0x") + digits +
                     QStringLiteral(")"),
                 Color::Yellow});
            return result;
        }
    }
    if (usingBnls && bnlsVerByte) {
        result.value = *bnlsVerByte;
        result.notes.append({QStringLiteral("[Bot] Using VerByte from BNLS (0x") +
                                 hexText(result.value) + QStringLiteral(")"),
                             Color::Yellow});
        return result;
    }
    const ProductInfo* p = find(code);
    result.value = p ? p->versionByte : 0;
    result.notes.append({QStringLiteral("[Bot] Using hardcoded VerByte (0x") +
                             hexText(result.value) + QStringLiteral(")"),
                         Color::Yellow});
    return result;
}

int ProductTable::cdKeyCount(const ProductCode& code) {
    const ProductInfo* p = find(code);
    return p ? p->cdKeyCount : 1;
}
