#pragma once
#include <QString>
#include <QStringList>

#include <functional>

// Moving measurement files between the instrument, the archive and other
// folders; which files those are is MeasurementFileSet's (app/data). A copy
// never replaces an existing file; failures are silent, as the table or the
// archive listing afterwards shows what arrived.
namespace MeasurementFiles {

// The one filter of the import and export choosers.
QString fileFilter();  // MeasurementFileSet::chooserFilter()

// Copies from to to unless to exists. True when the copy was made.
bool copyWithoutReplacing(const QString &from, const QString &to);

// A header's copy, made whole beside to (a hidden temporary file, through
// AtomicFile), handed to prepare (the download stamps the evaluator into
// it), and only then renamed into place: no reader ever sees it unstamped or
// half written. Nothing when to exists. Call it holding the measurement's
// lock, after the measurement's other files are in place.
bool copyIntoPlace(const QString &from, const QString &to,
                   const std::function<void(const QString &temporary)> &prepare = {});

// Removes every measurement file of dir (MeasurementFileSet::nameFilters(),
// nothing else); returns the names it removed.
QStringList deleteMeasurementFiles(const QString &dir);

// Import: copies each file to archiveDir + its file name (archiveDir ends
// with "/"), measurement by measurement under its lock, each one's header
// last; a header copied brings the exclusions beside it along
// (MeasurementFileSet::companionsOf). Returns the files created.
QStringList importInto(const QStringList &files, const QString &archiveDir);

// Export: copies each file to folder + "/" + its file name, a header with
// its companions as the import does. An empty folder (a cancelled chooser)
// copies nothing. Returns the files created.
QStringList exportTo(const QStringList &files, const QString &folder);

} // namespace MeasurementFiles
