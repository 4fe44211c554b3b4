#pragma once
#include <QString>
#include <QStringList>

class Medicao;

// Set by "Baixar Tudo" once it has copied, cleared by deleting the
// instrument's data; it words the delete question. Lives for the run only.
extern bool allDownloaded;

// The measurements on the instrument as the records table lists them, and
// their download into the local archive.
namespace InstrumentRecords {

struct SyncLists {
    // Absolute paths of the instrument's header files whose file name (exact,
    // case-sensitive) is also a header file name in the archive.
    QStringList syncedHeaderPaths;
    // For each header file on the instrument, its base name.
    QStringList instrumentMeasurementNames;
};
SyncLists syncLists(const QString &instrumentDir, const QString &archiveDir);

struct Row {
    QString fileName;    // the header file shown in the row
    QStringList cells;   // name, date, start, duration (as read)
    bool synced = false;
};
// One row per header file on the instrument, in reverse name order. Each
// header is read into a fresh record; the last one read is left in lastRead.
QList<Row> rows(const QString &instrumentDir, const QStringList &syncedHeaderPaths, Medicao *lastRead);

struct DownloadResult {
    QStringList copied;       // file names copied into the archive
    // Measurements of the instrument whose files are not all in the archive
    // afterwards (see isInArchive()).
    int notDownloaded = 0;
};

// "Baixar Tudo": copies every instrument file of a measurement whose header
// is on the instrument and that the archive lacks, and stamps each copied
// header whose second name part is "head". A measurement's header is copied
// last, and only once its other files are in the archive: the header is what
// makes a row "Sincronizado", so a failed copy leaves the row to be
// downloaded again.
DownloadResult downloadAllMissing(const QString &instrumentDir, const QString &archiveDir,
                                  const QString &company, const QString &technician, Medicao *record);

// Whether the archive holds a measurement completely: every file of that base
// name on the instrument is there, the sample and result files with the
// instrument's size (a header copy differs, being stamped).
bool isInArchive(const QString &instrumentDir, const QString &archiveDir, const QString &baseName);

// One measurement: its files, none replacing an archive file, the header last
// and only when the sample and result files the instrument has are in the
// archive; then the archive header is stamped whatever the copies did.
// Failures are not reported; true when the measurement is in the archive.
bool downloadOne(const QString &instrumentDir, const QString &archiveDir, const QString &baseName,
                 const QString &company, const QString &technician, Medicao *record);

} // namespace InstrumentRecords
