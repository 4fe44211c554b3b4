/*
 * Tests Medicao's readers of sample files and result files, each fed either bytes that write()
 * puts in a temporary folder or a fixture file. samples_data and results_data give one row per
 * reading rule, and samples and results read each row's content and compare the lists they get
 * back. A single space " " stands for a value that no file has supplied: each column and each
 * result starts out with such placeholders. Further tests cover fixtures, reading twice,
 * clearResults, and a failed read that must leave the earlier record as it was.
 */
#include "data/medicao.h"
#include "testsupport/files.h"

#include <QTemporaryDir>
#include <QtTest>

using Strings = QVector<QString>;

namespace {
// The default of each profile result, and what a key keeps when the file gives it no values.
const Strings kThreeBlanks{" ", " ", " "};
// Eleven band labels followed by the one placeholder that freq() keeps behind the values read.
const Strings kBands{"16", "31.5", "63", "125", "250", "500", "1000", "2000", "4000", "8000", "16000", " "};
// Eleven levels, one per band in kBands, then the placeholder; ruido() is expected to equal this
// whether the levels come on one line or split 8 + 3.
const Strings kLevels{"55.1", "62.0", "70.3", "74.9", "78.2", "79.0", "78.1", "77.4", "75.0", "69.8", "60.2", " "};
} // namespace

class TestSamplesResults : public QObject
{
    Q_OBJECT

private slots:
    void sampleDefaults();
    void samples_data();
    void samples();
    void samplesFixtureRules();
    void samplesMissingFileLeavesRecord();

    void resultDefaults();
    void results_data();
    void results();
    void resultsFixtures();
    void rereadingResetsResults();
    void resultsMissingFileLeavesRecord();

private:
    // Returns the written file's path, or an empty string when writeFile reports failure.
    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        return writeFile(path, content) ? path : QString();
    }
    // One folder for the whole test object: each row overwrites s.dat or r.hist in it, and
    // gone.dat and gone.hist are never created there.
    QTemporaryDir m_dir;
};

// Before any read, each of the SampleColumnCount columns holds one placeholder rather than being
// empty.
void TestSamplesResults::sampleDefaults()
{
    const Medicao m;
    for (int c = 0; c < Medicao::SampleColumnCount; ++c)
        QCOMPARE(m.sampleColumn(c), Strings{" "});
    QCOMPARE(m.amostra_tempo(), Strings{" "});
    QCOMPARE(m.amostra_pico_usuario(), Strings{" "});
}

// A sample line needs ten fields once empty fields are dropped, and only the first ten are kept;
// the expected lists give column 1 and column 10 of what is read.
void TestSamplesResults::samples_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Strings>("tempo");      // column 1 after the read
    QTest::addColumn<Strings>("picoUsuario"); // column 10

    const QByteArray title = "Tempo;Pausa;a;b;c;d;e;f;g;h;\r\n";
    QTest::newRow("title only: no samples") << title << Strings{} << Strings{};
    QTest::newRow("empty file: no samples") << QByteArray() << Strings{} << Strings{};
    // The first line is skipped even when it has ten fields that would make a valid sample.
    QTest::newRow("first line is always the title")
        << QByteArray("1;2;3;4;5;6;7;8;9;10;\r\n") << Strings{} << Strings{};
    // t1 has nine fields and is dropped; t2 has ten, so tempo is {t2} and picoUsuario is {8}.
    QTest::newRow("nine fields skipped")
        << title + "t1;+;1;2;3;4;5;6;7;\r\nt2;+;1;2;3;4;5;6;7;8;\r\n" << Strings{"t2"} << Strings{"8"};
    QTest::newRow("eleven fields: first ten")
        << title + "t1;+;1;2;3;4;5;6;7;8;9;\r\n" << Strings{"t1"} << Strings{"8"};
    // The empty field after t1 is dropped, which leaves ten fields with 8 still the tenth.
    QTest::newRow("empty field moves the rest up")
        << title + "t1;;+;1;2;3;4;5;6;7;8;\r\n" << Strings{"t1"} << Strings{"8"};
    // The t2 line after the dados line is never read, so only t1 is kept.
    QTest::newRow("dados ends the series")
        << title + "t1;+;1;2;3;4;5;6;7;8;\r\ndados;x;\r\nt2;+;1;2;3;4;5;6;7;9;\r\n" << Strings{"t1"} << Strings{"8"};
    // LF-only line ends and no trailing ';'; the title "T" has just one field and is still
    // skipped.
    QTest::newRow("lf line ends")
        << QByteArray("T\nt1;+;1;2;3;4;5;6;7;8\nt2;-;1;2;3;4;5;6;7;9\n") << Strings{"t1", "t2"} << Strings{"8", "9"};
    QTest::newRow("no final line break")
        << title + "t1;+;1;2;3;4;5;6;7;8" << Strings{"t1"} << Strings{"8"};
    // Ten bytes including a NUL: no line has ten fields, and the read still succeeds with no
    // samples.
    QTest::newRow("binary junk") << QByteArray("\xff\0;\n;;;;\n\x9d", 10) << Strings{} << Strings{};
}

