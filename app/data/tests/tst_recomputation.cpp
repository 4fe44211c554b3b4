// The results recomputed from the time history: known answers, agreement
// with the instrument's stored values, blanks and their reasons, and the
// exclusions file they leave out.
#include "data/exclusions.h"
#include "data/fixtures.h"
#include "data/measurementfileset.h"
#include "data/measurementlock.h"
#include "data/medicao.h"
#include "data/recomputation.h"
#include "testsupport/files.h"
#include "testsupport/knownanswers.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

using namespace Recomputation;

namespace {

// A header and samples from texts; rows are "time;pause;nho;nr;lavg_u;leq_u",
// the other columns filled in.
struct Measurement
{
    // The header settings and the samples are read into two objects because compute() takes them
    // separately; the generator tests pass one object as both.
    Medicao header;
    Medicao data;
};

// Builds the five header fields as "name;value;\r\n" lines and a ten-column time history, then
// reads both through in-memory buffers. Each row maps time, pause, nho, nr, lavg_u and leq_u into
// their columns, with every peak fixed at 120.0 and Lmax NR at 99.0. For example,
// "07:01:00;+;85.0;84.0;86.0;87.0" becomes
// "07:01:00;+;85.0;120.0;84.0;99.0;120.0;86.0;87.0;120.0;".
Measurement measurement(const QStringList &rows, const QString &period, const QString &shift,
                        const QString &criterion, const QString &exchange, const QString &threshold)
{
    QString head;
    const QList<QPair<QString, QString>> fields{{"periodo_amostragem", period}, {"jornada_de_trabalho", shift},
                                                {"nivel_criterio", criterion}, {"taxa_troca", exchange},
                                                {"limiar_nivel", threshold}};
    for (const auto &f : fields)
        head += f.first + ";" + f.second + ";\r\n";
    QString dat = "Tempo;Pausa;Leq NHO;Pico NHO;Lavg NR;Lmax NR;Pico NR;Lavg U;Leq U;Pico U;\r\n";
    for (const QString &row : rows) {
        const QStringList f = row.split(';');
        dat += QStringList{f[0], f[1], f[2], "120.0", f[3], "99.0", "120.0", f[4], f[5], "120.0"}.join(';')
               + ";\r\n";
    }
    Measurement m;
    // The buffers read the byte arrays in place, so both arrays stay alive until the two reads
    // below are done.
    QByteArray headBytes = head.toLatin1(), datBytes = dat.toLatin1();
    QBuffer h(&headBytes), d(&datBytes);
    h.open(QIODevice::ReadOnly);
    d.open(QIODevice::ReadOnly);
    m.header.readHeader(h);
    m.data.readSamples(d);
    return m;
}

// Empty text gives no ranges without calling the parser; any other text is parsed as UTF-8
// exclusion lines.
QVector<ExcludedRange> ranges(const QString &text)
{
    QVector<ExcludedRange> out;
    if (!text.isEmpty())
        Exclusions::parse(text.toUtf8(), &out);
    return out;
}

} // namespace

// Checks the recomputed results against known answers and against the instrument's stored text,
// and checks the exclusions file's format and its locked edits.
class TestRecomputation : public QObject
{
    Q_OBJECT

private slots:
    void knownAnswers_data();
    void knownAnswers();
    void generatorAgreesAtPrintedPrecision();
    void oneAlteredStoredValueIsFlaggedAlone_data();
    void oneAlteredStoredValueIsFlaggedAlone();
    void unreadableInputsGiveBlanksWithReasons();
    void tolerances_data();
    void tolerances();
    void whatIfSettings();
    void exclusionsFile();
    void exclusionsFileRefusesWhatItCannotHold();
    void exclusionEditsKeepOthersAndTakeTheLock();

private:
    // Shared by every slot; each slot writes under its own names, such as "gen", "variants",
    // "altered" or "SHARED", so their files do not collide.
    QTemporaryDir m_dir;
};

