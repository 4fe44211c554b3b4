#pragma once
#include <QPair>
#include <QString>
#include <QVector>

class Medicao;
struct ExcludedRange;

// The numbers behind the viewer's charts, from the records' texts: which
// columns a profile charts, the texts as numbers, the histogram's classes.
// Plain logic; the drawing (viewer/charts) puts these on QCustomPlot.
// Profile index: 0 NHO-01, 1 NR-15, 2 Usuário.
namespace ChartData {

// The level and peak columns a profile charts, and the level graph's name:
// NHO-01 Leq; NR-15 Lavg; Usuário Leq at exchange rate "3", else Lavg.
struct ProfileSeries
{
    QVector<QString> levels;
    QVector<QString> peaks;
    QString levelName;
};
ProfileSeries profileSeries(const Medicao &header, const Medicao &data, int profile);

// A text as the charts read it: QString::toDouble, and 0 for a text that
// does not convert or gives no finite number.
double chartValue(const QString &text);
// A whole sample column, each text as chartValue reads it (bit for bit),
// with a fast path for the plain decimals the instrument writes: a column
// of 10 000 samples is read several times a load.
QVector<double> chartValues(const QVector<QString> &texts);

// The level history's values: never below 60 dB.
QVector<double> historyValues(const QVector<QString> &texts);

// Minutes spent in each 5 dB class, centred on 60, 65, ..., 140 dB: the
// histogram's bar heights. Each level adds the sampling period to its class
// (class 60 takes 57.5 <= v <= 62.5, every other c - 2.5 < v <= c + 2.5);
// levels outside 57.5..142.5 dB count nowhere.
constexpr int kHistogramClasses = 17;

// The samples (as index ranges, first and last included) whose time labels
// lie in an excluded range: the history shades them.
QVector<QPair<int, int>> excludedRuns(const QVector<QString> &times, const QVector<ExcludedRange> &ranges);
QVector<double> histogramClassTimes(const QVector<QString> &levels, double periodMinutes);

} // namespace ChartData
