/*
 * Keeps the main window's view of the instrument between actions. scan stores the drive root and
 * the stale flag, rebuild turns the instrument's header files into table rows, and the download
 * calls hand the folder and the rows to InstrumentRecords. rebuild builds the folder from the root
 * stored by the last scan that saw the instrument, and the downloads use the row indexes and
 * measurements of the last rebuild. A cache keyed by file name holds each header's size,
 * modification time and row, so rebuild skips headers that did not change.
 */
#include "instrument/instrumentsession.h"

#include "data/measurementfileset.h"
#include "data/measurementheader.h"

#include <QDir>
#include <QFileInfo>

namespace {

// File names of the archive's headers; a row counts as synchronised only on an exact name match.
QSet<QString> archivedHeaders(const QString &archiveDir)
{
    const QStringList names = QDir(archiveDir).entryList(MeasurementFileSet::headerNameFilters(), QDir::Files);
    return QSet<QString>(names.cbegin(), names.cend());
}

} // namespace

InstrumentScan::Outcome InstrumentSession::scan(const QList<MountedVolume> &volumes)
{
    const InstrumentScan::Outcome outcome = InstrumentScan::scan(volumes);
    if (outcome.sawOtherVolume)
        m_stale = true;
    if (outcome.rootSeen)
        m_root = outcome.root;
    return outcome;
}

void InstrumentSession::rebuild(const QString &archiveDir)
{
    // Before any instrument root is known, this is "/NVX2200/".
    m_instrumentDir = InstrumentScan::instrumentDirFor(m_root);
    const QSet<QString> archived = archivedHeaders(archiveDir);
    const QFileInfoList entries =
        QDir(m_instrumentDir).entryInfoList(MeasurementFileSet::headerNameFilters(), QDir::Files, QDir::Name | QDir::Reversed);

    // A fresh cache is filled and then swapped in, so headers that are gone from the instrument
    // drop out of it.
    QHash<QString, Cached> cache;
    m_rows.clear();
    m_rows.reserve(entries.size());
    for (const QFileInfo &entry : entries) {
        // An unknown name yields a default Cached whose size of -1 never matches, so that header
        // is read.
        Cached item = m_cache.value(entry.fileName());
        if (item.size != entry.size() || item.modified != entry.lastModified()) {
            // Unreadable headers give their row the cleared values.
            const MeasurementHeader header = MeasurementHeader::read(entry.absoluteFilePath());
            ++m_headersRead;
            item.size = entry.size();
            item.modified = entry.lastModified();
            item.row.fileName = entry.fileName();
            item.row.baseName = MeasurementFileSet::baseName(entry.fileName());
            item.row.name = header.nome_da_medicao();
            item.row.date = header.data_medicao();
            item.row.start = header.inicio_medicao();
            item.row.duration = header.duracao_medicao();
        }
        // Recomputed for cached rows as well, since the archive can change while the instrument
        // header stays the same.
        item.row.synced = archived.contains(entry.fileName());
        m_rows.append(item.row);
        cache.insert(entry.fileName(), item);
    }
    m_cache.swap(cache);
    m_stale = false;
}

void InstrumentSession::updateSyncState(const QString &archiveDir)
{
    const QSet<QString> archived = archivedHeaders(archiveDir);
    for (Row &row : m_rows)
        row.synced = archived.contains(row.fileName);
}

QStringList InstrumentSession::syncedHeaderPaths() const
{
    QStringList paths;
    for (const Row &row : m_rows)
        if (row.synced)
            paths << QFileInfo(m_instrumentDir + row.fileName).absoluteFilePath();
    return paths;
}

QStringList InstrumentSession::instrumentMeasurementNames() const
{
    QStringList names;
    for (const Row &row : m_rows)
        names << row.baseName;
    return names;
}

bool InstrumentSession::download(int row, const QString &archiveDir, const QString &company,
                                 const QString &technician)
{
    // Out-of-range rows and rows already synchronised touch no files.
    if (row < 0 || row >= m_rows.size() || m_rows.at(row).synced)
        return false;
    return InstrumentRecords::downloadOne(m_instrumentDir, archiveDir, m_rows.at(row).baseName, company, technician);
}

InstrumentRecords::DownloadResult InstrumentSession::downloadAll(const QString &archiveDir, const QString &company,
                                                                 const QString &technician)
{
    // Only the measurements listed at the last rebuild are downloaded.
    QSet<QString> measurements;
    for (const Row &row : m_rows)
        measurements.insert(row.baseName);
    const InstrumentRecords::DownloadResult result =
        InstrumentRecords::downloadAllMissing(m_instrumentDir, archiveDir, measurements, company, technician);
    m_allDownloaded = result.notDownloaded == 0;
    return result;
}