void TestSamplesResults::samples()
{
    QFETCH(QByteArray, content);
    QFETCH(Strings, tempo);
    QFETCH(Strings, picoUsuario);
    Medicao m;
    // Every row, the empty file and the junk included, must read successfully.
    QVERIFY(m.readSamples(write(QStringLiteral("s.dat"), content)));
    QCOMPARE(m.amostra_tempo(), tempo);
    QCOMPARE(m.amostra_pico_usuario(), picoUsuario);
    // After a successful read every column is as long as tempo, even at zero samples, so no
    // placeholder is left behind.
    for (int c = 0; c < Medicao::SampleColumnCount; ++c)
        QCOMPARE(m.sampleColumn(c).size(), tempo.size());
}

void TestSamplesResults::samplesFixtureRules()
{
    Medicao m;
    QVERIFY(m.readSamples(fixturePath(QStringLiteral("samples-rules.dat"))));
    QCOMPARE(m.amostra_tempo(), (Strings{"08:01:00", "08:03:00", "08:04:00"}));
    QCOMPARE(m.amostra_pausa(), (Strings{"+", "-", "+"}));
    QCOMPARE(m.amostra_leq_nho(), (Strings{"85.1", "60.2", "91.0"}));
    QCOMPARE(m.amostra_pico_nho(), (Strings{"110.2", "81.0", "121.4"}));
    QCOMPARE(m.amostra_lavg_nr(), (Strings{"84.6", "59.9", "90.2"}));
    QCOMPARE(m.amostra_coluna_6(), (Strings{"88.0", "61.0", "95.5"}));
    QCOMPARE(m.amostra_pico_nr(), (Strings{"109.9", "80.5", "120.8"}));
    QCOMPARE(m.amostra_lavg_usuario(), (Strings{"84.6", "59.9", "90.2"}));
    QCOMPARE(m.amostra_leq_usuario(), (Strings{"85.1", "60.2", "91.0"}));
    QCOMPARE(m.amostra_pico_usuario(), (Strings{"110.2", "81.0", "121.4"}));
}

// The read of a missing file fails and keeps the three samples read before it.
void TestSamplesResults::samplesMissingFileLeavesRecord()
{
    Medicao m;
    QVERIFY(m.readSamples(fixturePath(QStringLiteral("samples-rules.dat"))));
    QVERIFY(!m.readSamples(m_dir.filePath(QStringLiteral("gone.dat"))));
    QCOMPARE(m.amostra_tempo().size(), 3);
}

// Each profile result starts as three placeholders; freq and ruido start as one, and each
// exceedance string as " ".
void TestSamplesResults::resultDefaults()
{
    const Medicao m;
    for (int i = 0; i < Medicao::ProfileResultCount; ++i)
        QCOMPARE(m.profileResult(i), kThreeBlanks);
    QCOMPARE(m.freq(), Strings{" "});
    QCOMPARE(m.ruido(), Strings{" "});
    QCOMPARE(m.exceedanceCount(), QStringLiteral(" "));
    QCOMPARE(m.exceedanceTempo(), QStringLiteral(" "));
    QCOMPARE(m.exceedanceCountUser(), QStringLiteral(" "));
    QCOMPARE(m.exceedanceTempoUser(), QStringLiteral(" "));
}