// A row gives the sample rows, then the five header settings in the order period, shift,
// criterion, exchange, threshold. It then gives an exclusions text and three expected lines, one
// per profile. Each expected line holds twelve space-separated values in keys() order, with "-"
// for a blank.
void TestRecomputation::knownAnswers_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("settings"); // period, shift, Usuário criterion, exchange, threshold
    QTest::addColumn<QString>("exclusions");
    QTest::addColumn<QStringList>("expected"); // per profile, as the script prints it

    // Lines printed by recomputation_answers.py (twelve quantities, "-" blank).
    QTest::newRow("pauses")
        << QStringList{"07:01:00;+;85.0;84.0;86.0;87.0", "07:02:00;-;95.0;95.0;95.0;95.0",
                       "07:03:00;+;91.0;90.0;92.0;93.0", "07:04:00;+;79.9;79.0;80.0;81.0",
                       "07:05:00;+;88.0;87.5;89.0;90.0", "07:06:00;-;99.0;99.0;99.0;99.0"}
        << QStringList{"1", "8:0", "85", "5", "80"} << QString()
        << QStringList{
               "1.458333333 175 87.42206477 87.60391238 66.81209992 66.70139298 91 07:03:00 79.9 07:04:00 87.42206477 0.01535889496",
               "0.8926591928 107.1191031 85.49607893 86.75082086 65.9590084 50.96162596 90 07:03:00 79 07:04:00 85.49607893 0.01261975195",
               "1.256003188 150.7203826 87.95937266 88.56929471 67.77748225 53.42491968 92 07:03:00 80 07:04:00 87.95937266 0.01918219065"};
    // The NHO and NR columns peak at 79.9 and 79.5, and both profiles show dose 0 with blank
    // averages. Usuário's Lavg U column reaches 80.5 at 08:01:00, over its threshold of 80, and so
    // gets a small dose.
    QTest::newRow("below threshold")
        << QStringList{"08:00:00;+;70.0;69.0;71.0;72.0", "08:01:00;+;79.9;79.5;80.5;81.0",
                       "08:02:00;+;75.5;75.0;76.0;76.5"}
        << QStringList{"1", "8:0", "85", "5", "80"} << QString()
        << QStringList{"0 0 - 76.78837112 54.74717129 - 79.9 08:01:00 70 08:00:00 - 0.0009547004068",
                       "0 0 - 76.32427436 54.28307454 - 79.5 08:01:00 69 08:00:00 - 0.0008579410184",
                       "0.111643069 17.86289104 72.5751875 77.39313369 55.35193387 35.96554702 80.5 08:01:00 71 08:00:00 72.5751875 0.001097345444"};
    // Samples are taken every 2 minutes, with exchange 4, criterion 90 and threshold 75 for
    // Usuário.
    QTest::newRow("exchange 4")
        << QStringList{"09:00:00;+;84.0;83.0;86.0;84.5", "09:02:00;+;96.0;95.5;97.0;96.5",
                       "09:04:00;+;74.0;73.0;74.9;75.5", "09:06:00;+;90.0;90.0;92.0;91.0"}
        << QStringList{"2", "8:0", "90", "4", "75"} << QString()
        << QStringList{
               "6.944879602 416.6927761 91.17695227 91.18709312 73.40558062 73.45628048 96 09:02:00 74 09:04:00 91.17695227 0.07009838951",
               "2.935396722 176.1238033 89.08294952 90.76240981 72.98089731 59.54849654 95.5 09:02:00 73 09:04:00 89.08294952 0.06356816996",
               "2.19908301 131.9449806 91.59974588 92.44634287 74.66483036 67.97218349 97 09:02:00 74.9 09:04:00 91.59974588 0.09367700871"};
    // A 5-minute period and a 6:30 shift (390 minutes) check the projection onto a shift other
    // than eight hours. With exchange 3, Usuário reads the Leq U column, whose 93 and 87 appear as
    // its Lmax and Lmin.
    QTest::newRow("shift 6:30, exchange 3")
        << QStringList{"10:05:00;+;88.0;87.0;88.0;89.0", "10:10:00;+;92.0;91.0;92.0;93.0",
                       "10:15:00;+;86.0;86.0;86.0;87.0", "10:20:00;+;90.0;89.0;90.0;91.0"}
        << QStringList{"5", "6:30", "85", "3", "80"} << QString()
        << QStringList{
               "11.95250766 233.0738994 89.56104321 89.55923075 75.75711833 75.80615571 92 10:10:00 86 10:15:00 88.66236236 0.1204652569",
               "6.777816773 132.1674271 88.50963474 88.68136983 74.87925741 65.58482223 91 10:10:00 86 10:15:00 87.01183333 0.09841826836",
               "15.059216 293.654712 90.56104321 90.55923075 76.75711833 76.80615571 93 10:10:00 87 10:15:00 89.66236236 0.1516567732"};
    // The range 23:59:00 to 00:01:00 wraps past midnight and removes the three loud samples. Only
    // 23:58:00 and 00:02:00 remain, which is why the extremes are 87 at 00:02:00 and 85 at
    // 23:58:00.
    QTest::newRow("range across midnight")
        << QStringList{"23:58:00;+;85.0;85.0;85.0;85.0", "23:59:00;+;100.0;100.0;100.0;100.0",
                       "00:00:00;+;101.0;101.0;101.0;101.0", "00:01:00;+;99.0;99.0;99.0;99.0",
                       "00:02:00;+;87.0;86.0;87.0;88.0"}
        << QStringList{"1", "8:0", "85", "5", "80"} << QString("23:59:00;00:01:00;almoço;\n")
        << QStringList{
               "0.5390418858 129.3700526 86.11451108 86.11412607 62.31201365 62.39383929 87 00:02:00 85 23:58:00 86.11451108 0.005449433331",
               "0.4476454906 107.4349177 85.51731482 85.52871895 61.72660654 45.98286184 86 00:02:00 85 23:58:00 85.51731482 0.00476223291",
               "0.4832308147 115.9753955 86.06909383 86.11412607 62.31201365 46.53464085 87 00:02:00 85 23:58:00 86.06909383 0.005449433331"};
    // The range 07:00:00 to 06:59:59 wraps round the whole day except its last second, so both
    // samples are excluded: the doses are 0 and every other value is blank.
    QTest::newRow("everything excluded")
        << QStringList{"07:01:00;+;85.0;84.0;86.0;87.0", "07:02:00;+;91.0;90.0;92.0;93.0"}
        << QStringList{"1", "8:0", "85", "5", "80"} << QString("07:00:00;06:59:59;tudo;\n")
        << QStringList{"0 0 - - - - - - - - - -", "0 0 - - - - - - - - - -", "0 0 - - - - - - - - - -"};
    // The fixture generator's measurement, read back as the viewer reads it.
    QTest::newRow("generator") << QStringList() << QStringList() << QString()
        << QStringList{
               "7.802285089 89.16897244 84.50384109 84.51604792 73.93612845 73.96012157 88.2 07:19:00 64.2 07:49:00 84.50384109 0.07920686473",
               "6.850657335 78.29322668 83.23479704 84.00935988 73.42944041 65.66193117 87.9 07:37:00 63.8 07:49:00 83.23479704 0.07048456423",
               "3.425328667 39.14661334 83.23479704 84.00935988 73.42944041 65.66193117 87.9 07:37:00 63.8 07:49:00 83.23479704 0.07048456423"};
}

