#pragma once

#include <QByteArray>
#include <QString>

// Rows of 16 bytes: "0010:  FF 0F 1A 00 ...  text column", rows separated by CR LF.
// Used to show and log messages the bot could not handle.
QString hexDump(const QByteArray& data);
