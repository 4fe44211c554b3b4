// verify BASEPATH...: the instrument's stored results checked against its own
// time history, or recomputed without excluded stretches or with other
// settings.
#include "cli/command.h"
#include "cli/inputfile.h"
#include "cli/json.h"

#include "data/exclusions.h"
#include "data/measurementfileset.h"
#include "data/medicao.h"
#include "data/recomputation.h"

#include <QFile>

#include <cmath>
#include <unistd.h>

using namespace Recomputation;

namespace {

// --exclude can be repeated; runVerify reads every value with parser.values.
const QCommandLineOption kExclude(QStringLiteral("exclude"), QString(), QStringLiteral("HH:MM:SS-HH:MM:SS"));
const QCommandLineOption kExclusions(QStringLiteral("exclusions"));
const QCommandLineOption kCriterion(QStringLiteral("criterion"), QString(), QStringLiteral("N"));
const QCommandLineOption kExchange(QStringLiteral("exchange"), QString(), QStringLiteral("3|4|5"));
const QCommandLineOption kThreshold(QStringLiteral("threshold"), QString(), QStringLiteral("N"));
const QCommandLineOption kShift(QStringLiteral("shift"), QString(), QStringLiteral("H:MM"));
const QCommandLineOption kLevelTolerance(QStringLiteral("level-tolerance"), QString(), QStringLiteral("DB"));
const QCommandLineOption kDoseTolerance(QStringLiteral("dose-tolerance"), QString(), QStringLiteral("PERCENT"));
const QCommandLineOption kJson(QStringLiteral("json"));

void verifyOptions(QCommandLineParser &parser)
{
    parser.addOptions({kExclude, kExclusions, kCriterion, kExchange, kThreshold, kShift, kLevelTolerance,
                       kDoseTolerance, kJson});
}

// Both arrays are indexed like r.profiles[0..2]: the keys name the JSON objects and the names
// appear in the text output.
const char *const kProfileKeys[3] = {"nho", "nr", "usuario"};
const char *const kProfileNames[3] = {"NHO-01", "NR-15", "Usuário"};

// Reason::None gives an empty string. Unreadable settings add the header's text in quotes.
// UnreadableLevel adds the detail unquoted, as the sample's position.
QString englishReason(const Value &v)
{
    const QString quoted = QStringLiteral(" \"%1\"").arg(v.detail);
    switch (v.reason) {
    case Reason::None:
        break;
    case Reason::NoCountedSamples:
        return QStringLiteral("no counted samples");
    case Reason::ZeroDose:
        return QStringLiteral("zero dose");
    case Reason::SamplingPeriod:
        return QStringLiteral("sampling period unreadable:") + quoted;
    case Reason::WorkShift:
        return QStringLiteral("work shift unreadable:") + quoted;
    case Reason::Criterion:
        return QStringLiteral("criterion level unreadable:") + quoted;
    case Reason::Exchange:
        return QStringLiteral("exchange rate unreadable:") + quoted;
    case Reason::Threshold:
        return QStringLiteral("threshold level unreadable:") + quoted;
    case Reason::UnreadableLevel:
        return QStringLiteral("unreadable level in the sample at ") + v.detail;
    }
    return QString();
}

// A number for the text output: enough decimals to see a difference the
// stored value's precision hides.
QString roundedForDisplay(Quantity q, double v)
{
    // Exp gets four decimals and every other quantity three; for example 85.04 shows as "85.040".
    return QString::number(v, 'f', q == Exp ? 4 : 3);
}

// A time quantity shows its text unchanged; a value that cannot be computed shows "-".
QString valueForDisplay(Quantity q, const Value &v)
{
    if (!v.present)
        return QStringLiteral("-");
    return isTime(q) ? v.time : roundedForDisplay(q, v.number);
}

// An absent value gives its reason, with "ok" first when the comparison agrees. Times and stored
// text that is not a number get a plain "DIFFERS". For numbers the signed difference follows:
// stored "50" and recomputed 53 give "DIFFERS by +3.000"; for a dose this adds " (6.0 %)". A
// negative difference already carries its own "-".
QString verdict(Quantity q, const QString &stored, const Value &v, bool agree)
{
    if (!v.present)
        return (agree ? QStringLiteral("ok, no value: ") : QStringLiteral("no value: ")) + englishReason(v);
    if (agree)
        return QStringLiteral("ok");
    double s = 0;
    bool ok = false;
    s = stored.trimmed().toDouble(&ok);
    if (isTime(q) || !ok)
        return stored.trimmed().isEmpty() ? QStringLiteral("DIFFERS: no stored value") : QStringLiteral("DIFFERS");
    QString diff = QStringLiteral("DIFFERS by %1%2").arg(v.number - s >= 0 ? QStringLiteral("+") : QString())
                       .arg(roundedForDisplay(q, v.number - s));
    // Skipping a stored value of 0 avoids dividing by zero. Dividing by |s| keeps the percentage's
    // sign the same as the difference's.
    if (isDose(q) && s != 0)
        diff += QStringLiteral(" (%1 %)").arg(QString::number((v.number - s) / std::fabs(s) * 100.0, 'f', 1));
    return diff;
}

QString settingText(double v)
{
    // A NaN setting, which cannot be read, is shown as "?".
    return std::isnan(v) ? QStringLiteral("?") : QString::number(v);
}

// Settings shared by the whole invocation. runVerify copies it for each measurement, so ranges
// read from one .excl file do not carry over to the next measurement.
struct Run
{
    Options options;
    // When true, results are printed without any comparison and report always returns true.
    bool recompute = false;
    bool readOwnExclusions = false;
    Tolerances tolerances;
    bool json = false;
};

// Parses HH:MM:SS-HH:MM:SS.
bool parseRange(const QString &text, ExcludedRange *range)
{
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() != 2)
        return false;
    range->start = Exclusions::secondOfDay(parts.at(0));
    range->end = Exclusions::secondOfDay(parts.at(1));
    return range->start >= 0 && range->end >= 0;
}

