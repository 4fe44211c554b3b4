/*
 * Recomputes each profile's dosimetry results from the sample time history and checks them against
 * the instrument's stored results. compute picks the counted samples once, dropping paused ones
 * and any in an excluded range. It then derives each profile's settings with settingsOf and lets
 * computeProfile fill that profile's values from the level column those settings choose; Powers
 * caches per-level powers inside that loop. agrees and disagreements compare each recomputed value
 * with the stored text found through kResultField, and shown and reasonText turn a value, or the
 * reason it is blank, into text.
 */
#include "data/recomputation.h"

#include "data/decimaltext.h"
#include "data/medicao.h"

#include <QObject>

#include <cmath>
#include <vector>

namespace Recomputation {

namespace {

// The Medicao result vector of each quantity.
const Medicao::ProfileResult kResultField[QuantityCount] = {
    Medicao::R_dose, Medicao::R_dose_projetada, Medicao::R_lavg, Medicao::R_ne,
    Medicao::R_nen,  Medicao::R_twa,            Medicao::R_lmax, Medicao::R_tlmax,
    Medicao::R_lmin, Medicao::R_tlmin,          Medicao::R_ptwa, Medicao::R_exp,
};

bool number(const QString &text, double *value)
{
    // Leading and trailing blanks are ignored, so " 85 " reads as 85; success is whatever
    // DecimalText::parse reports.
    return DecimalText::parse(text.trimmed(), value);
}

// Text that does not parse becomes kUnset (NaN), which later steps test with std::isnan to choose
// a Reason.
double readSetting(const QString &text)
{
    double v;
    return number(text, &v) ? v : kUnset;
}

// A blank value keeps present false, so shown gives an empty string and agrees treats it as
// absent.
Value blank(Reason reason, const QString &detail = QString())
{
    Value v;
    v.reason = reason;
    v.detail = detail;
    return v;
}

Value numberValue(double n)
{
    Value v;
    v.present = true;
    v.number = n;
    return v;
}

Value timeValue(const QString &label)
{
    Value v;
    v.present = true;
    v.time = label;
    return v;
}

// The profile's settings from the header, with the options' "what if".
Settings settingsOf(const Medicao &header, int profile, const Options &options, int shift,
                    const QString &shiftText)
{
    Settings s;
    s.shiftMinutes = shift;
    s.shiftText = shiftText;
    // Profiles 0 and 1 use fixed settings (criterion 85 dB, threshold 80 dB, exchange 3 or 5) and
    // ignore both the header and the options' what-if values; only the shift is shared with
    // profile 2.
    if (profile == 0 || profile == 1) {
        s.criterion = 85;
        s.exchange = profile == 0 ? 3 : 5;
        s.threshold = 80;
        s.criterionText = QStringLiteral("85");
        s.exchangeText = profile == 0 ? QStringLiteral("3") : QStringLiteral("5");
        s.thresholdText = QStringLiteral("80");
        s.levelColumn = profile == 0 ? Medicao::S_amostra_leq_nho : Medicao::S_amostra_lavg_nr;
        return s;
    }
    // An option value that is not NaN wins and is shown as its number; otherwise the header text
    // is parsed and kept verbatim, so a reason can quote the text that failed.
    auto pick = [](double given, const QString &text, double *value, QString *shown) {
        if (!std::isnan(given)) {
            *value = given;
            *shown = QString::number(given);
        } else {
            *value = readSetting(text);
            *shown = text;
        }
    };
    pick(options.criterion, header.nivel_criterio(), &s.criterion, &s.criterionText);
    pick(options.exchange, header.taxa_troca(), &s.exchange, &s.exchangeText);
    pick(options.threshold, header.limiar_nivel(), &s.threshold, &s.thresholdText);
    // A zero, negative or unreadable exchange rate becomes NaN, which keeps it out of the division
    // in the dose factor and makes computeProfile report Reason::Exchange.
    if (!(s.exchange > 0))
        s.exchange = kUnset;
    // Exchange 3 reads the user's Leq column; any other value, NaN included, reads the user's Lavg
    // column.
    s.levelColumn = s.exchange == 3 ? Medicao::S_amostra_leq_usuario : Medicao::S_amostra_lavg_usuario;
    return s;
}

// The instrument's levels come in tenths of a decibel, so a day holds a few
// hundred distinct ones: their powers are computed once each (for the very
// same double, so the sums are those of computing them every time).
class Powers
{
public:
    Powers(double criterion, double exchange) : m_criterion(criterion), m_exchange(exchange) {}

