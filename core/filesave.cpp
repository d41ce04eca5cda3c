#include "core/filesave.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

QString systemError(const char* what) {
    return QString::fromLatin1(what) + ": " + QString::fromLocal8Bit(std::strerror(errno));
}

// Writes all of `data`, retrying short writes. Qt's own file classes report a write
// cut short by a full disk as a success, so the system calls are used directly.
bool writeAll(int fd, const QByteArray& data) {
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

bool saveFileAtomically(const QString& path, const QByteArray& data, QString* error,
                        FileAccess access) {
    const QByteArray target = QFile::encodeName(path);
    // The temporary name must match no loader's pattern: a process killed before the
    // rename leaves it behind, and "Main.ini.XXXXXX" would be listed as a profile.
    QByteArray temp = QFile::encodeName(QFileInfo(path).path()) + '/' + kSaveTempPrefix + "XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        setError(error, systemError("cannot create a temporary file"));
        return false;
    }

    struct stat existing {};
    mode_t mode = newFileMode();
    if (access == FileAccess::OwnerOnly)
        mode = 0600;
    else if (::stat(target.constData(), &existing) == 0)
        mode = existing.st_mode & 07777;

    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, data) && ::fsync(fd) == 0;
    QString reason;
    if (!ok)
        reason = systemError("cannot write");
    if (::close(fd) != 0 && ok) {
        ok = false;
        reason = systemError("cannot write");
    }
    if (ok && ::rename(temp.constData(), target.constData()) != 0) {
        ok = false;
        reason = systemError("cannot replace the file");
    }
    if (!ok) {
        ::unlink(temp.constData());
        setError(error, reason);
    }
    return ok;
}

namespace {

// Opens a file for appending, readable where allowed (for the check below).
int openForAppend(const QByteArray& name, bool* readable) {
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    *readable = fd >= 0;
    if (fd < 0)
        fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    return fd;
}

// A process killed in the middle of an append can leave its last line cut short (the
// kernel may stop a write between two pages of the file). The next line must not run on
// from it, so it starts on a line of its own.
QByteArray afterWholeLine(int fd, bool readable, const QByteArray& data) {
    struct stat st {};
    char last = '\n';
    if (readable && !data.startsWith('\n') && !data.startsWith("\r\n") && ::fstat(fd, &st) == 0 &&
        st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n')
        return "\r\n" + data;
    return data;
}

} // namespace

bool appendToFile(const QString& path, const QByteArray& data) {
    bool readable = false;
    const int fd = openForAppend(QFile::encodeName(path), &readable);
    if (fd < 0)
        return false;
    const bool ok = writeAll(fd, afterWholeLine(fd, readable, data));
    return ::close(fd) == 0 && ok;
}

bool AppendFile::open(bool* readable) {
    const int fd = openForAppend(QFile::encodeName(m_path), readable);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    m_fd = fd;
    m_device = st.st_dev;
    m_inode = st.st_ino;
    return true;
}

void AppendFile::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool AppendFile::append(const QString& path, const QByteArray& data) {
    if (path != m_path) {
        close();
        m_path = path;
    }
    if (m_fd >= 0) {
        // The name may lead to another file now, or to none.
        struct stat st {};
        if (::stat(QFile::encodeName(m_path).constData(), &st) != 0 || st.st_dev != m_device ||
            st.st_ino != m_inode)
            close();
    }
    bool opened = false;
    bool readable = false;
    if (m_fd < 0) {
        if (!open(&readable))
            return false;
        opened = true;
    }
    if (writeAll(m_fd, opened ? afterWholeLine(m_fd, readable, data) : data))
        return true;
    close();
    return false;
}

bool readWholeFile(const QString& path, QByteArray* data, qint64 maxBytes, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, file.errorString());
        return false;
    }
    if (file.size() > maxBytes) {
        setError(error, QStringLiteral("the file is larger than %1 bytes").arg(maxBytes));
        return false;
    }
    // Read in pieces of about what the file holds: QIODevice allocates (and the kernel
    // zeroes) as much memory as it is asked for, however little it returns. A little
    // more than the size is asked for, to notice a file that grows or a pipe, whose size
    // is not known.
    constexpr qint64 kPiece = 1 << 20;
    constexpr qint64 kSlack = 4096;
    const qint64 expected = std::min(file.size(), maxBytes);
    data->clear();
    data->reserve(qsizetype(expected + 1));
    while (true) {
        const qint64 left = std::max<qint64>(expected - data->size(), 0) + kSlack;
        const QByteArray piece =
            file.read(std::min({kPiece, maxBytes + 1 - data->size(), left}));
        if (piece.isEmpty())
            break;
        data->append(piece);
        if (data->size() > maxBytes) { // a file that grew while being read, or a pipe
            setError(error, QStringLiteral("the file is larger than %1 bytes").arg(maxBytes));
            return false;
        }
    }
    return true;
}
