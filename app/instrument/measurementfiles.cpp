#include "instrument/measurementfiles.h"

#include "data/measurementfileset.h"
#include "data/measurementlock.h"
#include "data/textfile.h"
#include "platform/atomicfile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>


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

bool copyIntoPlace(const QString &from, const QString &to,
                   const std::function<void(const QString &temporary)> &prepare)
{
    if (QFileInfo::exists(to))
        return false;
    QFile source;
    if (TextFile::openForReading(from, &source) != TextFile::ReadStatus::Ok)
        return false;
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return false;
    AtomicFile file(to);
    if (!file.open() || !file.write(bytes))
        return false;
    if (prepare)
        prepare(file.temporaryPath());
    return file.commit();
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
    // Measurement by measurement (in the order first named), under its lock:
    // its other files first, its header last, renamed into place, so that a
    // listing never meets a half set. A companion not chosen (the
    // exclusions) comes only with its header.
    QStringList bases;
    QMap<QString, QStringList> byBase;
    for (const QString &file : withCompanions(files)) {
        const QString base = MeasurementFileSet::baseName(QFileInfo(file).fileName());
        if (!byBase.contains(base))
            bases << base;
        byBase[base] << file;
    }
    QStringList created;
    for (const QString &base : qAsConst(bases)) {
        MeasurementLock lock(MeasurementFileSet(archiveDir + base));
        if (!lock.acquire())
            continue;
        const QStringList group = byBase.value(base);
        QStringList newHeaders;
        for (const QString &file : group) {
            const QString target = archiveDir + QFileInfo(file).fileName();
            if (MeasurementFileSet::isHeaderName(target) && !QFileInfo::exists(target))
                newHeaders << target;
        }
        const auto copied = [&](const QString &file, const QString &target) {
            qDebug().noquote() << " foi criado no :" + file + " --> E no: " + target;
            created << target;
        };
        for (const QString &file : group) {
            const QString target = archiveDir + QFileInfo(file).fileName();
            if (MeasurementFileSet::isHeaderName(target))
                continue;
            const bool companion = !files.contains(file);
            if (companion && !newHeaders.contains(archiveDir + QFileInfo(file).completeBaseName()
                                                  + QLatin1String(MeasurementFileSet::headerExtension)))
                continue;
            if (copyWithoutReplacing(file, target))
                copied(file, target);
        }
        for (const QString &file : group) {
            const QString target = archiveDir + QFileInfo(file).fileName();
            if (MeasurementFileSet::isHeaderName(target) && copyIntoPlace(file, target))
                copied(file, target);
        }
    }
    return created;
}

QStringList exportTo(const QStringList &files, const QString &folder)
{
    if (folder.isEmpty())
        return {};
    return copyInto(files, folder + QLatin1Char('/'), false);
}

} // namespace MeasurementFiles
