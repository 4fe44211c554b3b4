#include "viewer/samplecsv.h"

#include "data/medicao.h"

#include <QStringList>

#include <algorithm>

namespace SampleCsv {

QString field(const QString &value)
{
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"'))
        && !value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n')))
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray toCsv(const Medicao &data)
{
    const QStringList &keys = Medicao::sampleColumnKeys();
    QVector<QVector<QString>> columns;
    int rows = 0;
    for (int c = 0; c < keys.size(); ++c) {
        columns.append(data.sampleColumn(c));
        rows = std::max(rows, columns.last().size());
    }

    QString text = keys.join(QLatin1Char(',')) + QLatin1String("\r\n");
    QStringList fields;
    for (int r = 0; r < rows; ++r) {
        fields.clear();
        for (const QVector<QString> &column : qAsConst(columns))
            fields.append(field(column.value(r)));
        text += fields.join(QLatin1Char(',')) + QLatin1String("\r\n");
    }
    return text.toUtf8();
}

} // namespace SampleCsv
