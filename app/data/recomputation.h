#pragma once
#include "data/exclusions.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <limits>

class Medicao;

// The three profiles' results computed again from the stored time history,
// by the usual dosimetry definitions: the dose by the exchange-rate rule
// over the 8-hour criterion time, counting only levels at or above the
// integration threshold, and the averages derived from it. It checks the
// instrument's own results (a damaged file, a wrong setting or a firmware
// fault shows at once) and recomputes them without the stretches a
// technician excluded. The instrument's numbers are never replaced: what
// this computes is shown beside them, labelled as recomputed.
//
// Per profile p (0 NHO-01, 1 NR-15, 2 Usuário), over the counted samples
// (not paused, "-" in amostra_pausa, and in no excluded range), with
// dt the sampling period and J the work shift in minutes, N samples counted,
// Te = N dt and k = q / log10(2):
//   dose           = 100 sum over L >= Lt of (dt/480) 2^((L - Lc)/q)
//   dose_projetada = dose J / Te
//   lavg = Lc + k log10(dose/100 480/Te), twa = Lc + k log10(dose/100),
//   ptwa = Lc + k log10(dose_projetada/100)
//   ne   = 10 log10(mean of 10^(L/10)), nen = ne + 10 log10(Te/480)
//   exp  = (Te/60) (2e-5)^2 10^(ne/10) Pa²h
//   lmax, lmin: the extremes, tlmax, tlmin: the time labels of their first
//   occurrence.
// A value that cannot be had is blank with its reason, never made up.
namespace Recomputation {

// In the order of the result file.
enum Quantity { Dose, DoseProjetada, Lavg, Ne, Nen, Twa, Lmax, Tlmax, Lmin, Tlmin, Ptwa, Exp, QuantityCount };

// The result file's keys of the quantities ("dose", "dose_projetada", ...).
const QStringList &keys();
// The value the instrument stored for a quantity and profile.
QString stored(const Medicao &data, Quantity quantity, int profile);
bool isTime(Quantity quantity);
bool isDose(Quantity quantity);

enum class Reason {
    None,
    NoCountedSamples,
    ZeroDose,
    SamplingPeriod,  // periodo_amostragem is no positive number
    WorkShift,       // jornada_de_trabalho is not "h:m" of a positive length
    Criterion,
    Exchange,
    Threshold,
    UnreadableLevel, // a counted sample's level is no number
};

struct Value
{
    bool present = false;
    double number = 0; // levels (dB), doses (%), exp (Pa²h)
    QString time;      // tlmax, tlmin: the sample's time label
    Reason reason = Reason::None;
    QString detail;    // the text that could not be read, or the sample's time label
};

constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();

struct Settings
{
    // NaN: missing or unreadable.
    double criterion = kUnset;
    double exchange = kUnset;
    double threshold = kUnset;
    int shiftMinutes = -1;
    int levelColumn = -1; // Medicao::SampleColumn of the levels used
    // The texts they were read from, for the reasons.
    QString criterionText, exchangeText, thresholdText, shiftText;
};

struct Profile
{
    Settings settings;
    Value values[QuantityCount];
};

struct Options
{
    QVector<ExcludedRange> exclusions;
    // "What if": the Usuário profile's settings and the work shift of every
    // profile, in place of the header's. NaN / -1: the header's.
    double criterion = kUnset;
    double exchange = kUnset;
    double threshold = kUnset;
    int shiftMinutes = -1;

    // Anything that makes the results a recomputation rather than a check.
    bool recomputes() const;
};

struct Result
{
    int countedSamples = 0;
    int excludedSamples = 0; // left out by ranges; paused samples are not counted here
    int pausedSamples = 0;
    double samplingMinutes = kUnset; // dt
    double countedMinutes = kUnset;  // Te
    QString samplingText;
    Profile profiles[3];
};

Result compute(const Medicao &header, const Medicao &data, const Options &options = {});

// "h:m" (or "H:MM") as minutes; -1 for anything else or a length of 0.
int shiftMinutes(const QString &text);

// How far a recomputed value may stray from the stored one and still agree:
// levels by levelDb; doses by dosePercent of the stored value or
// dosePoints, whichever is larger; exp by expPercent or expPa2h. Times
// must be equal.
struct Tolerances
{
    double levelDb = 0.2;
    double dosePercent = 2.0;
    double dosePoints = 0.2;
    double expPercent = 2.0;
    double expPa2h = 0.01;
};

// A blank recomputed value agrees with a stored one that holds no number (or
// no time); a stored value that is blank or no number never agrees with a
// recomputed one.
bool agrees(Quantity quantity, const QString &stored, const Value &recomputed, const Tolerances &tolerances = {});
// The quantities of a profile whose stored value disagrees.
QVector<Quantity> disagreements(const Result &result, const Medicao &data, int profile,
                                const Tolerances &tolerances = {});

// The value at the instrument's printed precision (doses and levels one
// decimal, exp two, times as they are); empty when blank.
QString shown(Quantity quantity, const Value &value);
int decimals(Quantity quantity);
// Why a value is blank, translated (context QObject), for the viewer and
// the report.
QString reasonText(const Value &value);

} // namespace Recomputation
