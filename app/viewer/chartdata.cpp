#include "viewer/chartdata.h"

#include "data/medicao.h"

#include <algorithm>
#include <cmath>

namespace ChartData {

namespace {

// The instrument writes plain decimals ("85.3"). Up to 15 digits with at most
// 22 after the point, the digits as an integer and the power of ten are both
// exact doubles, so one division gives the correctly rounded value, the one
// toDouble() gives, at a fraction of its cost. False for any other form.
bool plainDecimal(const QString &text, double *value)
{
    const int size = text.size();
    const QChar *c = text.constData();
    int i = 0;
    const bool negative = size > 0 && c[0] == QLatin1Char('-');
    if (negative)
        ++i;
    qint64 mantissa = 0;
    int digits = 0, decimals = -1;
    for (; i < size; ++i) {
        const ushort u = c[i].unicode();
        if (u >= '0' && u <= '9') {
            mantissa = mantissa * 10 + (u - '0');
            ++digits;
            if (decimals >= 0)
                ++decimals;
        } else if (u == '.' && decimals < 0 && digits > 0) {
            decimals = 0;
        } else {
            return false;
        }
    }
    if (digits == 0 || digits > 15 || decimals == 0 || decimals > 22)
        return false;
    static const double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const double magnitude = double(mantissa) / powers[std::max(decimals, 0)];
    *value = negative ? -magnitude : magnitude;
    return true;
}

} // namespace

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
        values.append(plainDecimal(text, &value) ? value : chartValue(text));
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

} // namespace ChartData
