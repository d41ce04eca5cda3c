#pragma once

#include <QByteArray>
#include <QString>

// Bytes from files and the network: UTF-8 when they are valid UTF-8, otherwise one
// character per byte (Latin-1), so old files and other clients' UTF-8 both read right.
QString decodeText(const QByteArray& bytes);
bool isValidUtf8(const QByteArray& bytes);