// Rebuilds the row's measurement, recomputes it with the row's exclusions and checks every
// quantity of the three profiles. A "-" must be absent and carry a reason, a time must match as
// text, and a number must lie within 1e-8 relative to the expected value, or within 1e-8 absolute
// when that value is below 1 in size.
void TestRecomputation::knownAnswers()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, settings);
    QFETCH(QString, exclusions);
    QFETCH(QStringList, expected);

    Measurement m;
    // An empty row list marks the generator row: the generator's measurement is written to disk
    // and read back from its .head and .dat files.
    if (rows.isEmpty()) {
        const QString base = Fixtures::writeMeasurement(m_dir.filePath("gen"), knownAnswersMeasurement());
        QVERIFY(m.header.readHeader(base + ".head") && m.data.readSamples(base + ".dat"));
    } else {
        m = measurement(rows, settings[0], settings[1], settings[2], settings[3], settings[4]);
    }
    Options options;
    options.exclusions = ranges(exclusions);
    const Result r = compute(m.header, m.data, options);
    for (int p = 0; p < 3; ++p) {
        const QStringList want = expected.at(p).split(' ');
        QCOMPARE(want.size(), int(QuantityCount));
        for (int q = 0; q < QuantityCount; ++q) {
            const Value &v = r.profiles[p].values[q];
            const QString what = QStringLiteral("profile %1, %2: %3").arg(p).arg(keys().at(q), want.at(q));
            if (want.at(q) == "-") {
                QVERIFY2(!v.present && v.reason != Reason::None, qPrintable(what));
            } else if (isTime(Quantity(q))) {
                QVERIFY2(v.present && v.time == want.at(q), qPrintable(what + " got " + v.time));
            } else {
                const double w = want.at(q).toDouble();
                // For 87.42206477 the allowed gap is about 8.7e-7; for 0.01535889496 it is the
                // 1e-8 floor.
                QVERIFY2(v.present && std::fabs(v.number - w) <= 1e-8 * std::max(1.0, std::fabs(w)),
                         qPrintable(what + " got " + QString::number(v.number, 'g', 12)));
            }
        }
    }
}

