#pragma once
#include <QString>
#include <QStringList>
#include <QVector>

// The files of one measurement, all named BASE + an extension: the header
// BASE.head, which makes a measurement (listings look for headers only), the
// samples BASE.dat and the results BASE.hist written by the instrument, and
// the exclusions BASE.excl that the viewer writes beside them. Every place that names, lists,
// copies or removes a measurement's files asks this class, so that a new
// per-measurement file is one entry in kinds().
class MeasurementFileSet
{
public:
    static constexpr const char *headerExtension = ".head";
    static constexpr const char *samplesExtension = ".dat";
    static constexpr const char *resultsExtension = ".hist";
    static constexpr const char *exclusionsExtension = ".excl";
    // The lock of a measurement being written (MeasurementLock); it never
    // travels and listings never show it.
    static constexpr const char *lockExtension = ".lock";

    struct Kind {
        const char *extension;
        // Goes with its measurement when it is downloaded, deleted, imported
        // or exported. A file that does not (a lock) is named, never carried.
        bool travels;
        // The import and export choosers' filter for this kind alone, or none.
        const char *chooserName;
        const char *chooserPattern;
        // Written by this application beside the instrument's files: never
        // on an instrument, not offered by the choosers, but carried along
        // with its header when that is imported or exported, and removed
        // with its measurement.
        bool companion = false;
    };
    // Header first; the order in which a measurement's files are named.
    static const QVector<Kind> &kinds();
    // The extensions of the files that travel, header first.
    static QVector<const char *> travellingExtensions();

    // A measurement's base name from the name of any of its files: the text
    // before the first "." (empty parts skipped, so ".x.head" gives "x" and
    // "a.b.head" belongs to a.head, a.dat and a.hist).
    static QString baseName(const QString &fileName);
    static bool isHeaderName(const QString &fileName);

    // "*.head": what a listing of measurements looks for.
    static QStringList headerNameFilters();
    // "*.head", "*.dat", "*.hist": every instrument file that travels (the
    // instrument's folder, the choosers).
    static QStringList nameFilters();
    // The companions of a header file chosen to be copied that exist beside
    // it (its BASE.excl), or none when the path names no header of its own
    // base ("a.b.head" has none).
    static QStringList companionsOf(const QString &headerPath);
    // The one filter of the import and export choosers: all travelling files,
    // then each kind that has a filter of its own.
    static QString chooserFilter();

    MeasurementFileSet() = default;
    // basePath: folder + "/" + base name, without extension.
    explicit MeasurementFileSet(const QString &basePath) : m_basePath(basePath) {}
    // The measurement that a file of folder belongs to.
    static MeasurementFileSet inFolder(const QString &folder, const QString &fileName);

    QString basePath() const { return m_basePath; }
    QString path(const char *extension) const { return m_basePath + QLatin1String(extension); }
    QString header() const { return path(headerExtension); }
    QString samples() const { return path(samplesExtension); }
    QString results() const { return path(resultsExtension); }
    QString exclusions() const { return path(exclusionsExtension); }
    // Every file that travels, header first, companions last, whether it
    // exists or not.
    QStringList paths() const;
    // Those of paths() that are regular files now.
    QStringList existing() const;

    // Removes every file of the measurement that travels; a failure is
    // skipped. Returns the paths removed.
    QStringList remove() const;

private:
    QString m_basePath;
};
