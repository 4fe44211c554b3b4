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

#include <algorithm>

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

QStringList importInto(const QStringList &files, const QString &archiveDir)
{
    // Measurement by measurement (in the order first named), its header last.
    QMap<int, QString> firstSeen;
    QMap<QString, QStringList> byBase;
    for (const QString &file : files) {
        const QString base = MeasurementFileSet::baseName(QFileInfo(file).fileName());
        if (!byBase.contains(base))
            firstSeen.insert(firstSeen.size(), base);
        byBase[base] << file;
    }
    QStringList created;
    for (const QString &base : qAsConst(firstSeen)) {
        QStringList group = byBase.value(base);
        std::stable_partition(group.begin(), group.end(), [](const QString &file) {
            return !MeasurementFileSet::isHeaderName(QFileInfo(file).fileName());
        });
        MeasurementLock lock(MeasurementFileSet(archiveDir + base));
        if (!lock.acquire())
            continue;
        for (const QString &file : qAsConst(group)) {
            const QString target = archiveDir + QFileInfo(file).fileName();
            const bool header = MeasurementFileSet::isHeaderName(QFileInfo(file).fileName());
            if (header ? copyIntoPlace(file, target) : copyWithoutReplacing(file, target)) {
                qDebug().noquote() << " foi criado no :" + file + " --> E no: " + target;
                created << target;
            }
        }
    }
    return created;
}

QStringList exportTo(const QStringList &files, const QString &folder)
{
    QStringList created;
    if (folder.isEmpty())
        return created;
    for (const QString &file : files) {
        const QString target = folder + QLatin1Char('/') + QFileInfo(file).fileName();
        if (copyWithoutReplacing(file, target))
            created << target;
    }
    return created;
}

} // namespace MeasurementFiles
