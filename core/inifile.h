#pragma once

#include <QString>
#include <QStringList>

// An INI file read and written with the semantics of the Windows private-profile
// functions that the bot's files were made with: section and key names match without
// regard to letter case, the first of duplicate sections or keys wins, values are
// trimmed, a value beginning with ";" reads as empty (commented out), at most 254
// characters of a value are returned. Writing replaces a value in place, adds a new
// key at the end of its section and a new section at the end of the file, and leaves
// every other line as it was. CRLF and LF files are read; an existing file keeps its
// line ends, a new one gets CRLF. A file that is not UTF-8 is read as Latin-1 and kept
// so; a UTF-8 byte-order mark is set aside on reading and written back.
class IniDocument {
public:
    static constexpr int kMaxValueLength = 254;
    // Larger files are refused rather than read into memory or rewritten.
    static constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

    IniDocument() = default;
    static IniDocument fromBytes(const QByteArray& bytes);
    QByteArray toBytes() const;

    // The value as ReadIni returns it: empty when missing or commented out.
    QString value(const QString& section, const QString& key) const;
    void setValue(const QString& section, const QString& key, const QString& value);

    // Loads a file; a missing file gives an empty document. Returns false with `error`
    // set when the file exists but cannot be read (or is too large).
    static bool load(const QString& path, IniDocument* doc, QString* error = nullptr);
    // Saves the whole document atomically.
    bool save(const QString& path, QString* error = nullptr, bool ownerOnly = false) const;

private:
    struct Found {
        int section = -1; // line index of the section header
        int end = -1;     // one past the section's last line
        int key = -1;     // line index of the key, or -1
    };
    struct Line {
        QString text;
        QString eol; // "\r\n", "\n", or empty for a last line without one
    };
    Found find(const QString& section, const QString& key) const;
    void insertLine(int at, const QString& text);

    QList<Line> m_lines;
    bool m_crlf = true;    // line end of new lines
    bool m_latin1 = false; // the file was not valid UTF-8: write it back byte for byte
    bool m_bom = false;    // the file began with a UTF-8 byte-order mark
};

// Reads one key of an INI file at `path` (ReadIni).
QString readIni(const QString& path, const QString& section, const QString& key);
// Writes one key of an INI file at `path` (WriteIni), creating file and section as
// needed. Returns false with `error` set when the file cannot be read or written; an
// existing file is then left exactly as it was.
bool writeIni(const QString& path, const QString& section, const QString& key,
              const QString& value, QString* error = nullptr);
