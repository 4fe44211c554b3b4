#include "platform/privatefolder.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#endif

namespace PrivateFolder {
namespace {

// An older version, or the user, may have made the folder open to others:
// that is theirs to change, but worth a line.
void noteIfOpen(const QString &folder)
{
#ifdef Q_OS_UNIX
    struct stat st;
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || (st.st_mode & 077) == 0)
        return;
    static QMutex mutex;
    static QSet<QString> noted;
    QMutexLocker lock(&mutex);
    if (noted.contains(folder))
        return;
    noted.insert(folder);
    qInfo().noquote() << QStringLiteral("data folder %1 is open to other users (mode %2); left as it is")
                             .arg(folder)
                             .arg(st.st_mode & 0777, 4, 8, QLatin1Char('0'));
#else
    Q_UNUSED(folder);
#endif
}

bool makeOne(const QString &folder)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), 0700) == 0)
        return ::chmod(name.constData(), 0700) == 0;  // the umask may have taken the owner's bits
    return errno == EEXIST && QFileInfo(folder).isDir();
#else
    return QDir().mkdir(folder) || QFileInfo(folder).isDir();
#endif
}

} // namespace

bool ensure(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString folder = QDir::cleanPath(QDir(path).absolutePath());
    const QFileInfo info(folder);
    if (info.exists()) {
        if (!info.isDir())
            return false;
        noteIfOpen(folder);
        return true;
    }
    // From the deepest folder that is there down to the one asked for.
    QStringList missing;
    for (QString at = folder; !QFileInfo::exists(at);) {
        missing.prepend(at);
        const QString up = QFileInfo(at).path();
        if (up == at)
            break;
        at = up;
    }
    for (const QString &dir : qAsConst(missing)) {
        if (!makeOne(dir))
            return false;
    }
    return QFileInfo(folder).isDir();
}

} // namespace PrivateFolder
