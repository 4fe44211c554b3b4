#include "viewer/archivelisting.h"

#include "data/medicao.h"

#include <QDateTime>
#include <QDir>
#include <QTime>

#include <algorithm>
#include <vector>

namespace ArchiveListing {

QString timeCell(const QString &value)
{
    return QTime::fromString(value, QStringLiteral("HH:mm:ss")).toString(Qt::TextDate);
}

QString baseName(const QString &headerFileName)
{
    return headerFileName.split(QLatin1Char('.'), Qt::SkipEmptyParts).value(0);
}

QVector<StoredMeasurement> list(const QString &archiveDir)
{
    // Newest first, ties by name, as QDir::Time sorts; sorted here on keys
    // taken once, because QDir compares times through QDateTime at every
    // comparison, which made most of the cost of a large archive.
    QDir dir(archiveDir);
    dir.setNameFilters({QStringLiteral("*.head")});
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
        Medicao header;
        header.readHeader(file.absoluteFilePath());
        StoredMeasurement row;
        row.fileName = file.fileName();
        row.nome_da_medicao = header.nome_da_medicao();
        row.data_medicao = QDate::fromString(header.data_medicao(), QStringLiteral("dd/MM/yyyy"));
        row.inicio_medicao = timeCell(header.inicio_medicao());
        row.duracao_medicao = timeCell(header.duracao_medicao());
        row.empresa_avaliadora = header.empresa_avaliadora();
        row.responsavel_tecnico = header.responsavel_tecnico();
        rows.append(row);
    }
    return rows;
}

} // namespace ArchiveListing
