// The numbers behind the charts, without any plot.
#include "viewer/chartdata.h"

#include "testsupport/measurementtexts.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstring>

using namespace MeasurementTexts;

// Each slot feeds texts straight to ChartData and checks the numbers, with no plotting involved.
class ChartDataTest : public QObject
{
    Q_OBJECT

private slots:
    void valuesReadAsToDouble();
    void historyValuesNeverBelow60();
    void profileSeries_data();
    void profileSeries();
    void histogramClasses_data();
    void histogramClasses();
    void histogramAddsThePeriodPerSample();
};

void ChartDataTest::valuesReadAsToDouble()
{
    // Whatever form a text takes, the charts read the number toDouble()
    // reads, bit for bit, and 0 where that is no finite number: one text at a
    // time and a whole column (its fast path) alike.
    auto expected = [](const QString &text) {
        const double v = text.toDouble();
        return std::isfinite(v) ? v : 0.0;
    };
    QVector<QString> texts{"85.3", "0", "-0", "-3.25", "142.5", "0.1", "007", "5.", ".5", "-.5", "+5",
                           " 85", "85 ", "1e3", "nan", "inf", "-", "", " ", "85,3", "8.5.3",
                           "123456789012345", "1234567890123456", "12345678901234567890",
                           "0.0000000000000000000001", "0.00000000000000000000001",
                           "99999999999999.9", "1.7976931348623157e308", "1e400"};
    // And many plain decimals of the instrument's kind and beyond.
    quint32 state = 12345;
    // The same kind of generator step as elsewhere, dropping the low 8 bits of the state.
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int i = 0; i < 20000; ++i) {
        // A number of up to eight digits.
        QString t = QString::number(next() % 100000000);
        // point runs from 0 to t.size(), but a dot goes in only strictly inside the digits: "1234"
        // with point 2 becomes "12.34", and point 0 or 4 leaves it as it is.
        const int point = int(next() % (t.size() + 1));
        if (point < t.size() && point > 0)
            t.insert(point, QLatin1Char('.'));
        // About one text in four is made negative.
        if (next() % 4 == 0)
            t.prepend(QLatin1Char('-'));
        texts << t;
    }
    // The whole column is converted in one call, so that its path is compared with the single-text
    // path below.
    const QVector<double> column = ChartData::chartValues(texts);
    QCOMPARE(column.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        const double one = ChartData::chartValue(texts[i]), want = expected(texts[i]);
        // memcmp compares bit patterns, so "-0" read as -0.0 must stay -0.0, which == would not
        // tell apart from 0.0.
        QVERIFY2(std::memcmp(&column[i], &want, sizeof want) == 0 && std::memcmp(&one, &want, sizeof want) == 0,
                 qPrintable(QString("\"%1\": column %2, alone %3, toDouble %4")
                                .arg(texts[i]).arg(column[i], 0, 'g', 17).arg(one, 0, 'g', 17).arg(want, 0, 'g', 17)));
    }
}

void ChartDataTest::historyValuesNeverBelow60()
{
    // Values below 60 and texts that are no number come out as 60: "55.2", "sem valor" and "-80"
    // all give 60, while "60.1" stays.
    QCOMPARE(ChartData::historyValues({"55.2", "70", "sem valor", "-80", "60.1"}),
             (QVector<double>{60, 70, 60, 60, 60.1}));
}

void ChartDataTest::profileSeries_data()
{
    // profile is the index passed to profileSeries; taxa is the header's exchange-rate text.
    QTest::addColumn<int>("profile");
    QTest::addColumn<QString>("taxa");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("peak");

    // sampleRow(…, 70): NHO 70/100, NR 71/101, Usuário Lavg 72, Leq 73, peak 102.
    QTest::newRow("NHO-01") << 0 << "5" << "Leq" << "70" << "100";
    QTest::newRow("NR-15") << 1 << "5" << "Lavg" << "71" << "101";
    QTest::newRow("Usuário, rate 5") << 2 << "5" << "Lavg" << "72" << "102";
    QTest::newRow("Usuário, rate 3") << 2 << "3" << "Leq" << "73" << "102";
    // " 3" is not taken as "3", so it goes the rate-5 way: Lavg from column 72.
    QTest::newRow("Usuário, rate ' 3'") << 2 << " 3" << "Lavg" << "72" << "102";
    // An index past the known profiles is read as NHO-01.
    QTest::newRow("unknown profile: NHO-01") << 7 << "3" << "Leq" << "70" << "100";
}

void ChartDataTest::profileSeries()
{
    QFETCH(int, profile);
    QFETCH(QString, taxa);
    QFETCH(QString, name);
    QFETCH(QString, level);
    QFETCH(QString, peak);
    QTemporaryDir dir;
    // One sample at 70. Only taxa_troca differs from the default header.
    const Records r = readBack(dir.path(), "M1", headerText({{"taxa_troca", taxa}}), samplesText(samplesAt({70})),
                               resultsText(elevenBands(), {}));
    const ChartData::ProfileSeries series = ChartData::profileSeries(r.header, r.data, profile);
    QCOMPARE(series.levelName, name);
    QCOMPARE(series.levels, QVector<QString>{level});
    QCOMPARE(series.peaks, QVector<QString>{peak});
}

void ChartDataTest::histogramClasses_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("expectedClass");  // 0 = 60 dB ... 16 = 140 dB; -1 none

    // Class i covers 5 dB up to and including 62.5 + 5i. Class 0 also takes 57.5 itself, so 85
    // falls in class 5 (82.5, 87.5].
    QTest::newRow("57.4") << "57.4" << -1;
    QTest::newRow("57.5") << "57.5" << 0;
    QTest::newRow("62.5") << "62.5" << 0;
    QTest::newRow("62.6") << "62.6" << 1;
    QTest::newRow("67.5") << "67.5" << 1;
    QTest::newRow("85") << "85" << 5;
    QTest::newRow("142.5") << "142.5" << 16;
    QTest::newRow("142.6") << "142.6" << -1;
    QTest::newRow("not a number") << "abc" << -1;
    QTest::newRow("infinite") << "inf" << -1;
}

void ChartDataTest::histogramClasses()
{
    QFETCH(QString, level);
    QFETCH(int, expectedClass);
    // The expected times are zero everywhere except the one class, which gets the 2.0 s period of
    // the single sample.
    QVector<double> expected(ChartData::kHistogramClasses, 0.0);
    if (expectedClass >= 0)
        expected[expectedClass] = 2.0;
    QCOMPARE(ChartData::histogramClassTimes({level}, 2.0), expected);
}

void ChartDataTest::histogramAddsThePeriodPerSample()
{
    // With a 0.5 s period: 85, 85.4 and 84 go to class 5 (1.5 s), 62.5 to class 0, 90 to class 6,
    // and 40 to none.
    const QVector<double> times = ChartData::histogramClassTimes({"85", "85.4", "84", "62.5", "40", "90"}, 0.5);
    QVector<double> expected(ChartData::kHistogramClasses, 0.0);
    expected[0] = 0.5;
    expected[5] = 1.5;
    expected[6] = 0.5;
    QCOMPARE(times, expected);
    // No samples still give a vector of the full class count, all zero.
    QCOMPARE(ChartData::histogramClassTimes({}, 1.0), QVector<double>(ChartData::kHistogramClasses, 0.0));
}

// No application object is created, since nothing here needs one.
QTEST_APPLESS_MAIN(ChartDataTest)
#include "tst_chartdata.moc"
