/*
 * Replaces a file so that readers see either the old content or the whole new one. A regular file
 * or a missing path gets a temporary file beside it, which is written, synced, closed and then
 * renamed over the target. Anything else is written in place. Each failing system call becomes the
 * strerror text returned to the caller.
 */
#include "common/SafeFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvum {

namespace {

std::function<QString(const QString&)>& fault()
{
    // Empty unless set through setSafeWriteFaultForTesting; once set, it applies to every later
    // write in the process.
    static std::function<QString(const QString&)> f;
    return f;
}

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Writes all bytes to fd; the empty text or the reason.
QString writeAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qint64 left = bytes.size();
    // write may store fewer bytes than asked, so the loop resumes after them, and it retries a
    // call cut short by a signal.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return systemError(errno);
        }
        p += n;
        left -= n;
    }
    return QString();
}

} // namespace

void setSafeWriteFaultForTesting(std::function<QString(const QString& path)> f)
{
    fault() = std::move(f);
}

QString writeFileSafely(const QString& path, const QByteArray& bytes)
{
    const QByteArray target = QFile::encodeName(path);
    const QString injected = fault() ? fault()(path) : QString();

    struct stat st {};
    const bool exists = ::stat(target.constData(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        // A device or a pipe cannot be replaced; it is written in place.
        const int fd = ::open(target.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0)
            return systemError(errno);
        QString error = injected.isEmpty() ? writeAll(fd, bytes) : injected;
        // Devices and pipes may refuse fsync with EINVAL or EROFS; that alone does not count as a
        // failed write.
        if (error.isEmpty() && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
            error = systemError(errno);
        if (::close(fd) != 0 && error.isEmpty())
            error = systemError(errno);
        return error;
    }

    // mkstemp replaces the X's with a unique name in the same folder, so the final rename stays on
    // one file system.
    QByteArray temporary = target + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return systemError(errno);
    // The new file keeps the permissions of the one it replaces.
    ::fchmod(fd, exists ? (st.st_mode & 07777) : 0644);
    QString error;
    if (!injected.isEmpty()) {
        (void)writeAll(fd, bytes.left(bytes.size() / 2));
        error = injected;
    } else {
        error = writeAll(fd, bytes);
    }
    if (error.isEmpty() && ::fsync(fd) != 0)
        error = systemError(errno);
    if (::close(fd) != 0 && error.isEmpty())
        error = systemError(errno);
    if (error.isEmpty() && ::rename(temporary.constData(), target.constData()) != 0)
        error = systemError(errno);
    if (!error.isEmpty())
        ::unlink(temporary.constData());
    return error;
}

} // namespace zarvum
