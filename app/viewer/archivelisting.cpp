#include "viewer/archivelisting.h"

#include "data/medicao.h"

#include <QDir>
#include <QTime>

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
    QDir dir(archiveDir);
    dir.setNameFilters({QStringLiteral("*.head")});
    const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Time);

    QVector<StoredMeasurement> rows;
    rows.reserve(files.size());
    for (const QFileInfo &file : files) {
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
