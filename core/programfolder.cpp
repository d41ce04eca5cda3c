#include "core/programfolder.h"

#include <QDir>
#include <QFileInfo>

ProgramFolder::ProgramFolder(QString root) : m_root(QDir::cleanPath(std::move(root))) {}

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
        if (parentExists && !QFileInfo::exists(path + '/' + part)) {
            const QStringList entries =
                QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            for (const QString& entry : entries) {
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    chosen = entry;
                    break;
                }
            }
        }
        path += '/' + chosen;
        parentExists = parentExists && QFileInfo::exists(path);
    }
    return path;
}
