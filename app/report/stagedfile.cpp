#include "report/stagedfile.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// The permissions a new file gets from the user's umask (QTemporaryFile
// creates its file readable by the owner only).
QFileDevice::Permissions newFilePermissions()
{
    QFileDevice::Permissions all = QFileDevice::ReadOwner | QFileDevice::WriteOwner
        | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadGroup
        | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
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

} // namespace

StagedFile::StagedFile(const QString &destination)
    : m_destination(QFileInfo(destination).absoluteFilePath())
{
    const QFileInfo info(m_destination);
    // Hidden, and named after the destination so that a leftover is
    // recognisable; shortened so that a long name still fits the file system.
    m_temporary.setFileTemplate(info.absolutePath() + QStringLiteral("/.") + info.fileName().left(200)
                                + QStringLiteral(".XXXXXX"));
    if (!info.fileName().isEmpty() && m_temporary.open()) {
        m_temporary.close(); // the writer opens it again by name
        m_temporary.setPermissions(info.exists() ? QFile::permissions(m_destination)
                                                 : newFilePermissions());
        m_valid = true;
    }
}

StagedFile::~StagedFile() = default; // QTemporaryFile removes an uncommitted file

bool StagedFile::commit()
{
    if (!m_valid)
        return false;
    // std::filesystem::rename replaces an existing destination in one step
    // (POSIX rename, MoveFileEx with replacement on Windows); QFile::rename
    // refuses to.
    std::error_code error;
    std::filesystem::rename(nativePath(m_temporary.fileName()), nativePath(m_destination), error);
    if (error)
        return false; // the temporary file goes with m_temporary
    m_temporary.setAutoRemove(false);
    m_valid = false;
    return true;
}
