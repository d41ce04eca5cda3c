#include "net/hashfilecheck.h"

#include "core/programfolder.h"

#include <QFileInfo>

#include <array>

namespace {

struct ProductFiles {
    const char* products[2];
    const char* folder;
    std::array<const char*, 3> files;
};

const ProductFiles kProductFiles[] = {
    {{"RATS", "PXES"}, "star", {"starcraft.exe", "storm.dll", "battle.snp"}},
    {{"NB2W", nullptr}, "w2bn", {"WarCraft II BNE.exe", "storm.dll", "battle.snp"}},
    {{"VD2D", nullptr}, "d2dv", {"Game.exe", "Bnclient.dll", "D2client.dll"}},
    {{"PX2D", nullptr}, "d2xp", {"Game.exe", "Bnclient.dll", "D2client.dll"}},
    {{"3RAW", "PX3W"}, "war3", {"war3.exe", "Storm.dll", "Game.dll"}},
};

} // namespace

HashFileCheck checkHashFiles(const ProgramFolder& folder, const QString& product) {
    HashFileCheck check;
    for (const ProductFiles& entry : kProductFiles) {
        const bool matches = product == QLatin1String(entry.products[0]) ||
                             (entry.products[1] && product == QLatin1String(entry.products[1]));
        if (!matches) continue;
        check.productKnown = true;
        check.folder = folder.filePath(QLatin1String(entry.folder));
        for (const char* file : entry.files) {
            const QString relative = QLatin1String(entry.folder) + '/' + QLatin1String(file);
            if (!QFileInfo(folder.filePath(relative)).isFile())
                check.missing.append(' ' + QLatin1String(file));
        }
        break;
    }
    return check;
}
