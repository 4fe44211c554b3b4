/*
 * Reads a whole file into memory only if it is a regular file no larger than
 * kMaxFirmwareFileBytes; otherwise it gives the reason as text. The file is opened non-blocking
 * and checked with fstat on the same descriptor. It is then read to end of file into a buffer that
 * grows as needed, so the size limit also holds for data written after the check.
 */
#include "firmware/firmwareinput.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool readFirmwareFile(const QString &path, QByteArray *out, QString *error)
{
    out->clear();
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QByteArray native = QFile::encodeName(path);
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        return fail(e == ENOENT ? QStringLiteral("missing file: %1").arg(path)
                                : QStringLiteral("not readable: %1 (%2)").arg(path, QString::fromLocal8Bit(std::strerror(e))));
    }
    struct stat st {};
    // fstat on the open descriptor checks the very file that will be read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(QStringLiteral("not a regular file: %1").arg(path));
    }
    const auto tooLarge = [&](qint64 size) {
        return fail(QStringLiteral("file too large: %1 (%2 bytes; firmware files are at most %3 MiB)")
                        .arg(path)
                        .arg(size)
                        .arg(kMaxFirmwareFileBytes >> 20));
    };
    if (qint64(st.st_size) > kMaxFirmwareFileBytes) {
        ::close(fd);
        return tooLarge(qint64(st.st_size));
    }
    // Read to the end, not to the size stat gave: the file may be growing.
    QByteArray bytes(int(st.st_size), Qt::Uninitialized);
    qint64 got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > kMaxFirmwareFileBytes) {
                ::close(fd);
                return tooLarge(got);
            }
            // Doubles, to at least 4096 (a stat size of 0 starts there), capped one byte past the
            // limit; filling that byte makes got exceed the limit at the next check.
            bytes.resize(int(qMin<qint64>(qMax<qint64>(got * 2, 4096), kMaxFirmwareFileBytes + 1)));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        // Interrupted by a signal: read again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int e = errno;
            ::close(fd);
            return fail(QStringLiteral("not readable: %1 (%2)").arg(path, QString::fromLocal8Bit(std::strerror(e))));
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    // Drops the unused growth.
    bytes.resize(int(got));
    *out = bytes;
    return true;
}
