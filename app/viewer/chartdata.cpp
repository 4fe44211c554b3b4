/*
 * Turns the records' sample texts into the numbers the charts plot. It converts single texts and
 * whole columns, puts a 60 dB floor under the history, picks each profile's columns, adds up the
 * histogram's class minutes and finds runs of excluded samples. The column paths go through
 * chartValues, where a text the fast parser rejects falls back to chartValue, and a text that
 * cannot be converted becomes 0.
 */
#include "viewer/chartdata.h"

#include "data/decimaltext.h"
#include "data/exclusions.h"
#include "data/medicao.h"

#include <algorithm>
#include <cmath>

namespace ChartData {

double chartValue(const QString &text)
{
    const double value = text.toDouble();
    return std::isfinite(value) ? value : 0.0;
}

QVector<double> chartValues(const QVector<QString> &texts)
{
    QVector<double> values;
    values.reserve(texts.size());
    for (const QString &text : texts) {
        double value;
        // parsePlain's value is used only when it succeeds; otherwise chartValue decides.
        values.append(DecimalText::parsePlain(text, &value) ? value : chartValue(text));
    }
    return values;
}

QVector<double> historyValues(const QVector<QString> &texts)
{
    QVector<double> values = chartValues(texts);
    for (double &value : values)
        value = std::max(value, 60.0);
    return values;
}

ProfileSeries profileSeries(const Medicao &header, const Medicao &data, int profile)
{
    switch (profile) {
    case 1:
        return {data.amostra_lavg_nr(), data.amostra_pico_nr(), QStringLiteral("Lavg")};
    case 2:
        // The exchange rate is compared as text, so only exactly "3" selects Leq.
        if (header.taxa_troca() == QLatin1String("3"))
            return {data.amostra_leq_usuario(), data.amostra_pico_usuario(), QStringLiteral("Leq")};
        return {data.amostra_lavg_usuario(), data.amostra_pico_usuario(), QStringLiteral("Lavg")};
    default:
        return {data.amostra_leq_nho(), data.amostra_pico_nho(), QStringLiteral("Leq")};
    }
}

QVector<double> histogramClassTimes(const QVector<QString> &levels, double periodMinutes)
{
    QVector<double> times(kHistogramClasses, 0.0);
    for (double v : chartValues(levels)) {
        // Class 60 holds its lower edge too; every other class only its upper one.
        if (v >= 57.5 && v <= 62.5) {
            times[0] += periodMinutes;
            continue;
        }
        for (int c = 1; c < kHistogramClasses; ++c) {
            const double centre = 60 + 5 * c;
            if (v > centre - 2.5 && v <= centre + 2.5) {
                times[c] += periodMinutes;
                break;
            }
        }
    }
    return times;
}

QVector<QPair<int, int>> excludedRuns(const QVector<QString> &times, const QVector<ExcludedRange> &ranges)
{
    QVector<QPair<int, int>> runs;
    if (ranges.isEmpty())
        return runs;
    for (int i = 0; i < times.size(); ++i) {
        const int second = Exclusions::secondOfDay(times.at(i));
        const bool excluded = std::any_of(ranges.cbegin(), ranges.cend(),
                                          [second](const ExcludedRange &r) { return r.contains(second); });
        if (!excluded)
            continue;
        // A run is extended when this index directly follows it, so excluded indices 3, 4, 5 and 8
        // give (3,5) and (8,8).
        if (!runs.isEmpty() && runs.last().second == i - 1)
            runs.last().second = i;
        else
            runs.append({i, i});
    }
    return runs;
}

} // namespace ChartData