// Seven generated measurements are checked, each seeded and varied in sample count, period, pause,
// exchange rate and frequency weighting. For each one, the recomputed values printed through
// shown() must equal the stored result text exactly, with a blank printing as "-", and
// disagreements() must then find nothing.
void TestRecomputation::generatorAgreesAtPrintedPrecision()
{
    // The generator models the instrument: its stored results are these
    // definitions at the printed precision, for every sampling period,
    // exchange rate and pause, and for a measurement with no dose at all.
    struct Variant {
        int seed, samples, period, pauseStart, pauseLength;
        const char *taxa, *filtro;
    };
    const Variant variants[] = {{1, 540, 1, -1, 60, "5", "a"}, {2, 480, 1, -1, 45, "3", "a"},
                                {3, 528, 1, -1, 0, "5", "c"},  {4, 240, 2, -1, 15, "4", "a"},
                                {5, 96, 5, -1, 6, "3", "z"},   {6, 12, 1, 0, 12, "5", "a"},
                                {7, 0, 1, -1, 0, "5", "a"}};
    for (const Variant &v : variants) {
        Fixtures::MeasurementOptions o;
        o.seed = quint32(v.seed);
        o.samples = v.samples;
        o.periodMinutes = v.period;
        o.pauseStart = v.pauseStart;
        o.pauseLength = v.pauseLength;
        o.settings.taxa_troca = v.taxa;
        o.settings.ponderacao_frequencia = v.filtro;
        const QString base = Fixtures::writeMeasurement(m_dir.filePath("variants"), o);
        Medicao m;
        QVERIFY(m.readHeader(base + ".head") && m.readSamples(base + ".dat") && m.readResults(base + ".hist"));
        // One object holds the header, the samples and the stored results, so it is passed as both
        // header and data.
        const Result r = compute(m, m);
        for (int p = 0; p < 3; ++p) {
            for (int q = 0; q < QuantityCount; ++q) {
                const Value &value = r.profiles[p].values[q];
                // The stored result text of this quantity and profile, as read from the .hist
                // file, is compared with the recomputed value in its printed form.
                const QString stored = Recomputation::stored(m, Quantity(q), p);
                const QString printed = value.present ? shown(Quantity(q), value) : QStringLiteral("-");
                QVERIFY2(printed == stored, qPrintable(QStringLiteral("seed %1 profile %2 %3: stored %4, recomputed %5")
                                                           .arg(v.seed).arg(p).arg(keys().at(q), stored, printed)));
            }
            QVERIFY(disagreements(r, m, p).isEmpty());
        }
    }
}

// Each row alters one stored value of one profile: a value starting with "+" is added to the
// stored number, and any other text replaces it.
void TestRecomputation::oneAlteredStoredValueIsFlaggedAlone_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("profile");
    QTest::addColumn<QString>("value");
    // Just past each tolerance; a time by one sample.
    QTest::newRow("dose") << "dose" << 1 << "+0.21";       // 6.9: the 0.2-point floor
    // Profile 0's recomputed Lavg is 84.50384109; the stored 84.5 plus 0.3 gives 84.8, about 0.3
    // off, which is past the level tolerance.
    QTest::newRow("lavg") << "lavg" << 0 << "+0.3";
    // Profile 2's 0.07 becomes 0.09, about 0.02 away from the recomputed 0.0705, which is past
    // both the 0.01 bound and the 2 % bound.
    QTest::newRow("exp") << "exp" << 2 << "+0.02";
    // Profile 2's recomputed time of the maximum, 07:37:00, no longer matches the stored 07:39:00.
    QTest::newRow("tlmax") << "tlmax" << 2 << "07:39:00";
    // A blank stored text where a number is recomputed also disagrees.
    QTest::newRow("missing") << "ptwa" << 0 << " ";
}

