#pragma once
// Small measurements written for the report tests, and nine chart pictures
// (550 x 200, as the viewer records its charts) that are told apart by colour.
#include "data/medicao.h"
#include "data/textfile.h"

#include <QColor>
#include <QMap>
#include <QPainter>
#include <QPicture>
#include <QStringList>
#include <QVector>

namespace kit {

// Header values by key; keys not given are written with the value " ".
// rawObservations, when given, replaces the last entry (observacoes) as it
// stands, for entries the application itself would not write.
inline bool writeHeader(const QString &path, const QMap<QString, QString> &values,
                        const QString &rawObservations = QString())
{
    QString text;
    for (const QString &key : Medicao::headerKeys()) {
        if (key == QLatin1String("observacoes") && !rawObservations.isNull()) {
            text += rawObservations;
            break;
        }
        const QString value = values.value(key, QStringLiteral(" "));
        text += key + QLatin1Char(';') + value + QStringLiteral(";\n");
    }
    return TextFile::write(path, text);
}

// n sample rows whose cells tell their column and row apart: "T<i>" for the
// time, then a<i> (NHO-01 Leq), b<i> (its peak), c<i> (NR-15 Lavg), d<i> (its
// peak), e<i> (Usuário Lavg), f<i> (Usuário Leq), g<i> (its peak). Rows listed
// in `paused` carry "-" in the pause column, the others "+".
inline QStringList sampleRows(int n, const QVector<int> &paused = {})
{
    QStringList rows;
    for (int i = 1; i <= n; ++i) {
        const QString s = QString::number(i);
        rows << QStringList{"T" + s, paused.contains(i) ? "-" : "+", "a" + s, "b" + s, "c" + s, "x",
                            "d" + s, "e" + s, "f" + s, "g" + s}
                    .join(QLatin1Char(';'));
    }
    return rows;
}

inline bool writeSamples(const QString &path, const QStringList &rows)
{
    return TextFile::write(path, QStringLiteral("tempo;pausa;leq;pico;lavg;c6;pico;lavg;leq;pico;\n")
                                     + rows.join(QStringLiteral(";\n")) + (rows.isEmpty() ? "" : ";\n"));
}

// Each per-profile result reads "<key>0", "<key>1", "<key>2" for the three
// profiles, so that a value shows which field and column it came from.
inline bool writeResults(const QString &path, const QStringList &extraLines = {})
{
    QString text = QStringLiteral("resultados;\n");
    for (const QString &key : Medicao::profileResultKeys())
        text += QStringLiteral("%1;%1%2;%1%3;%1%4;\n").arg(key).arg(0).arg(1).arg(2);
    for (const QString &line : extraLines)
        text += line + QLatin1Char('\n');
    return TextFile::write(path, text);
}

// Nine 550 x 200 pictures, each a light colour of its own: index i has the hue
// 40 * i, so that a rendered page shows which picture stands where.
inline QColor pictureColour(int index)
{
    return QColor::fromHsv(40 * index, 90, 245);
}

inline QList<QPicture> chartPictures()
{
    QList<QPicture> out;
    for (int i = 0; i < 9; ++i) {
        QPicture picture;
        QPainter painter(&picture);
        painter.fillRect(QRect(0, 0, 550, 200), pictureColour(i));
        painter.end();
        picture.setBoundingRect(QRect(0, 0, 550, 200));
        out.append(picture);
    }
    return out;
}

// Which of the nine pictures a rendered colour is, or -1.
inline int pictureIndex(const QColor &c)
{
    for (int i = 0; i < 9; ++i) {
        const QColor e = pictureColour(i);
        if (std::abs(c.red() - e.red()) <= 6 && std::abs(c.green() - e.green()) <= 6
            && std::abs(c.blue() - e.blue()) <= 6)
            return i;
    }
    return -1;
}

} // namespace kit
