#include "platform/localpaths.h"

#include <QCoreApplication>

namespace {
class ExecutableFolder : public LocalPaths
{
public:
    QString folder() const override { return QCoreApplication::applicationDirPath(); }
};
} // namespace

LocalPaths &LocalPaths::system()
{
    static ExecutableFolder paths;
    return paths;
}

QString LocalPaths::applicationDir() { return current().folder(); }
QString LocalPaths::languageFile() { return applicationDir() + QStringLiteral("/lingua.lg"); }
QString LocalPaths::archiveDir() { return applicationDir() + QStringLiteral("/Z2registros/"); }
QString LocalPaths::pdfDir() { return archiveDir() + QStringLiteral("Arquivos PDF/"); }
QString LocalPaths::profileDir() { return archiveDir() + QStringLiteral("Perfil"); }
QString LocalPaths::profileFile() { return profileDir() + QStringLiteral("/perfil.id"); }
QString LocalPaths::localConfigFile() { return profileDir() + QStringLiteral("/config_nvx2200.cfg"); }
QString LocalPaths::firmwareDir() { return applicationDir() + QStringLiteral("/bibliotecaFW/lib/"); }

LocalPathsAt::LocalPathsAt(const QString &folder)
{
    setFolder(folder);
}

void LocalPathsAt::setFolder(const QString &folder)
{
    QString d = folder;
    while (d.size() > 1 && d.endsWith(QLatin1Char('/')))
        d.chop(1);
    m_folder = d;
}