// Writes the generator's measurement, edits one field of its .hist file and reads all three files
// back. disagreements() must then name just that quantity in that profile, and nothing in the
// other profiles.
void TestRecomputation::oneAlteredStoredValueIsFlaggedAlone()
{
    QFETCH(QString, key);
    QFETCH(int, profile);
    QFETCH(QString, value);
    const QString base = Fixtures::writeMeasurement(m_dir.filePath("altered"), knownAnswersMeasurement());
    QByteArray hist = readFile(base + ".hist");
    QList<QByteArray> lines = hist.split('\n');
    for (QByteArray &line : lines) {
        QList<QByteArray> fields = line.split(';');
        if (fields.value(0) != key.toLatin1())
            continue;
        // Field 0 is the key, and field 1 + profile holds that profile's value.
        QByteArray &field = fields[1 + profile];
        // A sum is printed with 2 decimals for exp and 1 for the others; for example, profile 1's
        // stored dose 6.9 plus 0.21 gives 7.11, printed as 7.1.
        field = value.startsWith('+') ? QByteArray::number(field.toDouble() + value.mid(1).toDouble(), 'f',
                                                           key == "exp" ? 2 : 1)
                                      : value.toLatin1();
        line = fields.join(';');
    }
    QVERIFY(writeFile(base + ".hist", lines.join('\n')));
    Medicao m;
    QVERIFY(m.readHeader(base + ".head") && m.readSamples(base + ".dat") && m.readResults(base + ".hist"));
    const Result r = compute(m, m);
    for (int p = 0; p < 3; ++p) {
        const QVector<Quantity> wrong = disagreements(r, m, p);
        // The expected quantity is found through its position in keys(), so the row's key must be
        // one of those names.
        if (p == profile)
            QCOMPARE(wrong, QVector<Quantity>{Quantity(keys().indexOf(key))});
        else
            QVERIFY(wrong.isEmpty());
    }
}

// Readable rows are combined with one unreadable setting or level at a time. The blank lists show
// which quantities each input blanks and in which profile, and the reason and detail carry what
// was wrong.
void TestRecomputation::unreadableInputsGiveBlanksWithReasons()
{
    const QStringList rows{"07:01:00;+;85.0;84.0;86.0;87.0", "07:02:00;+;91.0;90.0;92.0;93.0"};
    auto blanks = [](const Profile &p) {
        QStringList out;
        for (int q = 0; q < QuantityCount; ++q) {
            if (!p.values[q].present)
                out << keys().at(q);
        }
        return out.join(' ');
    };

    // The sampling period: everything that needs the counted time.
    Result r = compute(measurement(rows, "x", "8:0", "85", "5", "80").header,
                       measurement(rows, "x", "8:0", "85", "5", "80").data);
    // measurement() is built twice from the same texts, and the header of one is used with the
    // data of the other. The sampling period "x" blanks everything that needs the counted time,
    // with "x" as the detail, while Ne stays present.
    QCOMPARE(blanks(r.profiles[0]), QStringLiteral("dose dose_projetada lavg nen twa ptwa exp"));
    QCOMPARE(r.profiles[0].values[Dose].reason, Reason::SamplingPeriod);
    QCOMPARE(r.profiles[0].values[Dose].detail, QStringLiteral("x"));
    QVERIFY(r.profiles[0].values[Ne].present);

    // The work shift: only the projected dose and pTWA.
    Measurement m = measurement(rows, "1", " : ", "85", "5", "80");
    // With the shift " : ", only the projection onto the shift fails, and the reason text quotes
    // the shift as it was read.
    r = compute(m.header, m.data);
    QCOMPARE(blanks(r.profiles[1]), QStringLiteral("dose_projetada ptwa"));
    QCOMPARE(r.profiles[1].values[Ptwa].reason, Reason::WorkShift);
    QVERIFY(reasonText(r.profiles[1].values[Ptwa]).contains(" : "));

    // Usuário's own settings touch Usuário alone; NHO-01 and NR-15 are fixed.
    m = measurement(rows, "1", "8:0", "abc", "5", "80");
    // A criterion that is not a number leaves NHO-01 complete and blanks only the quantities of
    // Usuário that use it.
    r = compute(m.header, m.data);
    QCOMPARE(blanks(r.profiles[0]), QString());
    QCOMPARE(blanks(r.profiles[2]), QStringLiteral("dose dose_projetada lavg twa ptwa"));
    QCOMPARE(r.profiles[2].values[Lavg].reason, Reason::Criterion);
    // An exchange of 0 and an empty threshold each blank Usuário's dose, each with its own reason.
    m = measurement(rows, "1", "8:0", "85", "0", "80");
    QCOMPARE(compute(m.header, m.data).profiles[2].values[Dose].reason, Reason::Exchange);
    m = measurement(rows, "1", "8:0", "85", "5", "");
    QCOMPARE(compute(m.header, m.data).profiles[2].values[Dose].reason, Reason::Threshold);

    // A level that is no number: nothing of that profile is stated.
    m = measurement({"07:01:00;+;85.0;84.0;86.0;87.0", "07:02:00;+;9l.0;90.0;92.0;93.0"}, "1", "8:0", "85", "5", "80");
    r = compute(m.header, m.data);
    QCOMPARE(blanks(r.profiles[0]).split(' ').size(), int(QuantityCount));
    QCOMPARE(r.profiles[0].values[Lmax].reason, Reason::UnreadableLevel);
    QCOMPARE(r.profiles[0].values[Lmax].detail, QStringLiteral("07:02:00"));
    QCOMPARE(blanks(r.profiles[1]), QString());

    // Paused samples inside a range count as paused, not as excluded.
    m = measurement({"07:01:00;-;85.0;84.0;86.0;87.0", "07:02:00;+;91.0;90.0;92.0;93.0",
                     "07:03:00;+;91.0;90.0;92.0;93.0"}, "1", "8:0", "85", "5", "80");
    // The range 07:00:00 to 07:02:00 covers the paused 07:01:00 and the running 07:02:00. The
    // first is counted only as paused and the second as excluded, so 07:03:00 alone is counted:
    // one sample at a 1-minute period gives 1.0 minute.
    Options o;
    o.exclusions = ranges("07:00:00;07:02:00;x;");
    r = compute(m.header, m.data, o);
    QCOMPARE(r.pausedSamples, 1);
    QCOMPARE(r.excludedSamples, 1);
    QCOMPARE(r.countedSamples, 1);
    QCOMPARE(r.countedMinutes, 1.0);
}

