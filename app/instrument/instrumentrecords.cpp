#include "instrument/instrumentrecords.h"

#include "data/medicao.h"
#include "instrument/measurementfiles.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

namespace InstrumentRecords {

namespace {

bool isHeaderName(const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".head"));
}

// The measurement files of the instrument folder (default order), by base.
QMap<QString, QStringList> filesByBase(const QString &instrumentDir)
{
    QDir instrument(instrumentDir);
    instrument.setNameFilters(MeasurementFiles::nameFilters());
    instrument.setFilter(QDir::Files);
    QMap<QString, QStringList> out;
    for (const QString &f : instrument.entryList())
        out[MeasurementFiles::baseName(f)] << f;
    return out;
}

bool inArchive(const QString &instrumentDir, const QString &archiveDir, const QStringList &files)
{
    for (const QString &f : files) {
        const QFileInfo archived(archiveDir + f);
        if (!archived.isFile())
            return false;
        if (!isHeaderName(f) && archived.size() != QFileInfo(instrumentDir + f).size())
            return false;
    }
    return true;
}

void stamp(const QString &header, const QString &company, const QString &technician)
{
    Medicao record;
    record.rewriteEvaluator(header, company, technician);
}

} // namespace

DownloadResult downloadAllMissing(const QString &instrumentDir, const QString &archiveDir,
                                  const QSet<QString> &measurements, const QString &company,
                                  const QString &technician)
{
    // One listing of the instrument folder for the whole download.
    const QMap<QString, QStringList> byBase = filesByBase(instrumentDir);
    DownloadResult result;
    for (auto it = byBase.cbegin(); it != byBase.cend(); ++it) {
        if (!measurements.contains(it.key()))
            continue;  // no header on the instrument: not a measurement
        bool dataComplete = true;
        for (const QString &f : it.value()) {
            if (isHeaderName(f) || QFile::exists(archiveDir + f))
                continue;
            if (MeasurementFiles::copyWithoutReplacing(instrumentDir + f, archiveDir + f))
                result.copied << f;
            else
                dataComplete = false;
        }
        for (const QString &f : it.value()) {
            if (!isHeaderName(f) || !dataComplete || QFile::exists(archiveDir + f))
                continue;
            if (MeasurementFiles::copyWithoutReplacing(instrumentDir + f, archiveDir + f)) {
                result.copied << f;
                if (MeasurementFiles::secondPart(f) == QLatin1String("head"))
                    stamp(archiveDir + f, company, technician);
            }
        }
        if (!inArchive(instrumentDir, archiveDir, it.value()))
            ++result.notDownloaded;
    }
    return result;
}

bool downloadOne(const QString &instrumentDir, const QString &archiveDir, const QString &baseName,
                 const QString &company, const QString &technician)
{
    bool dataComplete = true;
    for (const char *ext : {".dat", ".hist"}) {
        const QString name = baseName + QLatin1String(ext);
        if (MeasurementFiles::copyWithoutReplacing(instrumentDir + name, archiveDir + name)) {
            if (qstrcmp(ext, ".hist") == 0)
                qDebug().noquote() << "foi o " + name;
        } else if (QFile::exists(instrumentDir + name) && !QFile::exists(archiveDir + name)) {
            dataComplete = false;
        }
    }
    const QString head = baseName + QStringLiteral(".head");
    if (dataComplete)
        MeasurementFiles::copyWithoutReplacing(instrumentDir + head, archiveDir + head);
    stamp(archiveDir + head, company, technician);
    return dataComplete && QFile::exists(archiveDir + head);
}

} // namespace InstrumentRecords