    void of(double level, double *energy, double *doseFactor)
    {
        const double tenths = level * 10.0;
        // Levels from 0 to 199.9 dB map to slot round(level*10), e.g. 85.04 to slot 850; the slot
        // also keeps the exact level, so a different double landing in the same slot is recomputed
        // instead of reusing another level's powers. Levels outside that range are computed on
        // every call.
        const long slot = std::lround(tenths);
        if (slot >= 0 && slot < kSlots) {
            Entry &e = m_entries[size_t(slot)];
            if (!e.set || e.level != level) {
                // energy is 10^(L/10) and doseFactor is 2^((L-Lc)/q), e.g. 88 dB with Lc 85 and q
                // 3 gives a factor of 2.
                e = {true, level, std::pow(10.0, level / 10.0), std::pow(2.0, (level - m_criterion) / m_exchange)};
            }
            *energy = e.energy;
            *doseFactor = e.doseFactor;
            return;
        }
        *energy = std::pow(10.0, level / 10.0);
        *doseFactor = std::pow(2.0, (level - m_criterion) / m_exchange);
    }

private:
    static constexpr long kSlots = 2000; // 0 to 199.9 dB
    struct Entry
    {
        bool set = false;
        double level = 0, energy = 0, doseFactor = 0;
    };
    double m_criterion, m_exchange;
    std::vector<Entry> m_entries = std::vector<Entry>(kSlots);
};

void computeProfile(Profile &out, const QVector<QString> &levels, const QVector<QString> &times,
                    const QVector<int> &counted, double dt, const QString &dtText)
{
    const Settings &s = out.settings;
    Value *v = out.values;
    const int n = counted.size();
    // With no counted samples the dose and projected dose are zero rather than blank, while every
    // other quantity is blank with NoCountedSamples.
    if (n == 0) {
        for (int q = 0; q < QuantityCount; ++q)
            v[q] = blank(Reason::NoCountedSamples);
        v[Dose] = numberValue(0);
        v[DoseProjetada] = numberValue(0);
        return;
    }

    const bool doseSettings = !std::isnan(s.criterion) && !std::isnan(s.exchange) && !std::isnan(s.threshold);
    // Each sample adds dt/480 of the 8-hour criterion time times its dose factor: 480 one-minute
    // samples at 85 dB with Lc 85 sum to a fraction of 1, i.e. dose 100.
    const double step = dt / 480.0;
    double doseFraction = 0; // the dose as a fraction of the criterion's
    double energy = 0;       // sum of 10^(L/10)
    double lmax = 0, lmin = 0;
    int imax = -1, imin = -1;
    Powers powers(s.criterion, s.exchange);
    for (int i : counted) {
        double level;
        // One unreadable level blanks the whole profile, with that sample's time label as detail,
        // instead of skipping the sample.
        if (!number(levels.at(i), &level)) {
            for (int q = 0; q < QuantityCount; ++q)
                v[q] = blank(Reason::UnreadableLevel, times.value(i));
            return;
        }
        double power, doseFactor;
        powers.of(level, &power, &doseFactor);
        // Samples below the threshold still add to energy, so ne, nen and exp include them while
        // the dose-based quantities do not.
        if (doseSettings && level >= s.threshold)
            doseFraction += step * doseFactor;
        energy += power;
        // Strict comparisons keep the first sample of a tied maximum or minimum, so tlmax and
        // tlmin label the first occurrence.
        if (imax < 0 || level > lmax) {
            lmax = level;
            imax = i;
        }
        if (imin < 0 || level < lmin) {
            lmin = level;
            imin = i;
        }
    }

    // Energy mean level: two samples at 80 and 90 dB give 10 log10((1e8 + 1e9) / 2) ≈ 87.4 dB.
    const double ne = 10.0 * std::log10(energy / n);
    v[Ne] = numberValue(ne);
    v[Lmax] = numberValue(lmax);
    v[Lmin] = numberValue(lmin);
    // These extremes and ne are set before the sampling-period check, so they survive an
    // unreadable dt.
    v[Tlmax] = timeValue(times.value(imax));
    v[Tlmin] = timeValue(times.value(imin));

    const bool haveDt = !std::isnan(dt);
    const double te = n * dt;
    // k turns log10 of a dose ratio back into decibels: with q 3, k ≈ 9.97, so doubling the dose
    // adds 3 dB.
    const double k = s.exchange / std::log10(2.0);
    const double dose = 100.0 * doseFraction;
    if (!haveDt) {
        for (Quantity q : {Dose, DoseProjetada, Lavg, Twa, Ptwa, Nen, Exp})
            v[q] = blank(Reason::SamplingPeriod, dtText);
        return;
    }
    // Nen normalises ne to 480 minutes: 240 counted minutes at ne 90 give 90 + 10 log10(0.5) ≈
    // 87.0.
    v[Nen] = numberValue(ne + 10.0 * std::log10(te / 480.0));
    // Te/60 hours times 4e-10, the square of 2e-5 Pa, times 10^(ne/10) gives Pa²h.
    v[Exp] = numberValue(te / 60.0 * 4e-10 * std::pow(10.0, ne / 10.0));

    Reason missing = Reason::None;
    QString missingText;
    // Only the first missing setting is reported, in the order criterion, exchange, threshold; nen
    // and exp do not depend on them and are kept.
    if (std::isnan(s.criterion)) {
        missing = Reason::Criterion;
        missingText = s.criterionText;
    } else if (std::isnan(s.exchange)) {
        missing = Reason::Exchange;
        missingText = s.exchangeText;
    } else if (std::isnan(s.threshold)) {
        missing = Reason::Threshold;
        missingText = s.thresholdText;
    }
    if (missing != Reason::None) {
        for (Quantity q : {Dose, DoseProjetada, Lavg, Twa, Ptwa})
            v[q] = blank(missing, missingText);
        return;
    }

    v[Dose] = numberValue(dose);
    if (doseFraction > 0) {
        // Lavg rescales the dose fraction to the counted time: a fraction of 0.5 over 240 minutes
        // gives Lc + k log10(1) = Lc.
        v[Lavg] = numberValue(s.criterion + k * std::log10(doseFraction * 480.0 / te));
        v[Twa] = numberValue(s.criterion + k * std::log10(doseFraction));
    } else {
        // With no sample at or above the threshold the logarithm would be of zero, so Lavg and Twa
        // are blank with ZeroDose while the dose itself stays 0.
        v[Lavg] = v[Twa] = blank(Reason::ZeroDose);
    }
    // shiftMinutes is -1 when the shift text was unreadable or of zero length.
    if (s.shiftMinutes <= 0) {
        v[DoseProjetada] = v[Ptwa] = blank(Reason::WorkShift, s.shiftText);
        return;
    }
    // Projection scales the dose by shift over counted time: dose 50 over 240 minutes with a
    // 480-minute shift projects to 100.
    v[DoseProjetada] = numberValue(dose * s.shiftMinutes / te);
    v[Ptwa] = doseFraction > 0 ? numberValue(s.criterion + k * std::log10(doseFraction * s.shiftMinutes / te))
                               : blank(Reason::ZeroDose);
}

} // namespace

const QStringList &keys()
{
    // Built once on the first call, in Quantity order, from the result-file keys named by
    // kResultField.
    static const QStringList all = [] {
        QStringList out;
        for (Medicao::ProfileResult field : kResultField)
            out << Medicao::profileResultKeys().at(field);
        return out;
    }();
    return all;
}

QString stored(const Medicao &data, Quantity quantity, int profile)
{
    // QVector::value yields an empty string for a profile index the stored vector lacks.
    return data.profileResult(kResultField[quantity]).value(profile);
}

bool isTime(Quantity quantity)
{
    return quantity == Tlmax || quantity == Tlmin;
}

bool isDose(Quantity quantity)
{
    return quantity == Dose || quantity == DoseProjetada;
}

bool Options::recomputes() const
{
    // Any exclusion, any Usuário setting override or an option shift makes the run a
    // recomputation.
    return !exclusions.isEmpty() || !std::isnan(criterion) || !std::isnan(exchange) || !std::isnan(threshold)
           || shiftMinutes > 0;
}

int shiftMinutes(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    // Exactly one colon is required, so "8" or "8:00:00" give -1.
    if (parts.size() != 2)
        return -1;
    bool okH = false, okM = false;
    const QString h = parts.at(0).trimmed(), m = parts.at(1).trimmed();
    const int hours = h.toInt(&okH), minutes = m.toInt(&okM);
    // toInt accepts a leading '+', so it is rejected explicitly; the bounds keep hours*60+minutes
    // far from int overflow. "7:30" gives 450, "0:00" gives -1.
    if (!okH || !okM || hours < 0 || minutes < 0 || hours > 10000 || minutes > 10000 || h.startsWith('+')
        || m.startsWith('+'))
        return -1;
    const int total = hours * 60 + minutes;
    return total > 0 ? total : -1;
}

Result compute(const Medicao &header, const Medicao &data, const Options &options)
{
    Result r;
    r.samplingText = header.periodo_amostragem();
    double dt = readSetting(r.samplingText);
    // Zero, negative and unreadable sampling periods all become NaN, and countedMinutes then stays
    // unset.
    if (!(dt > 0))
        dt = kUnset;
    r.samplingMinutes = dt;

    const QVector<QString> times = data.amostra_tempo();
    const QVector<QString> pauses = data.amostra_pausa();
    QVector<int> counted;
    counted.reserve(times.size());
    for (int i = 0; i < times.size(); ++i) {
        // A pause column shorter than the times reads as empty, i.e. not paused. Pauses are tested
        // first, so a paused sample inside an excluded range adds only to pausedSamples.
        if (pauses.value(i) == QLatin1String("-")) {
            ++r.pausedSamples;
            continue;
        }
        if (!options.exclusions.isEmpty()) {
            const int second = Exclusions::secondOfDay(times.at(i));
            bool excluded = false;
            for (const ExcludedRange &range : options.exclusions) {
                if (range.contains(second)) {
                    excluded = true;
                    break;
                }
            }
            if (excluded) {
                ++r.excludedSamples;
                continue;
            }
        }
        counted.append(i);
    }
    r.countedSamples = counted.size();
    if (!std::isnan(dt))
        r.countedMinutes = counted.size() * dt;

    // An option shift is formatted as "h:mm" (450 becomes "7:30") so it reads like header text;
    // otherwise the header's text is parsed.
    const QString shiftText = options.shiftMinutes > 0
                                  ? QStringLiteral("%1:%2").arg(options.shiftMinutes / 60).arg(
                                        options.shiftMinutes % 60, 2, 10, QLatin1Char('0'))
                                  : header.jornada_de_trabalho();
    const int shift = options.shiftMinutes > 0 ? options.shiftMinutes : shiftMinutes(shiftText);
    // All three profiles share the counted samples, dt and shift; only the settings and level
    // column differ.
    for (int p = 0; p < 3; ++p) {
        Profile &profile = r.profiles[p];
        profile.settings = settingsOf(header, p, options, shift, shiftText);
        computeProfile(profile, data.sampleColumn(profile.settings.levelColumn), times, counted, dt,
                       r.samplingText);
    }
    return r;
}

bool agrees(Quantity quantity, const QString &stored, const Value &recomputed, const Tolerances &t)
{
    if (isTime(quantity)) {
        const QString text = stored.trimmed();
        // With no recomputed time, agreement means the stored text is no time of day either.
        if (!recomputed.present)
            return Exclusions::secondOfDay(text) < 0;
        return text == recomputed.time.trimmed();
    }
    double s;
    const bool haveStored = number(stored, &s);
    if (!recomputed.present)
        return !haveStored;
    if (!haveStored)
        return false;
    const double difference = std::fabs(recomputed.number - s);
    // A hair of room for the binary form of decimal texts.
    const double slack = 1e-9;
    // Doses use the larger of a relative and an absolute margin: stored 50 with 2% and 0.2 points
    // allows 1.0, stored 5 allows 0.2.
    if (isDose(quantity))
        return difference <= std::max(t.dosePercent / 100.0 * std::fabs(s), t.dosePoints) + slack;
    if (quantity == Exp)
        return difference <= std::max(t.expPercent / 100.0 * std::fabs(s), t.expPa2h) + slack;
    // Every other numeric quantity, ne and nen included, uses the fixed levelDb margin.
    return difference <= t.levelDb + slack;
}

QVector<Quantity> disagreements(const Result &result, const Medicao &data, int profile, const Tolerances &t)
{
    QVector<Quantity> out;
    for (int q = 0; q < QuantityCount; ++q) {
        const Quantity quantity = Quantity(q);
        if (!agrees(quantity, stored(data, quantity, profile), result.profiles[profile].values[q], t))
            out.append(quantity);
    }
    return out;
}

int decimals(Quantity quantity)
{
    return quantity == Exp ? 2 : 1;
}

QString shown(Quantity quantity, const Value &value)
{
    if (!value.present)
        return QString();
    if (isTime(quantity))
        return value.time;
    // Fixed notation at the printed precision, e.g. 87.36 shows as "87.4".
    return QString::number(value.number, 'f', decimals(quantity));
}

QString reasonText(const Value &value)
{
    switch (value.reason) {
    case Reason::None:
        return QString();
    case Reason::NoCountedSamples:
        return QObject::tr("nenhuma amostra contada");
    case Reason::ZeroDose:
        return QObject::tr("dose zero");
    case Reason::SamplingPeriod:
        return QObject::tr("intervalo de amostragem ilegível: \"%1\"").arg(value.detail);
    case Reason::WorkShift:
        return QObject::tr("jornada de trabalho ilegível: \"%1\"").arg(value.detail);
    case Reason::Criterion:
        return QObject::tr("nível de critério ilegível: \"%1\"").arg(value.detail);
    case Reason::Exchange:
        return QObject::tr("taxa de troca ilegível: \"%1\"").arg(value.detail);
    case Reason::Threshold:
        return QObject::tr("nível limiar ilegível: \"%1\"").arg(value.detail);
    case Reason::UnreadableLevel:
        return QObject::tr("nível ilegível na amostra %1").arg(value.detail);
    }
    // Reached only for a Reason value outside the listed enumerators.
    return QString();
}

} // namespace Recomputation