void TestRecomputation::tolerances_data()
{
    QTest::addColumn<int>("quantity");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<double>("recomputed"); // NaN: blank
    QTest::addColumn<bool>("agrees");
    const double blank = std::nan("");
    QTest::newRow("level within") << int(Lavg) << "87.8" << 88.0 << true;
    QTest::newRow("level past") << int(Lavg) << "87.8" << 88.01 << false;
    QTest::newRow("dose 2 %") << int(Dose) << "192.3" << 196.146 << true;
    QTest::newRow("dose past 2 %") << int(Dose) << "192.3" << 196.15 << false;
    QTest::newRow("small dose 0.2 points") << int(DoseProjetada) << "5.0" << 4.8 << true;
    QTest::newRow("small dose past") << int(DoseProjetada) << "5.0" << 4.79 << false;
    QTest::newRow("exp 0.01") << int(Exp) << "0.07" << 0.08 << true;
    QTest::newRow("exp 2 %") << int(Exp) << "10.00" << 10.2 << true;
    QTest::newRow("exp past") << int(Exp) << "10.00" << 10.21 << false;
    QTest::newRow("blank, none stored") << int(Lavg) << "-" << blank << true;
    QTest::newRow("blank, number stored") << int(Twa) << "0.0" << blank << false;
    QTest::newRow("nothing stored") << int(Ne) << " " << 80.0 << false;
    QTest::newRow("stored not a number") << int(Ne) << "8O.0" << 80.0 << false;
}

// The recomputed value is present unless the row gives NaN, which stands for a blank.
void TestRecomputation::tolerances()
{
    QFETCH(int, quantity);
    QFETCH(QString, stored);
    QFETCH(double, recomputed);
    QFETCH(bool, agrees);
    Value v;
    v.present = !std::isnan(recomputed);
    v.number = recomputed;
    QCOMPARE(Recomputation::agrees(Quantity(quantity), stored, v), agrees);

    // Times agree only when equal.
    Value t;
    t.present = true;
    t.time = "14:13:00";
    QVERIFY(Recomputation::agrees(Tlmax, "14:13:00", t));
    QVERIFY(!Recomputation::agrees(Tlmax, "14:14:00", t));
    // With a looser level tolerance of 1 dB, 88.7 against a stored 87.8 agrees, although it is 0.9
    // off.
    Tolerances loose;
    loose.levelDb = 1;
    Value l;
    l.present = true;
    l.number = 88.7;
    QVERIFY(Recomputation::agrees(Ne, "87.8", l, loose));
}

