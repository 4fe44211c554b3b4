#pragma once
#include <QSet>
#include <QString>
#include <QStringList>

// Downloading the instrument's measurements into the local archive.
//
// company and technician are the evaluator stamped into each header copied.
// Both null (QString()) stamp nothing: no evaluator profile was chosen, and
// the headers keep the evaluator the instrument stored.
namespace InstrumentRecords {

struct DownloadResult {
    QStringList copied;       // file names copied into the archive
    // Measurements of the instrument that the archive does not hold
    // completely afterwards: every file of the measurement's base name on the
    // instrument must be there, the sample and result files with the
    // instrument's size (a header copy differs, being stamped).
    int notDownloaded = 0;
};

// "Baixar Tudo": copies every instrument file of a measurement whose header
// is on the instrument and that the archive lacks, and stamps each copied
// header whose second name part is "head". A measurement's header is copied
// last, and only once its other files are in the archive: the header is what
// makes a row "Sincronizado", so a failed copy leaves the row to be
// downloaded again.
// measurements: the base names of the instrument's header files.
DownloadResult downloadAllMissing(const QString &instrumentDir, const QString &archiveDir,
                                  const QSet<QString> &measurements, const QString &company,
                                  const QString &technician);

// One measurement: its files, none replacing an archive file, the header last
// and only when the sample and result files the instrument has are in the
// archive; then the archive header is stamped whatever the copies did.
// Failures are not reported; true when the measurement is in the archive.
bool downloadOne(const QString &instrumentDir, const QString &archiveDir, const QString &baseName,
                 const QString &company, const QString &technician);

} // namespace InstrumentRecords