// shift_minutes is null when the shift is not positive, which the text output shows as "?".
// level_column is the key at levelColumn in Medicao::sampleColumnKeys().
JsonObject settingsJson(const Settings &s)
{
    JsonObject o;
    o.add(QStringLiteral("criterion"), s.criterion);
    o.add(QStringLiteral("exchange"), s.exchange);
    o.add(QStringLiteral("threshold"), s.threshold);
    if (s.shiftMinutes > 0)
        o.add(QStringLiteral("shift_minutes"), s.shiftMinutes);
    else
        o.addNull(QStringLiteral("shift_minutes"));
    o.add(QStringLiteral("level_column"), Medicao::sampleColumnKeys().at(s.levelColumn));
    return o;
}

// One measurement; returns whether every stored value agrees (always true
// for a recomputation).
bool report(const Run &run, const QString &shownBase, const Medicao &data, const Result &r, QVector<JsonObject> *json,
            QByteArray *text)
{
    bool allAgree = true;
    JsonObject m;
    m.add(QStringLiteral("measurement"), shownBase);
    m.add(QStringLiteral("mode"), run.recompute ? QStringLiteral("recompute") : QStringLiteral("check"));
    m.add(QStringLiteral("counted_samples"), r.countedSamples);
    m.add(QStringLiteral("excluded_samples"), r.excludedSamples);
    m.add(QStringLiteral("paused_samples"), r.pausedSamples);
    m.add(QStringLiteral("counted_minutes"), r.countedMinutes);
    QVector<JsonObject> ranges;
    for (const ExcludedRange &range : run.options.exclusions) {
        JsonObject o;
        o.add(QStringLiteral("start"), Exclusions::timeText(range.start));
        o.add(QStringLiteral("end"), Exclusions::timeText(range.end));
        o.add(QStringLiteral("reason"), range.reason);
        ranges.append(o);
    }
    m.add(QStringLiteral("exclusions"), ranges);

    QString out;
    out += run.recompute ? QStringLiteral("%1: results RECOMPUTED, not checked\n").arg(shownBase)
                         : QStringLiteral("%1: stored results checked against the time history\n").arg(shownBase);
    for (const ExcludedRange &range : run.options.exclusions) {
        out += QStringLiteral("  excluded %1%2\n")
                   .arg(range.rangeText(), range.reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(range.reason));
    }
    // Counted minutes that are NaN print as "?".
    out += QStringLiteral("  %1 samples counted (%2 min), %3 paused, %4 excluded\n")
               .arg(r.countedSamples)
               .arg(std::isnan(r.countedMinutes) ? QStringLiteral("?") : QString::number(r.countedMinutes))
               .arg(r.pausedSamples)
               .arg(r.excludedSamples);

    int disagreeing = 0;
    for (int p = 0; p < 3; ++p) {
        const Profile &profile = r.profiles[p];
        const Settings &s = profile.settings;
        JsonObject pj;
        pj.add(QStringLiteral("settings"), settingsJson(s));
        out += QStringLiteral("  %1 (%2; criterion %3 dB, exchange rate %4 dB, threshold %5 dB, shift %6 min)\n")
                   .arg(QString::fromUtf8(kProfileNames[p]), Medicao::sampleColumnKeys().at(s.levelColumn),
                        settingText(s.criterion), settingText(s.exchange), settingText(s.threshold),
                        s.shiftMinutes > 0 ? QString::number(s.shiftMinutes) : QStringLiteral("?"));
        // Negative widths left-align; the widths -16, 10 and 12 match the rows below, so the
        // columns line up.
        out += QStringLiteral("    %1 %2 %3\n")
                   .arg(QStringLiteral("quantity"), -16)
                   .arg(QStringLiteral("stored"), 10)
                   .arg(QStringLiteral("recomputed"), 12);
        for (int q = 0; q < QuantityCount; ++q) {
            const Quantity quantity = Quantity(q);
            const QString key = keys().at(q);
            const QString storedText = stored(data, quantity, p);
            const Value &v = profile.values[q];
            JsonObject qj;
            qj.add(QStringLiteral("stored"), storedText);
            // In JSON a missing value is null, a time is its text, and a number is left unrounded,
            // unlike the text output.
            if (!v.present)
                qj.addNull(QStringLiteral("recomputed"));
            else if (isTime(quantity))
                qj.add(QStringLiteral("recomputed"), v.time);
            else
                qj.add(QStringLiteral("recomputed"), v.number);
            QString line = QStringLiteral("    %1 %2 %3")
                               .arg(key, -16)
                               .arg(storedText.trimmed(), 10)
                               .arg(valueForDisplay(quantity, v), 12);
            // A recomputation compares nothing, so its JSON has no "agrees" key and the row shows
            // only the reason for a missing value.
            if (run.recompute) {
                if (!v.present)
                    line += QStringLiteral("  no value: ") + englishReason(v);
            } else {
                const bool agree = Recomputation::agrees(quantity, storedText, v, run.tolerances);
                qj.addBool(QStringLiteral("agrees"), agree);
                if (!agree)
                    ++disagreeing;
                line += QStringLiteral("  ") + verdict(quantity, storedText, v, agree);
            }
            // Added in both modes, so JSON always explains a null recomputed value.
            if (!v.present)
                qj.add(QStringLiteral("reason"), englishReason(v));
            pj.add(key, qj);
            out += line + QLatin1Char('\n');
        }
        m.add(QString::fromLatin1(kProfileKeys[p]), pj);
    }
    if (!run.recompute) {
        allAgree = disagreeing == 0;
        // One disagreement prints "1 stored value DISAGREES"; three print "3 stored values
        // DISAGREE".
        out += allAgree ? QStringLiteral("  every stored value agrees\n")
                        : QStringLiteral("  %1 stored value%2 DISAGREE%3\n")
                              .arg(disagreeing)
                              .arg(disagreeing == 1 ? QString() : QStringLiteral("s"))
                              .arg(disagreeing == 1 ? QStringLiteral("S") : QString());
    }
    json->append(m);
    *text += out.toUtf8();
    return allAgree;
}

