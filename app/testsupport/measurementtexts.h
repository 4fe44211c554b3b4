#pragma once
// Small measurements written from texts, for the chart and viewer tests: the
// records are read through the real readers, as the viewer reads them.
#include "data/measurementfileset.h"
#include "data/medicao.h"
#include "testsupport/files.h"

#include <QStringList>

namespace MeasurementTexts {

// Latin-1, as the instrument writes the texts these tests use.
inline bool writeText(const QString &path, const QString &text)
{
    return writeFile(path, text.toLatin1());
}

// "key;value;" lines, in the order given.
inline QString headerText(const QList<QPair<QString, QString>> &fields)
{
    QString text;
    for (const auto &field : fields)
        text += field.first + QLatin1Char(';') + field.second + QStringLiteral(";\r\n");
    return text;
}

// A title line and one line per sample of ten ";"-separated columns.
inline QString samplesText(const QList<QStringList> &rows)
{
    QString text = QStringLiteral("tempo;pausa;leq_nho;pico_nho;lavg_nr;c6;pico_nr;lavg_u;leq_u;pico_u;\r\n");
    for (const QStringList &row : rows)
        text += row.join(QLatin1Char(';')) + QStringLiteral(";\r\n");
    return text;
}

// Sample i of a series whose ten columns all differ: the time label
// "07:MM:00", then levels around `level` that tell the profiles apart
// (NHO-01 level, NR-15 level + 1, Usuário Lavg + 2, Usuário Leq + 3; peaks 30
// above their level).
inline QStringList sampleRow(int i, double level)
{
    auto n = [](double v) { return QString::number(v); };
    return {QStringLiteral("07:%1:00").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("+"),
            n(level), n(level + 30), n(level + 1), QStringLiteral("0"), n(level + 31),
            n(level + 2), n(level + 3), n(level + 32)};
}

inline QList<QStringList> samplesAt(const QList<double> &levels)
{
    QList<QStringList> rows;
    for (int i = 0; i < levels.size(); ++i)
        rows.append(sampleRow(i, levels.at(i)));
    return rows;
}

// A result file with the given freq and ruido lines (values only).
inline QString resultsText(const QStringList &freq, const QStringList &ruido)
{
    QString text = QStringLiteral("resultados;\r\n");
    text += QStringLiteral("dose;10;20;30;\r\n");
    if (!freq.isEmpty())
        text += QStringLiteral("freq;") + freq.join(QLatin1Char(';')) + QStringLiteral(";\r\n");
    if (!ruido.isEmpty())
        text += QStringLiteral("ruido;") + ruido.join(QLatin1Char(';')) + QStringLiteral(";\r\n");
    return text;
}

inline const QStringList &elevenBands()
{
    static const QStringList bands{"16", "31.5", "63", "125", "250", "500",
                                   "1000", "2000", "4000", "8000", "16000"};
    return bands;
}

// The header and data records of a measurement written into dir as BASE.*.
struct Records
{
    Medicao header;
    Medicao data;
};

inline Records readBack(const QString &dir, const QString &base, const QString &head,
                        const QString &dat, const QString &hist)
{
    const MeasurementFileSet files(dir + QLatin1Char('/') + base);
    writeText(files.header(), head);
    writeText(files.samples(), dat);
    writeText(files.results(), hist);
    Records r;
    r.header.readHeader(files.header());
    r.data.readSamples(files.samples());
    r.data.readResults(files.results());
    return r;
}

} // namespace MeasurementTexts
