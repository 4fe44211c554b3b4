#include "viewer/archivelisting.h"

#include "data/measurementfileset.h"
#include "data/measurementheader.h"

#include <QDateTime>
#include <QDir>
#include <QTime>

#include <algorithm>
#include <vector>

namespace ArchiveListing {

namespace {

// The two digits at text[at], or -1.
int twoDigits(const QString &text, int at)
{
    const ushort a = text.at(at).unicode(), b = text.at(at + 1).unicode();
    if (a < '0' || a > '9' || b < '0' || b > '9')
        return -1;
    return (a - '0') * 10 + (b - '0');
}

} // namespace

// Both cells take the instrument's own forms ("15/03/2024", "07:05:09") the
// short way, which gives what the Qt parsers give for them at a fraction of
// the cost a large archive would pay; any other text goes to the parsers.
QString timeCell(const QString &value)
{
    if (value.size() == 8 && value.at(2) == QLatin1Char(':') && value.at(5) == QLatin1Char(':')) {
        const int h = twoDigits(value, 0), m = twoDigits(value, 3), s = twoDigits(value, 6);
        if (h >= 0 && m >= 0 && s >= 0)
            return QTime::isValid(h, m, s) ? value : QString();
    }
    return QTime::fromString(value, QStringLiteral("HH:mm:ss")).toString(Qt::TextDate);
}

QDate dateCell(const QString &value)
{
    if (value.size() == 10 && value.at(2) == QLatin1Char('/') && value.at(5) == QLatin1Char('/')) {
        const int d = twoDigits(value, 0), m = twoDigits(value, 3);
        const int y1 = twoDigits(value, 6), y2 = twoDigits(value, 8);
        if (d >= 0 && m >= 0 && y1 >= 0 && y2 >= 0 && y1 * 100 + y2 > 0)
            return QDate(y1 * 100 + y2, m, d);
    }
    return QDate::fromString(value, QStringLiteral("dd/MM/yyyy"));
}

QVector<StoredMeasurement> list(const QString &archiveDir)
{
    // Newest first, ties by name, as QDir::Time sorts; sorted here on keys
    // taken once, because QDir compares times through QDateTime at every
    // comparison, which made most of the cost of a large archive.
    QDir dir(archiveDir);
    dir.setNameFilters(MeasurementFileSet::headerNameFilters());
    QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Unsorted);
    struct Entry {
        qint64 modified;
        int index;
    };
    std::vector<Entry> order;
    order.reserve(size_t(files.size()));
    for (int i = 0; i < files.size(); ++i) {
        // The local time read as UTC, as QDir does: no time-zone lookups.
        QDateTime modified = files.at(i).lastModified();
        modified.setTimeSpec(Qt::UTC);
        order.push_back({modified.toMSecsSinceEpoch(), i});
    }
    std::sort(order.begin(), order.end(), [&files](const Entry &a, const Entry &b) {
        if (a.modified != b.modified)
            return a.modified > b.modified;
        return files.at(a.index).fileName().compare(files.at(b.index).fileName()) < 0;
    });

    QVector<StoredMeasurement> rows;
    rows.reserve(files.size());
    for (const Entry &entry : order) {
        const QFileInfo &file = files.at(entry.index);
        // The header alone, the fast path for lists of many measurements.
        const MeasurementHeader header = MeasurementHeader::read(file.absoluteFilePath());
        StoredMeasurement row;
        row.fileName = file.fileName();
        row.nome_da_medicao = header.nome_da_medicao();
        row.data_medicao = dateCell(header.data_medicao());
        row.inicio_medicao = timeCell(header.inicio_medicao());
        row.duracao_medicao = timeCell(header.duracao_medicao());
        row.empresa_avaliadora = header.empresa_avaliadora();
        row.responsavel_tecnico = header.responsavel_tecnico();
        rows.append(row);
    }
    return rows;
}

} // namespace ArchiveListing