int runVerify(const QCommandLineParser &parser)
{
    const QString cmd = QStringLiteral("verify");
    const QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        return usageError(cmd, QStringLiteral("expects at least one BASEPATH"));
    // names().first() is the long option name, so the message reads, for example, "bad value for
    // --criterion: x".
    const auto bad = [&](const QCommandLineOption &option, const QString &value) {
        return usageError(cmd, QStringLiteral("bad value for --%1: %2").arg(option.names().first(), value));
    };
    // Rejects text that is not a number, infinity and NaN, and negative values. With positive set,
    // 0 is rejected too: --criterion 0 is refused, while --threshold 0 and a tolerance of 0 are
    // accepted.
    const auto number = [&](const QCommandLineOption &option, double *target, bool positive) {
        bool ok = false;
        const double v = parser.value(option).trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v) || (positive ? v <= 0 : v < 0))
            return false;
        *target = v;
        return true;
    };

    Run run;
    run.json = parser.isSet(kJson);
    // The first bad range stops the command with a usage error before any measurement is read.
    for (const QString &value : parser.values(kExclude)) {
        ExcludedRange range;
        if (!parseRange(value, &range))
            return bad(kExclude, value);
        run.options.exclusions.append(range);
    }
    run.readOwnExclusions = parser.isSet(kExclusions);
    if (parser.isSet(kCriterion)) {
        if (!number(kCriterion, &run.options.criterion, true))
            return bad(kCriterion, parser.value(kCriterion));
    }
    if (parser.isSet(kThreshold)) {
        if (!number(kThreshold, &run.options.threshold, false))
            return bad(kThreshold, parser.value(kThreshold));
    }
    if (parser.isSet(kExchange)) {
        const QString value = parser.value(kExchange).trimmed();
        // Only the exact strings 3, 4 and 5 are accepted after trimming; "3.0" is refused.
        if (value != QLatin1String("3") && value != QLatin1String("4") && value != QLatin1String("5"))
            return bad(kExchange, parser.value(kExchange));
        run.options.exchange = value.toDouble();
    }
    if (parser.isSet(kShift)) {
        // A result of 0 or less means the text could not be read as a shift.
        const int minutes = Recomputation::shiftMinutes(parser.value(kShift));
        if (minutes <= 0)
            return bad(kShift, parser.value(kShift));
        run.options.shiftMinutes = minutes;
    }
    if (parser.isSet(kLevelTolerance) && !number(kLevelTolerance, &run.tolerances.levelDb, false))
        return bad(kLevelTolerance, parser.value(kLevelTolerance));
    if (parser.isSet(kDoseTolerance) && !number(kDoseTolerance, &run.tolerances.dosePercent, false))
        return bad(kDoseTolerance, parser.value(kDoseTolerance));
    // The mode is chosen once for all measurements. --exclusions alone makes every measurement a
    // recomputation, even one with no .excl file.
    run.recompute = run.options.recomputes() || run.readOwnExclusions;

    int code = ExitOk;
    bool disagreement = false;
    QVector<JsonObject> json;
    QByteArray text;
    for (const QString &arg : args) {
        const QByteArray nativeBase = nativeBasePath(arg);
        const QString shownBase = QFile::decodeName(nativeBase);
        Medicao record;
        Run own = run;
        bool ok = readMeasurement(cmd, nativeBase, record, record);
        if (ok && run.readOwnExclusions) {
            const QByteArray excl = nativeBase + MeasurementFileSet::exclusionsExtension;
            // No file: no exclusions.
            if (::access(excl.constData(), F_OK) == 0) {
                const InputFile file(excl);
                QVector<ExcludedRange> ranges;
                QString why;
                if (!file.ok()) {
                    printError(cmd, file.error());
                    ok = false;
                } else if (!Exclusions::read(file.path(), &ranges, &why)) {
                    printError(cmd, QStringLiteral("%1: %2").arg(QFile::decodeName(excl), why));
                    ok = false;
                }
                // Ranges from the .excl file are added after the --exclude ones. After a failure
                // they are never used, because the measurement is skipped below.
                own.options.exclusions += ranges;
            }
        }
        // A failed measurement sets exit code 2 but does not stop the loop. JSON gets an object
        // with an "error" key, and the text gets a line.
        if (!ok) {
            code = ExitInput;
            JsonObject failed;
            failed.add(QStringLiteral("measurement"), shownBase);
            failed.add(QStringLiteral("error"), QStringLiteral("missing or unreadable"));
            json.append(failed);
            text += QStringLiteral("%1: not checked (missing or unreadable)\n").arg(shownBase).toUtf8();
            continue;
        }
        const Result result = compute(record, record, own.options);
        if (!report(own, shownBase, record, result, &json, &text))
            disagreement = true;
    }
    // Output is printed once, after every measurement has been handled: either the JSON array or
    // all the text joined together.
    printOut(run.json ? JsonObject::toJson(json) : text);
    // ExitInput takes priority over a disagreement, so a missing measurement gives exit code 2
    // even when another one disagrees.
    if (code != ExitOk)
        return code;
    return disagreement ? ExitDisagrees : ExitOk;
}

} // namespace

