#include "core/programfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>

ProgramFolder::ProgramFolder(QString root, bool keepListings)
    : m_root(QDir::cleanPath(std::move(root))), m_keepListings(keepListings) {}

QString ProgramFolder::resolve(const QString& dirOption, const QString& tarrowHome,
                               const QString& executableDir, const QString& xdgDataHome,
                               const QString& homeDir) {
    if (!dirOption.isEmpty())
        return QDir::cleanPath(QDir::current().absoluteFilePath(dirOption));
    if (!tarrowHome.isEmpty())
        return QDir::cleanPath(QDir::current().absoluteFilePath(tarrowHome));
    if (!executableDir.isEmpty() && QFileInfo::exists(executableDir + "/settings.ini"))
        return QDir::cleanPath(executableDir);
    // XDG says a relative XDG_DATA_HOME is invalid and must be ignored.
    if (!xdgDataHome.isEmpty() && QDir::isAbsolutePath(xdgDataHome))
        return QDir::cleanPath(xdgDataHome + "/tarrow");
    return QDir::cleanPath(homeDir + "/.local/share/tarrow");
}

QString ProgramFolder::filePath(const QString& relative) const {
    QString path = m_root;
    QString rest = relative;
    rest.replace('\\', '/');
    const QStringList parts = rest.split('/', Qt::SkipEmptyParts);
    bool parentExists = true;
    for (const QString& part : parts) {
        if (part == "." || part == "..") {
            // Paths stay inside the program folder.
            continue;
        }
        QString chosen = part;
        // Each part is looked up once: a name found in the listing exists too.
        bool exists = parentExists && QFileInfo::exists(path + '/' + part);
        if (parentExists && !exists) {
            const QString entry = entryIgnoringCase(path, part);
            if (!entry.isEmpty()) {
                chosen = entry;
                exists = true;
            }
        }
        path += '/' + chosen;
        parentExists = exists;
    }
    return path;
}

namespace {

QStringList readEntries(const QString& folder) {
    QStringList names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            names.append(name);
    }
    ::closedir(dir);
    return names;
}

// Of two entries that differ only in case, the first in code-point order.
QString firstIgnoringCase(const QStringList& names, const QString& name) {
    QString found;
    for (const QString& candidate : names) {
        if (candidate.size() == name.size() && candidate.compare(name, Qt::CaseInsensitive) == 0 &&
            (found.isEmpty() || candidate < found))
            found = candidate;
    }
    return found;
}

qint64 nanoseconds(const timespec& t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; }

} // namespace

QString ProgramFolder::entryIgnoringCase(const QString& folder, const QString& name) const {
    // A missing file is looked for on every use (joins look for mail.dat, commands for
    // Access.ini, and most folders hold neither): the folder is read again only when an
    // entry was added, removed or renamed, which changes its times.
    struct stat status;
    if (::stat(QFile::encodeName(folder).constData(), &status) != 0)
        return {};
    const Stamp stamp{quint64(status.st_dev), quint64(status.st_ino),
                      nanoseconds(status.st_mtim), nanoseconds(status.st_ctim)};
    if (const auto kept = m_listings.constFind(folder);
        kept != m_listings.cend() && kept->stamp == stamp)
        return firstIgnoringCase(kept->names, name);
    const QStringList names = readEntries(folder);
    m_listings.remove(folder);
    // A change made later within the same tick of the file system's clock would leave the
    // times as they are: a folder changed in the current tick is read again next time.
    timespec now;
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    if (m_keepListings && std::max(stamp.modified, stamp.changed) < nanoseconds(now)) {
        if (m_listings.size() >= kListingsKept)
            m_listings.clear();
        m_listings.insert(folder, Listing{stamp, names});
    }
    return firstIgnoringCase(names, name);
}
