#include "instrumentrecords.h"
#include "measurementfiles.h"
#include "medicao.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>

bool allDownloaded = false;

namespace InstrumentRecords {

namespace {
QFileInfoList headerFiles(const QString &dir, QDir::SortFlags sort = QDir::NoSort)
{
    return QDir(dir).entryInfoList({QStringLiteral("*.head")}, QDir::Files, sort);
}
} // namespace

SyncLists syncLists(const QString &instrumentDir, const QString &archiveDir)
{
    const QFileInfoList onInstrument = headerFiles(instrumentDir);
    // A set, not a pairwise comparison: instruments and archives of a few
    // thousand measurements are common.
    const QStringList archived = QDir(archiveDir).entryList({QStringLiteral("*.head")}, QDir::Files);
    const QSet<QString> inArchive(archived.cbegin(), archived.cend());
    SyncLists lists;
    for (const QFileInfo &a : onInstrument)
        if (inArchive.contains(a.fileName()))
            lists.syncedHeaderPaths << a.absoluteFilePath();
    for (const QFileInfo &a : onInstrument)
        lists.instrumentMeasurementNames << MeasurementFiles::baseName(a.fileName());
    return lists;
}

QList<Row> rows(const QString &instrumentDir, const QStringList &syncedHeaderPaths, Medicao *lastRead)
{
    QList<Row> out;
    const QSet<QString> synced(syncedHeaderPaths.cbegin(), syncedHeaderPaths.cend());
    const QFileInfoList entries = headerFiles(instrumentDir, QDir::Name | QDir::Reversed);
    for (const QFileInfo &entry : entries) {
        Medicao record;
        record.readHeader(entry.absoluteFilePath());
        Row row;
        row.fileName = entry.fileName();
        // Header values are never empty, so the row always has its four cells.
        row.cells = (record.nome_da_medicao() + ';' + record.data_medicao() + ';' + record.inicio_medicao() + ';'
                     + record.duracao_medicao() + ';')
                        .split(QLatin1Char(';'), Qt::SkipEmptyParts);
        row.synced = synced.contains(entry.absoluteFilePath());
        if (lastRead)
            *lastRead = record;
        out << row;
    }
    return out;
}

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

} // namespace

bool isInArchive(const QString &instrumentDir, const QString &archiveDir, const QString &baseName)
{
    return inArchive(instrumentDir, archiveDir, filesByBase(instrumentDir).value(baseName));
}

DownloadResult downloadAllMissing(const QString &instrumentDir, const QString &archiveDir,
                                  const QString &company, const QString &technician, Medicao *record)
{
    const QStringList names = syncLists(instrumentDir, archiveDir).instrumentMeasurementNames;
    const QSet<QString> measurements(names.cbegin(), names.cend());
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
                    record->rewriteEvaluator(archiveDir + f, company, technician);
            }
        }
        if (!inArchive(instrumentDir, archiveDir, it.value()))
            ++result.notDownloaded;
    }
    return result;
}

bool downloadOne(const QString &instrumentDir, const QString &archiveDir, const QString &baseName,
                 const QString &company, const QString &technician, Medicao *record)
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
    record->rewriteEvaluator(archiveDir + head, company, technician);
    return dataComplete && QFile::exists(archiveDir + head);
}

} // namespace InstrumentRecords