// The tolerance defaults and exit codes in this help text are not checked by the code here; they
// must be kept in line with Recomputation and runVerify by hand.
extern const Command verifyCommand = {
    "verify",
    "BASEPATH... [--exclude HH:MM:SS-HH:MM:SS]... [--exclusions] [--criterion N] [--exchange 3|4|5] "
    "[--threshold N] [--shift H:MM] [--level-tolerance DB] [--dose-tolerance PERCENT] [--json]",
    "check the stored results against the time history, or recompute them",
    "Computes each profile's results again from the measurement's samples\n"
    "(BASEPATH.head, .dat and .hist) and prints, per profile and quantity, the\n"
    "stored value, the recomputed one and \"ok\" or the difference. Paused samples\n"
    "are not counted. A value that cannot be computed is blank, with the reason.\n"
    "  --exclude RANGE      leave out the samples whose time label lies in the\n"
    "                       range, both ends included (may cross midnight);\n"
    "                       repeat for several ranges\n"
    "  --exclusions         apply the ranges of the measurement's BASENAME.excl\n"
    "  --criterion N, --exchange 3|4|5, --threshold N\n"
    "                       the Usuário profile's settings instead of the header's\n"
    "  --shift H:MM         the work shift instead of the header's\n"
    "  --level-tolerance DB levels agree within DB (default 0.2)\n"
    "  --dose-tolerance PERCENT\n"
    "                       doses agree within PERCENT of the stored value or 0.2\n"
    "                       points, whichever is larger (default 2); Exph within\n"
    "                       2 % or 0.01 Pa2h\n"
    "  --json               an array of one object per measurement; recomputed\n"
    "                       values unrounded, a blank one null with \"reason\"\n"
    "Without --exclude, --exclusions or a setting the stored results are\n"
    "checked over all samples (a .excl file is ignored); with any of them they\n"
    "are recomputed and nothing is compared. Times must match exactly.\n"
    "Exit codes: 0 all agree (or a recomputation was printed), 4 some stored\n"
    "value disagrees, 2 a missing or unreadable measurement (the others are\n"
    "still checked; 2 wins over 4), 1 usage.\n",
    verifyOptions,
    runVerify,
};
