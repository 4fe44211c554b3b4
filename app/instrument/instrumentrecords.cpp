#include "instrument/instrumentrecords.h"

#include "data/measurementfileset.h"
#include "data/measurementlock.h"
#include "data/medicao.h"
#include "instrument/measurementfiles.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

namespace InstrumentRecords {

namespace {

// A copied header is stamped only when the text between the first and second
// "." of its name (empty parts skipped) is "head": not a.b.head.
bool isStampedName(const QString &fileName)
{
    return fileName.split(QLatin1Char('.'), Qt::SkipEmptyParts).value(1) == QLatin1String("head");
}

// The measurement files of the instrument folder (default order), by base.
QMap<QString, QStringList> filesByBase(const QString &instrumentDir)
{
    QDir instrument(instrumentDir);
    instrument.setNameFilters(MeasurementFileSet::nameFilters());
    instrument.setFilter(QDir::Files);
    QMap<QString, QStringList> out;
    for (const QString &f : instrument.entryList())
        out[MeasurementFileSet::baseName(f)] << f;
    return out;
}

bool inArchive(const QString &instrumentDir, const QString &archiveDir, const QStringList &files)
{
    for (const QString &f : files) {
        const QFileInfo archived(archiveDir + f);
        if (!archived.isFile())
            return false;
        if (!MeasurementFileSet::isHeaderName(f) && archived.size() != QFileInfo(instrumentDir + f).size())
            return false;
    }
    return true;
}

void stamp(const QString &header, const QString &company, const QString &technician)
{
    if (company.isNull() && technician.isNull())
        return;  // no profile chosen: the instrument's evaluator stays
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
        // Each measurement under its lock: two writers never mix its files.
        MeasurementLock lock(MeasurementFileSet(archiveDir + it.key()));
        if (!lock.acquire()) {
            ++result.notDownloaded;
            continue;
        }
        bool dataComplete = true;
        for (const QString &f : it.value()) {
            if (MeasurementFileSet::isHeaderName(f) || QFile::exists(archiveDir + f))
                continue;
            if (MeasurementFiles::copyWithoutReplacing(instrumentDir + f, archiveDir + f))
                result.copied << f;
            else
                dataComplete = false;
        }
        for (const QString &f : it.value()) {
            if (!MeasurementFileSet::isHeaderName(f) || !dataComplete || QFile::exists(archiveDir + f))
                continue;
            // The header arrives stamped, in one rename.
            const auto stamped = [&](const QString &copy) { stamp(copy, company, technician); };
            if (MeasurementFiles::copyIntoPlace(instrumentDir + f, archiveDir + f,
                                                isStampedName(f) ? std::function<void(const QString &)>(stamped)
                                                                 : std::function<void(const QString &)>()))
                result.copied << f;
        }
        if (!inArchive(instrumentDir, archiveDir, it.value()))
            ++result.notDownloaded;
    }
    return result;
}

bool downloadOne(const QString &instrumentDir, const QString &archiveDir, const QString &baseName,
                 const QString &company, const QString &technician)
{
    const MeasurementFileSet from(instrumentDir + baseName), to(archiveDir + baseName);
    // The measurement's files are written under its lock, the header last.
    MeasurementLock lock(to);
    if (!lock.acquire())
        return false;
    bool dataComplete = true;
    for (const char *extension : MeasurementFileSet::travellingExtensions()) {
        if (qstrcmp(extension, MeasurementFileSet::headerExtension) == 0)
            continue;  // last, below
        if (MeasurementFiles::copyWithoutReplacing(from.path(extension), to.path(extension))) {
            if (qstrcmp(extension, MeasurementFileSet::resultsExtension) == 0)
                qDebug().noquote() << "foi o " + baseName + QLatin1String(extension);
        } else if (QFile::exists(from.path(extension)) && !QFile::exists(to.path(extension))) {
            dataComplete = false;
        }
    }
    // A new header is stamped before it is renamed into place, so that no
    // reader sees it unstamped; one already there is stamped where it is.
    const auto stamped = [&](const QString &copy) { stamp(copy, company, technician); };
    if (!dataComplete || !MeasurementFiles::copyIntoPlace(from.header(), to.header(), stamped))
        stamp(to.header(), company, technician);
    return dataComplete && QFile::exists(to.header());
}

} // namespace InstrumentRecords
