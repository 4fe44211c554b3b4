/*
 * Derives a measurement's paths and its listing and chooser filters from the one kinds() table, so
 * every walk over it keeps that order: header, samples, results, then the exclusions companion,
 * with the lock last and never carried. The static functions work on bare file names. An instance
 * holds only a base path; it builds the paths of the travelling files, then checks which of them
 * exist or removes them.
 */
#include "data/measurementfileset.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

const QVector<MeasurementFileSet::Kind> &MeasurementFileSet::kinds()
{
    // The chooser patterns of the samples and results have no "." (they
    // match any name ending in those letters), as the choosers always had.
    static const QVector<Kind> all{
        {headerExtension, true, "Arquivos da Medida", "*.head"},
        {samplesExtension, true, "Dados da Medida", "*dat"},
        {resultsExtension, true, "Dados da Resultante", "*hist"},
        {exclusionsExtension, true, nullptr, nullptr, true},
        {lockExtension, false, nullptr, nullptr},
    };
    return all;
}

QVector<const char *> MeasurementFileSet::travellingExtensions()
{
    QVector<const char *> out;
    for (const Kind &kind : kinds()) {
        if (kind.travels)
            out.append(kind.extension);
    }
    return out;
}

QString MeasurementFileSet::baseName(const QString &fileName)
{
    // A file named "MED00001.dat" gives "MED00001"; an empty name, or one made only of dots, gives
    // an empty base.
    return fileName.split(QLatin1Char('.'), Qt::SkipEmptyParts).value(0);
}

bool MeasurementFileSet::isHeaderName(const QString &fileName)
{
    // Only the suffix is checked, so "a.b.head" is accepted here.
    return fileName.endsWith(QLatin1String(headerExtension));
}

QStringList MeasurementFileSet::headerNameFilters()
{
    return {QLatin1Char('*') + QLatin1String(headerExtension)};
}

QStringList MeasurementFileSet::nameFilters()
{
    QStringList out;
    for (const Kind &kind : kinds()) {
        // Companions are left out, so the exclusions file is never looked for among an
        // instrument's files.
        if (kind.travels && !kind.companion)
            out << QLatin1Char('*') + QLatin1String(kind.extension);
    }
    return out;
}

QStringList MeasurementFileSet::companionsOf(const QString &headerPath)
{
    const QFileInfo header(headerPath);
    const QString name = header.fileName();
    // Rebuilding the name from its base rejects names with extra dots: "a.b.head" has base "a",
    // and "a.head" differs from it, so no companions are returned.
    if (!isHeaderName(name) || baseName(name) + QLatin1String(headerExtension) != name)
        return {};
    const MeasurementFileSet set = inFolder(header.path(), name);
    QStringList out;
    for (const Kind &kind : kinds()) {
        if (kind.travels && kind.companion && QFileInfo(set.path(kind.extension)).isFile())
            out << set.path(kind.extension);
    }
    return out;
}

QString MeasurementFileSet::chooserFilter()
{
    QStringList all = nameFilters();
    // Sorted, the first filter reads "*.dat *.head *.hist" whatever the order of kinds().
    std::sort(all.begin(), all.end());
    QStringList filters{QStringLiteral("Todos Arquivos (%1)").arg(all.join(QLatin1Char(' ')))};
    for (const Kind &kind : kinds()) {
        if (kind.travels && kind.chooserName)
            filters << QStringLiteral("%1 (%2)").arg(QLatin1String(kind.chooserName), QLatin1String(kind.chooserPattern));
    }
    return filters.join(QLatin1String(" ;; "));
}

MeasurementFileSet MeasurementFileSet::inFolder(const QString &folder, const QString &fileName)
{
    QString base = folder;
    // An empty folder leaves the base relative, and a folder that already ends in "/" gets no
    // second one.
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return MeasurementFileSet(base + baseName(fileName));
}

QStringList MeasurementFileSet::paths() const
{
    QStringList out;
    for (const char *extension : travellingExtensions())
        out << path(extension);
    return out;
}

QStringList MeasurementFileSet::existing() const
{
    QStringList out;
    for (const QString &file : paths()) {
        if (QFileInfo(file).isFile())
            out << file;
    }
    return out;
}

QStringList MeasurementFileSet::remove() const
{
    QStringList removed;
    for (const QString &file : paths()) {
        // QFile::remove fails on a missing file, so only files actually deleted are returned.
        if (QFile::remove(file))
            removed << file;
    }
    return removed;
}