// A chosen exchange, criterion and shift recompute Usuário from the same two samples, and the dose
// is checked against its definition.
void TestRecomputation::whatIfSettings()
{
    const QStringList rows{"07:01:00;+;85.0;84.0;86.0;87.0", "07:02:00;+;91.0;90.0;92.0;93.0"};
    const Measurement m = measurement(rows, "1", "8:0", "85", "5", "80");
    Options o;
    o.exchange = 3;
    o.criterion = 90;
    o.shiftMinutes = 60;
    QVERIFY(o.recomputes());
    const Result r = compute(m.header, m.data, o);
    const Profile &user = r.profiles[2];
    // Exchange rate 3 charts and doses Usuário's Leq column.
    QCOMPARE(user.settings.levelColumn, int(Medicao::S_amostra_leq_usuario));
    // The Leq U levels 87 and 93 give 100 × (2^-1 + 2^1) / 480 = 0.52083. The projection scales
    // this by the 60-minute shift over the 2 counted minutes, which gives 15.625.
    const double dose = 100 * (std::pow(2.0, (87.0 - 90) / 3) + std::pow(2.0, (93.0 - 90) / 3)) / 480;
    QVERIFY(std::fabs(user.values[Dose].number - dose) < 1e-12);
    QVERIFY(std::fabs(user.values[DoseProjetada].number - dose * 60 / 2) < 1e-12);
    // The shift is every profile's; NHO-01's settings stay fixed.
    QCOMPARE(r.profiles[0].settings.shiftMinutes, 60);
    // The 60-minute shift reaches NHO-01, while its criterion stays at 85.
    QCOMPARE(r.profiles[0].settings.criterion, 85.0);
    // shiftMinutes reads "h:m" with spaces allowed around the parts, so " 7 : 20 " gives 7 × 60 +
    // 20 = 440. A zero shift, a missing or extra part, a sign, letters or blanks give -1.
    QCOMPARE(shiftMinutes("8:0"), 480);
    QCOMPARE(shiftMinutes(" 7 : 20 "), 440);
    for (const char *bad : {"0:0", "8", "8:0:0", "-1:30", "a:b", " : "})
        QCOMPARE(shiftMinutes(bad), -1);
    // A default Options changes no setting, so it asks for no recomputation.
    QVERIFY(!Options().recomputes());
}

// A missing file reads as no ranges. Written ranges make the round trip through UTF-8
// "start;end;reason;" lines, and writing an empty list leaves no file.
void TestRecomputation::exclusionsFile()
{
    const QString path = m_dir.filePath("M1.excl");
    QVector<ExcludedRange> read;
    QVERIFY(Exclusions::read(path, &read)); // none yet: no exclusions
    QVERIFY(read.isEmpty());

    // A range is a start and an end in seconds of the day. The second range ends at 600 s, before
    // its start, so it wraps past midnight: it contains 0 and 23:50:00 but not noon.
    const QVector<ExcludedRange> written{{8 * 3600, 8 * 3600 + 1800, QString::fromUtf8("toque no microfone — ação")},
                                         {23 * 3600 + 50 * 60, 10 * 60, QString()}};
    QString why;
    QVERIFY2(Exclusions::write(path, written, &why), qPrintable(why));
    QCOMPARE(readFile(path), QString::fromUtf8("08:00:00;08:30:00;toque no microfone — ação;\n23:50:00;00:10:00;;\n").toUtf8());
    QVERIFY(Exclusions::read(path, &read));
    QCOMPARE(read, written);
    QVERIFY(read.at(1).contains(0) && read.at(1).contains(23 * 3600 + 50 * 60) && !read.at(1).contains(12 * 3600));
    QCOMPARE(read.at(1).rangeText(), QStringLiteral("23:50:00-00:10:00"));

    // CR LF, blank lines, a missing closing ";" and a byte-order mark are read.
    QVERIFY(Exclusions::parse("\xEF\xBB\xBF" "07:00:00;07:10:00;a;\r\n\r\n07:20:00;07:30:00;b\r\n", &read));
    // Despite the byte-order mark, the CR LF endings, the blank line and the missing final ";",
    // two ranges are read, the second with reason "b".
    QCOMPARE(read.size(), 2);
    QCOMPARE(read.at(1).reason, QStringLiteral("b"));

    // No ranges: no file.
    QVERIFY(Exclusions::write(path, {}, &why));
    // Writing no ranges leaves no file at the path, so the one written above is gone.
    QVERIFY(!QFileInfo::exists(path));
}