// Each line adds at most three values in front of what its key already holds; freq and ruido have
// their own rules, and an incomplete ruido line takes the next line as its continuation.
void TestSamplesResults::results_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("key"); // a per-profile key, "freq" or "ruido"
    QTest::addColumn<Strings>("expected");

    const QByteArray title = "Resultados;MED;\r\n";
    const QByteArray freq = "freq;16;31.5;63;125;250;500;1000;2000;4000;8000;16000;\r\n";
    QTest::newRow("three values, then the placeholders")
        << title + "dose;48.2;61.0;55.7;\r\n" << "dose" << Strings{"48.2", "61.0", "55.7", " ", " ", " "};
    QTest::newRow("further values ignored")
        << title + "lavg;1;2;3;4;5;\r\n" << "lavg" << Strings{"1", "2", "3", " ", " ", " "};
    QTest::newRow("absent key keeps placeholders") << title + "dose;1;2;3;\r\n" << "ptwa" << kThreeBlanks;
    QTest::newRow("profile weighting under its own key")
        << title + "ponderacao_tempo;s;s;f;\r\n" << "ponderacao_tempo" << Strings{"s", "s", "f", " ", " ", " "};
    // The one value goes before the three placeholders, four entries in all.
    QTest::newRow("short line fills what it has")
        << title + "exp;0.5;\r\n" << "exp" << Strings{"0.5", " ", " ", " "};
    QTest::newRow("key alone adds nothing") << title + "twa;\r\n" << "twa" << kThreeBlanks;
    // With no title line, the dose line is taken as the title and dose keeps its placeholders.
    QTest::newRow("title line is never a result")
        << QByteArray("dose;1;2;3;\r\n") << "dose" << kThreeBlanks;
    QTest::newRow("keys are case-sensitive") << title + "Dose;1;2;3;\r\n" << "dose" << kThreeBlanks;
    QTest::newRow("freq values then one placeholder") << title + freq << "freq" << kBands;
    QTest::newRow("ruido on one line after freq")
        << title + freq + "ruido;55.1;62.0;70.3;74.9;78.2;79.0;78.1;77.4;75.0;69.8;60.2;\r\ndose;1;2;3;\r\n"
        << "ruido" << kLevels;
    QTest::newRow("the line after a complete ruido is still read")
        << title + freq + "ruido;55.1;62.0;70.3;74.9;78.2;79.0;78.1;77.4;75.0;69.8;60.2;\r\ndose;1;2;3;\r\n"
        << "dose" << Strings{"1", "2", "3", " ", " ", " "};
    QTest::newRow("ruido split 8 + 3")
        << title + freq + "ruido;55.1;62.0;70.3;74.9;78.2;79.0;78.1;77.4;\r\n75.0;69.8;60.2;\r\n"
        << "ruido" << kLevels;
    // The dose line completes the eight levels, so it is never read as dose and dose stays at
    // three placeholders.
    QTest::newRow("the continuation is consumed, not dispatched")
        << title + freq + "ruido;1;2;3;4;5;6;7;8;\r\ndose;9;9;9;\r\n" << "dose" << kThreeBlanks;
    QTest::newRow("ruido last line, short: values and placeholder")
        << title + freq + "ruido;55.1;62.0;70.3;" << "ruido" << Strings{"55.1", "62.0", "70.3", " "};
    // With no freq values yet, an eleven-level ruido line takes the twa line as its continuation:
    // its four fields, the key included, land after the first eight levels and before 9, 10, 11.
    QTest::newRow("ruido before freq takes the next line as continuation")
        << title + "ruido;1;2;3;4;5;6;7;8;9;10;11;\r\ntwa;a;b;c;\r\n" << "ruido"
        << Strings{"1", "2", "3", "4", "5", "6", "7", "8", "twa", "a", "b", "c", "9", "10", "11", " "};
    QTest::newRow("continuation after fewer than 8 levels follows them")
        << title + freq + "ruido;1;2;3;\r\n4;5;\r\n" << "ruido" << Strings{"1", "2", "3", "4", "5", " "};
    QTest::newRow("empty continuation line") << title + freq + "ruido;1;2;\r\n\r\n" << "ruido"
                                             << Strings{"1", "2", " "};
    // Unlike other keys, a second ruido line replaces the first: {5} plus the placeholder, not
    // five appended to eleven.
    QTest::newRow("a later ruido record replaces the first")
        << title + freq + "ruido;1;2;3;4;5;6;7;8;9;10;11;\r\nruido;5;\r\n" << "ruido" << Strings{"5", " "};
    // Each later line goes in front: 7 8 9, then 4 5 6, then 1 2 3, then the three placeholders.
    QTest::newRow("a repeated key: the later line's values first")
        << title + "dose;1;2;3;\r\ndose;4;5;6;\r\ndose;7;8;9;\r\n" << "dose"
        << Strings{"7", "8", "9", "4", "5", "6", "1", "2", "3", " ", " ", " "};
    QTest::newRow("repeated short lines keep their own values together")
        << title + "exp;1;\r\nexp;2;3;\r\nexp;\r\n" << "exp" << Strings{"2", "3", "1", " ", " ", " "};
    QTest::newRow("a second freq line goes in front")
        << title + "freq;a;b;\r\nfreq;c;\r\n" << "freq" << Strings{"c", "a", "b", " "};
    // After two freq lines freq holds three values, and the three levels on the ruido line are
    // taken as the whole of ruido.
    QTest::newRow("both freq lines count for a one-line ruido")
        << title + "freq;a;b;\r\nfreq;c;\r\nruido;1;2;3;\r\ndose;1;2;3;\r\n" << "ruido" << Strings{"1", "2", "3", " "};
    QTest::newRow("lf line ends") << QByteArray("R\nlmax;101.2;99.0;100.4\n") << "lmax"
                                  << Strings{"101.2", "99.0", "100.4", " ", " ", " "};
    // Eighteen bytes: the "\0" line is the title, the key "\xff" is unknown, and the empty fields
    // before ruido are dropped, so ruido gets U+0081, the 0x81 byte decoded to the character of
    // the same value.
    QTest::newRow("binary junk") << QByteArray("\0\n\xff;dose\n;;ruido;\x81", 18) << "ruido"
                                 << Strings{QString(QChar(0x81)), " "};
}

