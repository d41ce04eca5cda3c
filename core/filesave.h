#pragma once

#include <QByteArray>
#include <QString>

enum class FileAccess { Normal, OwnerOnly };

// Temporary files of saveFileAtomically are named this prefix + six random characters, in
// the target's folder. The name carries no extension, so no loader that lists a folder
// (profiles, scripts) takes one for its own file.
inline constexpr char kSaveTempPrefix[] = ".tarrow-save-";

// Replaces a whole file: writes a temporary file beside it and renames it over the
// target, so a crash or a full disk leaves either the old or the new file, never a
// truncated one. An existing file keeps its mode; OwnerOnly files (those holding secrets) get mode 0600.
// On failure returns false and sets `error` to a readable reason.
bool saveFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr,
                        FileAccess access = FileAccess::Normal);

// Appends whole lines to a file, creating it; opened and closed within the call, the lines
// written at once. A file whose last line has no line end (cut short by a crash) first
// gets one, so that a crash costs at most the line it interrupted.
bool appendToFile(const QString& path, const QByteArray& data);

// appendToFile for a file written often (a log): the file stays open between appends, one
// write each. It is opened again when it was deleted, renamed or replaced meanwhile (as an
// owner clearing a log does), when `path` changes, and after a failed write.
class AppendFile {
public:
    AppendFile() = default;
    ~AppendFile() { close(); }
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    bool append(const QString& path, const QByteArray& data);
    void close();

private:
    bool open(bool* readable);

    QString m_path;
    int m_fd = -1;
    unsigned long long m_device = 0;
    unsigned long long m_inode = 0;
};

// Reads a whole file of at most `maxBytes`. Returns false with `error` set when the
// file cannot be read or is larger than that.
bool readWholeFile(const QString& path, QByteArray* data, qint64 maxBytes, QString* error = nullptr);
