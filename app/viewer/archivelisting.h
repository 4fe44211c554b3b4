#pragma once
#include "data/medicao.h"
#include "data/resultssummary.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <atomic>
#include <functional>

// One stored measurement of an archive, as lists show it: its header file's
// name and values, and the few results of its ".hist".
struct StoredMeasurement
{
    QString fileName;        // the header file's name, "MED00001.head"
    qint64 modifiedMs = 0;   // the header file's time of last change
    QVector<QString> header; // the 23 values as read (cleared values when unreadable)
    ResultsSummary results;  // of BASE.hist; nothing when it is missing

    QString value(Medicao::HeaderField field) const { return header.value(field); }
};

// The measurements of an archive folder (its header files; a row's files are
// MeasurementFileSet::inFolder(archiveDir, fileName)), newest first by the
// header file's time of last change, ties by name (as QDir::Time). Entry i
// is the row whose "Id" is i + 1. A header that cannot be read gives the
// cleared values (a single space). Lock files and anything else are not
// listed. Widget-free: the viewer's table and dosedesk-cli list use it.
//
// Fast at any size: with a cache folder, each header and .hist is read once
// while its size, time of last change and identity stay the same; what was
// read is kept in one file of the cache folder per archive (never in the
// archive, which may be shared and read-only), rebuilt from the files
// whenever they differ. A cache that cannot be read is rebuilt; one that
// cannot be written only costs the next listing its speed.
namespace ArchiveListing {

struct Options
{
    // Where the cache of this archive is kept; empty: no cache.
    QString cacheDir;
    // Called now and then from the listing's thread with the header files
    // done so far and their number.
    std::function<void(int done, int total)> progress;
};

// What one listing did, for tests and figures.
struct Counts
{
    int headersRead = 0;  // header files read (not taken from the cache)
    int resultsRead = 0;  // .hist files read
    bool cacheUsed = false;   // a valid cache of this archive was found
    bool cacheWritten = false;
};

QVector<StoredMeasurement> list(const QString &archiveDir, const Options &options = {},
                                Counts *counts = nullptr);

// The user's cache folder for archive listings: the XDG cache folder
// ($XDG_CACHE_HOME, ~/.cache) + "/dosedesk/archives". Not created here.
QString defaultCacheDir();
// The cache file of an archive folder within cacheDir.
QString cacheFile(const QString &cacheDir, const QString &archiveDir);

// An instrument time text ("HH:mm:ss") in the table's form
// (QTime::toString(Qt::TextDate)); empty when the text is not such a time.
QString timeCell(const QString &value);
// An instrument date text ("dd/MM/yyyy") as a date; invalid when the text is
// not such a date.
QDate dateCell(const QString &value);

} // namespace ArchiveListing
