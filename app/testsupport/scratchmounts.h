#pragma once
// Small file systems of a test's own: a tmpfs that fills up as a real disk
// does (writes fail with ENOSPC, not the EFBIG of FileSizeLimit) and one
// that is read-only (which refuses root too, unlike permission bits).
//
// The mounts live in a mount namespace of the test process alone (and the
// programs it starts), so the machine's mounts never change. Call
// ScratchMounts::enter() first thing in main(), while the process has one
// thread; the tests that mount skip when it returned false.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

namespace ScratchMounts {

namespace detail {
inline bool &entered()
{
    static bool value = false;
    return value;
}

#ifdef Q_OS_LINUX
inline bool writeProcFile(const char *path, const QByteArray &text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return ok;
}
#endif
} // namespace detail

// A mount namespace for this process; as another user, inside a user
// namespace that maps that user to root. False where the system allows
// neither.
inline bool enter()
{
#ifdef Q_OS_LINUX
    if (detail::entered())
        return true;
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid == 0) {
        if (::unshare(CLONE_NEWNS) != 0)
            return false;
    } else {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        detail::writeProcFile("/proc/self/setgroups", "deny");
        if (!detail::writeProcFile("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1")
            || !detail::writeProcFile("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1"))
            return false;
    }
    // Nothing mounted here reaches the machine's namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    detail::entered() = true;
    return true;
#else
    return false;
#endif
}

inline bool available()
{
    return detail::entered();
}

// A tmpfs of `bytes` at dir (which must exist); with `inodes`, a file system
// that holds no more than that many files and folders (its root included).
inline bool mountTmpfs(const QString &dir, qint64 bytes, int inodes = 0)
{
#ifdef Q_OS_LINUX
    QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (inodes > 0)
        options += ",nr_inodes=" + QByteArray::number(inodes);
    return available()
        && ::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0, options.constData()) == 0;
#else
    Q_UNUSED(dir) Q_UNUSED(bytes) Q_UNUSED(inodes) return false;
#endif
}

// Makes the tmpfs at dir read-only, keeping what it holds.
inline bool makeReadOnly(const QString &dir)
{
#ifdef Q_OS_LINUX
    return ::mount(nullptr, QFile::encodeName(dir).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
#else
    Q_UNUSED(dir) return false;
#endif
}

// Fills the file system of dir to the last byte with a file named `name`.
inline bool fill(const QString &dir, const QString &name = QStringLiteral("filler"))
{
#ifdef Q_OS_LINUX
    const int fd = ::open(QFile::encodeName(QDir(dir).filePath(name)).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // Whole blocks, then what is left byte by byte.
    const QByteArray block(4096, 'f');
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    while (::write(fd, "f", 1) == 1) {
    }
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
#else
    Q_UNUSED(dir) Q_UNUSED(name) return false;
#endif
}

inline void unmount(const QString &dir)
{
#ifdef Q_OS_LINUX
    ::umount2(QFile::encodeName(dir).constData(), MNT_DETACH);
#else
    Q_UNUSED(dir)
#endif
}

} // namespace ScratchMounts
