#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class Bot;

// The plain line files of the user lists (users.txt, safelist.txt, banlist.txt,
// tagbans.txt): read whole, split into lines, written back whole and atomically.
// Files come from older versions, other tools and hand editing: CR LF, LF or CR line
// ends, blank lines, and text that is UTF-8 on one line and a single-byte code page on
// the next all read; lines that a list cannot use are set aside, never lost.
class ListFile {
public:
    // Larger files are refused rather than read into memory.
    static constexpr qint64 kMaxFileSize = 256 * 1024 * 1024;

    struct Line {
        int number = 0; // 1-based line number in the file
        QString text;   // decoded on its own: UTF-8 when valid, else one character per byte
        QByteArray raw; // its bytes without the line end; valid only while it is visited
    };
    using Visitor = std::function<void(const Line&)>;

    enum class Status { Ok, Missing, Unreadable };

    // Visits every line in order, empty ones included; lines are decoded one at a time,
    // so a large file never stands in memory twice. `error` says why a file was unreadable.
    static Status read(const QString& path, const Visitor& visit, QString* error = nullptr);

    // The lines joined with CR LF after each, encoded as UTF-8.
    static QByteArray encode(const QStringList& lines);

    // Appends the raw lines that a load could not use to "<file>.rejected" beside the
    // file, under a heading with the time, so that the next save, which rewrites the
    // file from what was loaded, loses none of the owner's text. Shows in the chat view
    // where they went. Nothing happens for an empty list.
    static void setAside(Bot& bot, const QString& fileName, const QList<QByteArray>& rejected);

    // Shows the first few rejected lines with their reasons (the owner must see that
    // something was wrong without a flood of lines for a file of binary garbage).
    static constexpr int kReportedLines = 5;
};
