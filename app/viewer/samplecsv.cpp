/*
 * Builds the sample CSV. Each sample column of the record is fetched by index, and the column keys
 * become the header row. Then one row is written per sample index up to the longest column. A
 * shorter column yields empty fields past its end, because value(r) returns an empty string there.
 */
#include "viewer/samplecsv.h"

#include "data/medicao.h"

#include <QStringList>

#include <algorithm>

namespace SampleCsv {

QByteArray toCsv(const Medicao &data, CsvWriter::Dialect dialect)
{
    const QStringList &keys = Medicao::sampleColumnKeys();
    QVector<QVector<QString>> columns;
    int rows = 0;
    for (int c = 0; c < keys.size(); ++c) {
        columns.append(data.sampleColumn(c));
        rows = std::max(rows, columns.last().size());
    }

    CsvWriter csv(dialect);
    csv.addRow(keys);
    QStringList fields;
    for (int r = 0; r < rows; ++r) {
        fields.clear();
        for (const QVector<QString> &column : qAsConst(columns))
            fields.append(column.value(r));
        csv.addRow(fields);
    }
    return csv.bytes();
}

} // namespace SampleCsv
