#include "instrument/measurementfiles.h"

#include "data/measurementfileset.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace MeasurementFiles {

QString fileFilter()
{
    return MeasurementFileSet::chooserFilter();
}

bool copyWithoutReplacing(const QString &from, const QString &to)
{
    // QFile::copy refuses an existing target and writes through a temporary
    // file, so a failed copy leaves no partial file behind.
    return QFile::copy(from, to);
}

QStringList deleteMeasurementFiles(const QString &dir)
{
    QDir folder(dir);
    folder.setNameFilters(MeasurementFileSet::nameFilters());
    folder.setFilter(QDir::Files);
    const QStringList names = folder.entryList();
    QStringList removed;
    for (const QString &name : names) {
        qDebug().noquote() << "Arquivo deletado: " + name;
        if (folder.remove(name))
            removed << name;
        folder.refresh();
    }
    return removed;
}

namespace {

// The chosen files, each header followed by the companions beside it (its
// exclusions) that were not chosen themselves.
QStringList withCompanions(const QStringList &files)
{
    QStringList out;
    for (const QString &file : files) {
        out << file;
        for (const QString &companion : MeasurementFileSet::companionsOf(file)) {
            if (!files.contains(companion) && !out.contains(companion))
                out << companion;
        }
    }
    return out;
}

// Copies each file into folder (which ends with "/"); a companion only
// when its header was copied, so that an archive's measurement never gets
// another one's exclusions.
QStringList copyInto(const QStringList &files, const QString &folder, bool logCopies)
{
    QStringList created;
    QStringList skippedHeaders;
    for (const QString &file : withCompanions(files)) {
        const QString target = folder + QFileInfo(file).fileName();
        const bool companion = !files.contains(file);
        if (companion && !created.contains(folder + QFileInfo(file).completeBaseName()
                                           + QLatin1String(MeasurementFileSet::headerExtension)))
            continue;
        if (copyWithoutReplacing(file, target)) {
            if (logCopies)
                qDebug().noquote() << " foi criado no :" + file + " --> E no: " + target;
            created << target;
        }
    }
    return created;
}

} // namespace

QStringList importInto(const QStringList &files, const QString &archiveDir)
{
    return copyInto(files, archiveDir, true);
}

QStringList exportTo(const QStringList &files, const QString &folder)
{
    if (folder.isEmpty())
        return {};
    return copyInto(files, folder + QLatin1Char('/'), false);
}

} // namespace MeasurementFiles
