#pragma once

#include <QByteArray>
#include <QString>

// Bytes from files and the network: UTF-8 when they are valid UTF-8, otherwise one
// character per byte (Latin-1), so old files and other clients' UTF-8 both read right.
QString decodeText(const QByteArray& bytes);
bool isValidUtf8(const QByteArray& bytes);
// The text with each line break (CR LF, CR or LF) made a blank: a value written into a
// line-based file, or a line said on someone else's behalf, must not start a new line.
QString oneLine(QString text);