void TestSamplesResults::results()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, key);
    QFETCH(Strings, expected);
    Medicao m;
    QVERIFY(m.readResults(write(QStringLiteral("r.hist"), content)));
    // Only freq and ruido have their own getters; every other key is looked up by its position in
    // profileResultKeys().
    const Strings actual = key == QLatin1String("freq")    ? m.freq()
                           : key == QLatin1String("ruido") ? m.ruido()
                                                           : m.profileResult(Medicao::profileResultKeys().indexOf(key));
    QCOMPARE(actual, expected);
}

// Three fixtures: levels split over two lines, levels on one line, and short lines; in the first,
// exceedanceCountUser stays " " while exceedanceTempoUser reads "0".
void TestSamplesResults::resultsFixtures()
{
    Medicao split;
    QVERIFY(split.readResults(fixturePath(QStringLiteral("results-ruido-split.hist"))));
    QCOMPARE(split.dose(), (Strings{"48.2", "61.0", "55.7", " ", " ", " "}));
    QCOMPARE(split.lavg(), (Strings{"81.8", "82.1", "80.0", " ", " ", " "}));
    QCOMPARE(split.freq(), kBands);
    QCOMPARE(split.ruido(), kLevels);
    QCOMPARE(split.exceedanceCount(), QStringLiteral("2"));
    QCOMPARE(split.exceedanceTempo(), QStringLiteral("1850"));
    QCOMPARE(split.exceedanceCountUser(), QStringLiteral(" "));
    QCOMPARE(split.exceedanceTempoUser(), QStringLiteral("0"));

    Medicao oneLine;
    QVERIFY(oneLine.readResults(fixturePath(QStringLiteral("results-ruido-oneline.hist"))));
    QCOMPARE(oneLine.ruido(), kLevels);
    QCOMPARE(oneLine.twa(), (Strings{"79.9", "75.0", "77.1", " ", " ", " "}));

    Medicao shortLines;
    QVERIFY(shortLines.readResults(fixturePath(QStringLiteral("results-short-lines.hist"))));
    // Two dose values ahead of the three placeholders give five entries.
    QCOMPARE(shortLines.dose(), (Strings{"12.5", "13.0", " ", " ", " "}));
    // This fixture has only eight levels, so ruido holds nine entries.
    QCOMPARE(shortLines.ruido(), (Strings{"55.1", "62.0", "70.3", "74.9", "78.2", "79.0", "78.1", "77.4", " "}));

    // The exceedance strings take the line's last field.
    Medicao last;
    QVERIFY(last.readResults(write(QStringLiteral("x.hist"),
                                   "R;\r\nexceedanceCountUser;3;4;\r\nexceedanceTempoUser;\r\n")));
    QCOMPARE(last.exceedanceCountUser(), QStringLiteral("4"));
    // A line holding only its key has the key as its last field, so the key itself becomes the
    // value.
    QCOMPARE(last.exceedanceTempoUser(), QStringLiteral("exceedanceTempoUser"));
}

// Reading the same file twice leaves dose at six entries, not nine, and a file without dose or
// exceedance lines brings them back to placeholders, so each read starts from the defaults;
// clearResults restores them too.
void TestSamplesResults::rereadingResetsResults()
{
    Medicao m;
    const QString path = fixturePath(QStringLiteral("results-ruido-split.hist"));
    QVERIFY(m.readResults(path));
    QVERIFY(m.readResults(path));
    QCOMPARE(m.dose().size(), 6);
    QCOMPARE(m.freq(), kBands);
    QVERIFY(m.readResults(fixturePath(QStringLiteral("results-ruido-oneline.hist"))));
    QCOMPARE(m.dose(), kThreeBlanks);
    QCOMPARE(m.exceedanceCount(), QStringLiteral(" "));
    m.clearResults();
    QCOMPARE(m.freq(), Strings{" "});
    QCOMPARE(m.twa(), kThreeBlanks);
}

// A failed read keeps the ruido levels and exceedance count of the earlier read.
void TestSamplesResults::resultsMissingFileLeavesRecord()
{
    Medicao m;
    QVERIFY(m.readResults(fixturePath(QStringLiteral("results-ruido-split.hist"))));
    QVERIFY(!m.readResults(m_dir.filePath(QStringLiteral("gone.hist"))));
    QCOMPARE(m.ruido(), kLevels);
    QCOMPARE(m.exceedanceCount(), QStringLiteral("2"));
}

QTEST_APPLESS_MAIN(TestSamplesResults)
#include "tst_samples_results.moc"
