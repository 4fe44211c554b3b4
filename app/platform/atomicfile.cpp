#include "platform/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The permissions a new file gets from the user's umask (a temporary file is
// created readable by its owner only).
QFileDevice::Permissions newFilePermissions()
{
    QFileDevice::Permissions all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
        | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther;
#ifdef Q_OS_UNIX
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (mask & S_IWGRP)
        all &= ~QFileDevice::WriteGroup;
    if (mask & S_IRGRP)
        all &= ~QFileDevice::ReadGroup;
    if (mask & S_IWOTH)
        all &= ~QFileDevice::WriteOther;
    if (mask & S_IROTH)
        all &= ~QFileDevice::ReadOther;
#endif
    return all;
}

std::filesystem::path nativePath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

std::atomic<bool> g_syncToDisk{true};

bool syncToDisk(QFileDevice &file)
{
    if (!g_syncToDisk)
        return true;
#ifdef Q_OS_UNIX
    return ::fsync(file.handle()) == 0;
#else
    return file.flush();
#endif
}

// A painter that ran out of room says nothing; the full file system does.
QString whyIncomplete(const QString &path)
{
#ifdef Q_OS_UNIX
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &fs) == 0 && fs.f_bavail == 0)
        return systemReason(ENOSPC);
#else
    Q_UNUSED(path)
#endif
    return QStringLiteral("the file was not finished");
}

// Qt keeps no reason for a write that stopped short (a partial write is no
// error to it); one more byte at the end of the file asks the system.
QString writeFailure(QFileDevice &file)
{
#ifdef Q_OS_UNIX
    if (file.handle() >= 0) {
        const off_t end = ::lseek(file.handle(), 0, SEEK_END);
        if (end >= 0 && ::pwrite(file.handle(), "", 1, end) < 0)
            return systemReason(errno);
    }
#endif
    return file.error() != QFileDevice::NoError ? file.errorString() : systemReason(EIO);
}

bool endsAsExpected(QFile &file, AtomicFile::Ending ending)
{
    if (ending == AtomicFile::Ending::Any)
        return true;
    // A PDF's last bytes hold its end-of-file marker.
    const qint64 size = file.size();
    if (size < 64 || !file.seek(std::max<qint64>(0, size - 1024)))
        return false;
    return file.readAll().contains("%%EOF");
}

} // namespace

AtomicFile::AtomicFile(const QString &destination)
{
    if (destination.isEmpty())
        return;
    // Written through a link, as an editor does: the link stays a link.
    QString path = QFileInfo(destination).absoluteFilePath();
    for (int links = 0; links < 40 && QFileInfo(path).isSymLink(); ++links)
        path = QFileInfo(path).symLinkTarget();
    m_destination = path;
}

AtomicFile::~AtomicFile() = default;  // QTemporaryFile removes an uncommitted file

bool AtomicFile::fail(const QString &reason)
{
    m_error = reason;
    m_failed = true;
    if (m_file && !m_file->fileName().isEmpty())
        m_file->remove();
    return false;
}

QString AtomicFile::shortenedName(const QString &fileName)
{
    QString name = fileName;
    while (QFile::encodeName(name).size() > kNameBytes) {
        name.chop(1);
        if (!name.isEmpty() && name.at(name.size() - 1).isHighSurrogate())
            name.chop(1);
    }
    return name;
}

bool AtomicFile::open()
{
    if (m_destination.isEmpty())
        return fail(systemReason(ENOENT));
    const QFileInfo info(m_destination);
    if (info.isDir())
        return fail(systemReason(EISDIR));
#ifdef Q_OS_UNIX
    if (info.exists() && ::access(QFile::encodeName(m_destination).constData(), W_OK) != 0)
        return fail(systemReason(errno));
#else
    if (info.exists() && !info.isWritable())
        return fail(systemReason(EACCES));
#endif

    m_file = std::make_unique<QTemporaryFile>(info.absolutePath() + QStringLiteral("/.")
                                              + shortenedName(info.fileName()) + QStringLiteral(".XXXXXX"));
    if (!m_file->open()) {
        // QTemporaryFile does not always keep the system's word.
        const int error = errno;
        if (!QFileInfo(info.absolutePath()).isDir())
            return fail(systemReason(ENOENT));
        return fail(error ? systemReason(error) : m_file->errorString());
    }
    if (!m_file->setPermissions(info.exists() ? QFile::permissions(m_destination) : newFilePermissions()))
        return fail(m_file->errorString());
    return true;
}

QIODevice *AtomicFile::device() const
{
    return m_file.get();
}

bool AtomicFile::write(const QByteArray &bytes)
{
    if (!m_file || !m_file->isOpen() || m_failed)
        return false;
    if (m_file->write(bytes) != bytes.size())
        return fail(writeFailure(*m_file));
    return true;
}

QString AtomicFile::temporaryPath()
{
    if (!m_file)
        return QString();
    if (m_file->isOpen()) {
        m_file->close();  // the writer opens it again by name
        m_byName = true;
    }
    return m_file->fileName();
}

bool AtomicFile::finish(Ending ending)
{
    if (!m_file || m_failed)
        return false;
    if (m_finished)
        return true;
    errno = 0;
    if (m_byName) {
        // What the writer left under the name, looked at anew.
        QFile written(m_file->fileName());
        if (!written.open(QIODevice::ReadOnly))
            return fail(written.errorString());
        if (m_durable && !syncToDisk(written))
            return fail(systemReason(errno));
        if (written.size() == 0 || !endsAsExpected(written, ending))
            return fail(whyIncomplete(m_destination));
    } else {
        const qint64 expected = m_file->pos();
        if (m_file->error() != QFileDevice::NoError || !m_file->flush())
            return fail(writeFailure(*m_file));
        if (m_durable && !syncToDisk(*m_file))
            return fail(systemReason(errno));
        const qint64 onDisk = QFileInfo(m_file->fileName()).size();
        if (onDisk != expected) {
            return fail(QStringLiteral("%1 of %2 bytes written").arg(onDisk).arg(expected));
        }
        if (!m_file->seek(0) || !endsAsExpected(*m_file, ending))
            return fail(whyIncomplete(m_destination));
        m_file->close();
    }
    m_finished = true;
    return true;
}

bool AtomicFile::commit(Ending ending)
{
    if (!finish(ending))
        return false;
    // One step, replacing what is there (POSIX rename; MoveFileEx with
    // replacement on Windows). QFile::rename would refuse an existing file.
    std::error_code error;
    std::filesystem::rename(nativePath(m_file->fileName()), nativePath(m_destination), error);
    if (error)
        return fail(QString::fromLocal8Bit(error.message().c_str()));
    m_file->setAutoRemove(false);
    m_file.reset();
    m_finished = false;
    return true;
}

void AtomicFile::setSyncToDisk(bool sync)
{
    g_syncToDisk = sync;
}

bool AtomicFile::save(const QString &path, const QByteArray &bytes, QString *error)
{
    AtomicFile file(path);
    const bool saved = file.open() && file.write(bytes) && file.commit();
    if (!saved && error)
        *error = file.errorString();
    return saved;
}