// Each bad line follows a good one, and after a failure the list is empty, so parsing is all or
// nothing. Refused are an extra field, a one-digit hour, 24:00:00, a missing end and a byte that
// is not UTF-8.
void TestRecomputation::exclusionsFileRefusesWhatItCannotHold()
{
    QVector<ExcludedRange> read;
    QString why;
    for (const char *bad : {"07:00:00;07:10:00;a;b;\n", "7:00:00;07:10:00;a;\n", "07:00:00;24:00:00;a;\n",
                            "07:00:00;\n", "07:00:00;07:10:00;caf\xE9;\n"}) {
        QVERIFY2(!Exclusions::parse(QByteArray("06:00:00;06:10:00;ok;\n") + bad, &read, &why), bad);
        QVERIFY(read.isEmpty());
    }
    // The error message names the failing line, counted from 1.
    QVERIFY(Exclusions::parse("06:00:00;06:10:00;ok;\nx\n", &read, &why) == false);
    QVERIFY2(why.startsWith("line 2:"), qPrintable(why));

    // A reason the file cannot hold writes nothing; an earlier file stays.
    const QString path = m_dir.filePath("M2.excl");
    // A reason containing ";" or a line break cannot be written as one field. Both writes fail,
    // and the file keeps "first".
    QVERIFY(Exclusions::write(path, {{0, 60, "first"}}));
    QVERIFY(!Exclusions::write(path, {{0, 60, "a;b"}}, &why));
    QVERIFY(!Exclusions::write(path, {{0, 60, "two\nlines"}}, &why));
    QVERIFY(Exclusions::read(path, &read));
    QCOMPARE(read.value(0).reason, QStringLiteral("first"));
    // A folder where the file should be is refused, not taken for none.
    QVERIFY(QDir().mkpath(m_dir.filePath("M3.excl")));
    QVERIFY(!Exclusions::read(m_dir.filePath("M3.excl"), &read, &why));
}

// Two people exclude stretches of one shared measurement: each edit is
// applied to the file as it is, under the measurement's lock.
void TestRecomputation::exclusionEditsKeepOthersAndTakeTheLock()
{
    // addRange and removeRange apply one change to the file as it now stands, under the
    // measurement's lock. Each returns the file's whole list after the edit in its output
    // argument.
    const MeasurementFileSet files(m_dir.filePath("SHARED"));
    QVector<ExcludedRange> mine, theirs;
    QString why;
    QVERIFY(Exclusions::addRange(files, {3600, 3660, "toque"}, &mine, &why));
    // Someone else adds one; my next edit, made from my older list, keeps it.
    QVERIFY(Exclusions::addRange(files, {7200, 7260, "almoço"}, &theirs));
    QCOMPARE(theirs.size(), 2);
    // Removing my first range from a list that lacks theirs still keeps theirs, because the edit
    // starts from the file; only 7200 to 7260 is left.
    QVERIFY(Exclusions::removeRange(files, mine.first(), &mine, &why));
    QCOMPARE(mine, (QVector<ExcludedRange>{{7200, 7260, "almoço"}}));
    // A range already removed by another counts as removed.
    QVERIFY(Exclusions::removeRange(files, {3600, 3660, "toque"}, &mine));
    QCOMPARE(mine.size(), 1);

    // While another writer holds the lock nothing is written.
    MeasurementLock held(files);
    // While another lock is held, removeRange waits up to 200 ms and then fails with the lock's
    // message. The file still holds exactly the bytes of the last list.
    QVERIFY(held.acquire(0));
    const QByteArray before = Exclusions::bytes(mine);
    QVERIFY(!Exclusions::removeRange(files, mine.first(), &mine, &why, 200));
    QVERIFY2(why.contains("held by another writer"), qPrintable(why));
    held.release();
    QFile file(files.exclusions());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);

    // A file that cannot be read is never written over.
    QVERIFY(writeFile(files.exclusions(), "x\n"));
    QVERIFY(!Exclusions::addRange(files, {0, 60, "b"}, &mine, &why));
    QVERIFY(why.startsWith("line 1:"));
    // Closing and reopening makes the file be read again from its start.
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("x\n"));
}

QTEST_APPLESS_MAIN(TestRecomputation)
#include "tst_recomputation.moc"
