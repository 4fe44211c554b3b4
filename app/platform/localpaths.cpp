/*
 * Builds every local data path from one base folder supplied by Seam<LocalPaths>::current().
 * SystemLocalPaths works that folder out once per run with chooseFolder() and creates it with
 * PrivateFolder::ensure, while LocalPathsAt only holds the folder it is given. archiveDir() can be
 * pointed at a process-wide folder by setArchiveFolder(), which Seams::resetAll() clears.
 * chooseFolder() takes all its inputs as arguments, so its rule can be tested on plain values;
 * systemProgramDirs() and userDataDir() feed it the real ones.
 */
#include "platform/localpaths.h"
#include "platform/privatefolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// Decided once per run: the folder must not change under the program's feet.
class SystemLocalPaths : public LocalPaths
{
public:
    QString folder() const override
    {
        // Only the first call decides; the cached folder is then returned for the rest of the run.
        if (m_folder.isEmpty()) {
            m_folder = systemFolder();
            // The user's data location may not exist yet (a first start); the
            // archive's folders are then made one level at a time inside it.
            PrivateFolder::ensure(m_folder);
        }
        return m_folder;
    }

private:
    // This is mutable because folder() is const but fills this cache on its first call.
    mutable QString m_folder;
};

// Holds the folder set by setArchiveFolder(). When it is empty, archiveDir() falls back to
// localArchiveDir().
QString &archiveFolder()
{
    static QString folder;
    return folder;
}

// Strips every trailing slash but keeps a lone "/": "/data//" becomes "/data", and "/" stays "/".
QString withoutTrailingSlash(QString dir)
{
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir;
}
} // namespace

LocalPaths &LocalPaths::system()
{
    static SystemLocalPaths paths;
    return paths;
}

QString LocalPaths::chooseFolder(const QString &executableDir, bool executableDirWritable,
                                 const QStringList &systemProgramDirs, const QString &userDataDir)
{
    const QString exe = withoutTrailingSlash(executableDir);
    // For example, a writable "/usr/bin/" becomes "/usr/bin", which is in the list, so userDataDir
    // is returned. A writable "/opt/app" that is not listed is returned itself.
    if (executableDirWritable && !systemProgramDirs.contains(exe))
        return exe;
    return withoutTrailingSlash(userDataDir);
}

QStringList LocalPaths::systemProgramDirs()
{
    // These fixed candidates, plus the install bindir when the build defines one, are each
    // canonicalized. A folder that does not exist (empty canonical path) or that resolves to one
    // already listed is dropped.
    QStringList candidates{QStringLiteral("/usr/bin"), QStringLiteral("/usr/local/bin")};
#ifdef DOSEDESK_INSTALL_BINDIR
    candidates << QStringLiteral(DOSEDESK_INSTALL_BINDIR);
#endif
    QStringList dirs;
    for (const QString &dir : candidates) {
        const QString canonical = QFileInfo(dir).canonicalFilePath();
        if (!canonical.isEmpty() && !dirs.contains(canonical))
            dirs << canonical;
    }
    return dirs;
}

QString LocalPaths::userDataDir()
{
    // This location may not exist yet; SystemLocalPaths::folder() creates it, but this function
    // does not.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString LocalPaths::systemFolder()
{
    const QString exeDir = QCoreApplication::applicationDirPath();
    // Writability is judged on the executable's folder itself, and nothing is created here.
    return chooseFolder(exeDir, QFileInfo(exeDir).isWritable(), systemProgramDirs(), userDataDir());
}

// Every builder below goes through current(), so installing a LocalPathsAt moves all of these
// paths at once.
QString LocalPaths::applicationDir() { return current().folder(); }
QString LocalPaths::languageFile() { return applicationDir() + QStringLiteral("/lingua.lg"); }
QString LocalPaths::archiveDir()
{
    // The set folder is stored without a trailing slash, so one is added here; localArchiveDir()
    // already ends with one.
    return archiveFolder().isEmpty() ? localArchiveDir() : archiveFolder() + QLatin1Char('/');
}
QString LocalPaths::localArchiveDir() { return applicationDir() + QStringLiteral("/Z2registros/"); }
// pdfDir() and profileDir() build on localArchiveDir(), not archiveDir(), so they stay local when
// the archive is pointed elsewhere.
QString LocalPaths::pdfDir() { return localArchiveDir() + QStringLiteral("Arquivos PDF/"); }
QString LocalPaths::profileDir() { return localArchiveDir() + QStringLiteral("Perfil"); }

void LocalPaths::setArchiveFolder(const QString &folder)
{
    // The reset is registered only on the first call, through the static's initializer, so
    // resetAll() holds one entry however often this is called.
    static const bool registered = (Seams::addReset([] { archiveFolder().clear(); }), true);
    (void)registered;
    // An empty argument removes the override; any other folder is stored without its trailing
    // slashes.
    archiveFolder() = folder.isEmpty() ? QString() : withoutTrailingSlash(folder);
}
QString LocalPaths::profileFile() { return profileDir() + QStringLiteral("/perfil.id"); }
QString LocalPaths::localConfigFile() { return profileDir() + QStringLiteral("/config_nvx2200.cfg"); }
QString LocalPaths::firmwareDir() { return applicationDir() + QStringLiteral("/bibliotecaFW/lib/"); }

LocalPathsAt::LocalPathsAt(const QString &folder)
{
    // The constructor goes through setFolder(), so its argument is normalized the same way.
    setFolder(folder);
}

void LocalPathsAt::setFolder(const QString &folder)
{
    m_folder = withoutTrailingSlash(folder);
}
