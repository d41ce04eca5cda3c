#include "core/filesave.h"

#include <QFile>
#include <QSaveFile>

bool saveFileAtomically(const QString& path, const QByteArray& data, QString* error,
                        FileAccess access) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (access == FileAccess::OwnerOnly)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(data) != data.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

bool appendToFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    return file.write(data) == data.size();
}

bool readWholeFile(const QString& path, QByteArray* data, qint64 maxBytes, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (file.size() > maxBytes) {
        if (error)
            *error = QStringLiteral("the file is larger than %1 bytes").arg(maxBytes);
        return false;
    }
    *data = file.read(maxBytes + 1);
    if (data->size() > maxBytes) { // a file that grew while being read, or a pipe
        if (error)
            *error = QStringLiteral("the file is larger than %1 bytes").arg(maxBytes);
        return false;
    }
    return true;
}
