#include "access/listfile.h"

#include "core/bot.h"
#include "core/filesave.h"
#include "core/text.h"

#include <QFile>

ListFile::Status ListFile::read(const QString& path, const Visitor& visit, QString* error) {
    if (!QFile::exists(path)) {
        if (error)
            *error = QStringLiteral("File not found");
        return Status::Missing;
    }
    QByteArray bytes;
    if (!readWholeFile(path, &bytes, kMaxFileSize, error))
        return Status::Unreadable;

    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype start = 0;
    Line line;
    while (start < size) {
        qsizetype end = start;
        while (end < size && data[end] != '\n' && data[end] != '\r')
            ++end;
        ++line.number;
        line.raw = QByteArray::fromRawData(data + start, end - start);
        line.text = decodeText(line.raw);
        visit(line);
        if (end < size && data[end] == '\r' && end + 1 < size && data[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return Status::Ok;
}

QByteArray ListFile::encode(const QStringList& lines) {
    QByteArray out;
    qsizetype total = 0;
    for (const QString& line : lines)
        total += line.size() + 2;
    out.reserve(total);
    for (const QString& line : lines) {
        out += line.toUtf8();
        out += "\r\n";
    }
    return out;
}

void ListFile::setAside(Bot& bot, const QString& fileName, const QList<QByteArray>& rejected) {
    if (rejected.isEmpty())
        return;
    const QString asideName = fileName + QStringLiteral(".rejected");
    QByteArray text = "--- lines of " + fileName.toUtf8() + " set aside on " +
                      bot.clock().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8() +
                      "\r\n";
    for (const QByteArray& line : rejected)
        text += line + "\r\n";
    if (appendToFile(bot.folder().filePath(asideName), text))
        bot.AddChat(QStringLiteral("%1 unreadable line(s) of %2 were kept in %3")
                        .arg(rejected.size())
                        .arg(fileName, asideName),
                    Color::Orange);
    else
        bot.AddChat("Could not keep the unreadable lines of " + fileName + " in " + asideName +
                        "; they are lost at the next save",
                    Color::Red);
}
