// The sample table (blocks, pages, headings, grid lines) and the
// observations page, read back from the PDF.
#include "report/pages/reportpages.h"
#include "report/tests/pdfreadback.h"
#include "report/tests/reporttestkit.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Sample i's expected place: table page (from 0), time column x, baseline.
struct Place
{
    // One-based sample number; the row's cells read T, a, b and so on followed by it.
    int sample;
    // Counted from the first table page.
    int page;
    // Must equal the first entry of one block in the layout's table, which picks the columns the
    // row is checked against.
    double x;
    // Rows run from 142 to 814, 12 apart: (814 − 142) / 12 + 1 = 57 per block.
    double y;
};

// x positions of each block's columns: time, then average and peak of each
// selected profile.
const QVector<QVector<double>> kOneProfile = {{42, 85, 115}, {175, 218, 248}, {307, 350, 380}, {440, 482, 513}};
// Two profiles: three blocks of five columns, so 171 samples per page.
const QVector<QVector<double>> kTwoProfiles = {{27, 70, 100, 135, 165}, {210, 253, 283, 318, 348}, {392, 435, 465, 500, 530}};
// Three profiles: two blocks of seven columns, so 114 samples per page.
const QVector<QVector<double>> kThreeProfiles = {{32, 75, 105, 140, 170, 205, 235}, {322, 365, 395, 430, 460, 495, 525}};

// x of the vertical rules each layout draws on a table page: 12 rules for one profile and for two,
// 10 for three, each running from 104.5 to 817.5.
const QVector<double> kGridOne = {35, 75, 140, 168, 208, 273, 300, 340, 405, 433, 473, 538};
const QVector<double> kGridTwo = {20, 60, 125, 190, 203, 243, 308, 373, 385, 425, 490, 555};
const QVector<double> kGridThree = {25, 65, 130, 195, 260, 315, 355, 420, 485, 550};

// Every page says which it is of how many, on the title's line: the count
// is known before the first page, continuation pages included.
QString pageNumbersWrong(const pdf::Document &doc)
{
    // Page numbers count from 1, and the total is doc.pageCount().
    for (int page = 0; page < doc.pageCount(); ++page) {
        const QString number = QString::fromUtf8("Página %1 de %2").arg(page + 1).arg(doc.pageCount());
        const QVector<pdf::Text> found = doc.find(page, number);
        // Exactly one match is required, its baseline within 0.25 of 50. The first failing page's
        // where() is returned; an empty string means every page passed.
        if (found.size() != 1 || std::abs(found[0].baseline - 50) > 0.25)
            return doc.where(page, number);
    }
    return QString();
}

} // namespace

// Registers QVector<Place> so it can serve as a QTest column and be fetched with QFETCH.
Q_DECLARE_METATYPE(QVector<Place>)

class TablesTest : public QObject
{
    Q_OBJECT

private slots:
    void blocksAndPages_data();
    void blocksAndPages();
    void headings_data();
    void headings();
    void withoutSamples_data();
    void withoutSamples();
    void observations_data();
    void observations();
    void longObservationLineWraps();

private:
    // samples is a pointer so that nullptr writes no .dat file at all, which differs from an empty
    // list. rawObservations goes into the header file as written.
    QString report(const QMap<QString, QString> &header, const QStringList *samples,
                   const QVector<bool> &profiles, const QString &rawObservations = QString());
    QTemporaryDir dir;
    int reports = 0;
};

// Writes the .head file, the optional .dat file and the .hist file under a fresh base name, reads
// them back and writes the PDF. Returns its path, or an empty string unless the outcome is
// Written.
QString TablesTest::report(const QMap<QString, QString> &header, const QStringList *samples,
                           const QVector<bool> &profiles, const QString &rawObservations)
{
    const QString base = dir.path() + QStringLiteral("/M%1").arg(++reports);
    kit::writeHeader(base + ".head", header, rawObservations);
    if (samples)
        kit::writeSamples(base + ".dat", *samples);
    kit::writeResults(base + ".hist");
    ReportPages report;
    report.readMeasurement(base);
    const QString file = base + ".pdf";
    return report.writeReport(file, kit::chartPictures(), profiles) == ReportPages::Outcome::Written ? file : QString();
}

// With one profile, four blocks of 57 hold 228 samples per page, so sample 229 opens a second
// table page. With two profiles, 400 samples fill one page with 1–171 and a second with 172–342.
// Samples 343–399 then fill the third page's first block, and 400 opens its second.
void TablesTest::blocksAndPages_data()
{
    QTest::addColumn<QVector<bool>>("profiles");
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("tablePages");
    QTest::addColumn<QVector<Place>>("places");

    const QVector<bool> one{true, false, false}, two{true, true, false}, three{true, true, true};
    QTest::newRow("57 fill the first block") << one << 57 << 1 << QVector<Place>{{1, 0, 42, 142}, {57, 0, 42, 814}};
    QTest::newRow("58th opens the second block") << one << 58 << 1 << QVector<Place>{{57, 0, 42, 814}, {58, 0, 175, 142}};
    QTest::newRow("228 fill one page") << one << 228 << 1
                                       << QVector<Place>{{114, 0, 175, 814}, {115, 0, 307, 142}, {171, 0, 307, 814},
                                                         {172, 0, 440, 142}, {228, 0, 440, 814}};
    QTest::newRow("229th opens a page") << one << 229 << 2 << QVector<Place>{{228, 0, 440, 814}, {229, 1, 42, 142}};
    QTest::newRow("three profiles, 115th opens a page")
        << three << 115 << 2 << QVector<Place>{{57, 0, 32, 814}, {58, 0, 322, 142}, {114, 0, 322, 814}, {115, 1, 32, 142}};
    QTest::newRow("400 over two profiles")
        << two << 400 << 3
        << QVector<Place>{{171, 0, 392, 814}, {172, 1, 27, 142}, {342, 1, 392, 814},
                          {343, 2, 27, 142}, {399, 2, 27, 814}, {400, 2, 210, 142}};
}

void TablesTest::blocksAndPages()
{
    QFETCH(QVector<bool>, profiles);
    QFETCH(int, samples);
    QFETCH(int, tablePages);
    QFETCH(QVector<Place>, places);

    const QStringList rows = kit::sampleRows(samples);
    const QString file = report({{"taxa_troca", "3"}}, &rows, profiles);
    QVERIFY(!file.isEmpty());
    const pdf::Document doc(file);
    const int selected = profiles.count(true);
    // The table starts at index 1 + selected + 1, which is 3 with one profile, and its pages run
    // to the end.
    const int firstTablePage = 1 + selected + 1;
    QCOMPARE(doc.pageCount(), firstTablePage + tablePages);

    const QVector<QVector<double>> &blocks = selected == 1 ? kOneProfile : selected == 2 ? kTwoProfiles : kThreeProfiles;
    for (const Place &place : places) {
        const int page = firstTablePage + place.page;
        const QString n = QString::number(place.sample);
        // The whole row stands in the block whose time column is at place.x.
        QVector<double> xs;
        // Picks the block whose time column sits at place.x; a place.x that matches none leaves xs
        // empty and fails below.
        for (const QVector<double> &block : blocks) {
            if (block[0] == place.x)
                xs = block;
        }
        QVERIFY(!xs.isEmpty());
        // Cells read a letter and the sample number: T for time, a/b for NHO-01, c/d for NR-15 and
        // f/g for Usuário at rate 3, as in headings.
        const QStringList cells = selected == 1 ? QStringList{"T" + n, "a" + n, "b" + n}
                                : selected == 2 ? QStringList{"T" + n, "a" + n, "b" + n, "c" + n, "d" + n}
                                                : QStringList{"T" + n, "a" + n, "b" + n, "c" + n, "d" + n, "f" + n, "g" + n};
        for (int c = 0; c < cells.size(); ++c)
            QVERIFY2(doc.hasAt(page, cells[c], xs[c], place.y), qPrintable(doc.where(page, cells[c])));
    }
    // Every sample exactly once.
    int cellsFound = 0;
    // A word counts as a time cell only when it is T followed by a positive number, so Tabela and
    // Tempo, whose tails read 0, don't count. The total must equal the sample count, so no sample
    // is lost or repeated.
    for (int page = firstTablePage; page < doc.pageCount(); ++page) {
        for (const pdf::Word &w : doc.words(page))
            cellsFound += w.text.startsWith('T') && w.text.mid(1).toInt() > 0;
    }
    QCOMPARE(cellsFound, samples);
    const QString numbers = pageNumbersWrong(doc);
    QVERIFY2(numbers.isEmpty(), qPrintable(numbers));

    // Each table page carries the page header's rule and the layout's grid.
    const QVector<double> &grid = selected == 1 ? kGridOne : selected == 2 ? kGridTwo : kGridThree;
    for (int page = firstTablePage; page < doc.pageCount(); ++page) {
        // render numbers pages from 1, hence page + 1.
        const QVector<pdf::Segment> lines = pdf::ruledLines(pdf::render(file, page + 1, 144), 144);
        // The grid plus the page header's rule, and no other line.
        QVERIFY2(lines.size() == grid.size() + 1, qPrintable(pdf::toString(lines)));
        QVERIFY(lines.contains(pdf::Segment{24.5, 65, 550.5, 65}));
        for (double x : grid)
            QVERIFY2(lines.contains(pdf::Segment{x, 104.5, x, 817.5}), qPrintable(QString::number(x) + " not in " + pdf::toString(lines)));
    }
}

// Rows show which level column each profile gets: NHO-01 Leq, NR-15 Lavg, and Usuário Leq at rate
// 3 but Lavg at 4 and 5. The cell letter follows from this: e for Usuário's Lavg, f for its Leq.
void TablesTest::headings_data()
{
    QTest::addColumn<QVector<bool>>("profiles");
    QTest::addColumn<QString>("taxaTroca");
    QTest::addColumn<QStringList>("names");        // profile headings of block 1, at y 115
    QTest::addColumn<QVector<double>>("nameXs");
    QTest::addColumn<QStringList>("columns");      // column headings of block 1, at y 130
    QTest::addColumn<QStringList>("firstRow");     // sample 1's cells

    const QString user = QString::fromUtf8("Usuário");
    QTest::newRow("Usuario alone, rate 5: Lavg")
        << QVector<bool>{false, false, true} << "5" << QStringList{user} << QVector<double>{92}
        << QStringList{"Tempo", "Lavg", "Peak"} << QStringList{"T1", "e1", "g1"};
    QTest::newRow("Usuario alone, rate 3: Leq")
        << QVector<bool>{false, false, true} << "3" << QStringList{user} << QVector<double>{92}
        << QStringList{"Tempo", "Leq", "Peak"} << QStringList{"T1", "f1", "g1"};
    QTest::newRow("NR-15 then Usuario")
        << QVector<bool>{false, true, true} << "3" << QStringList{"NR - 15", user} << QVector<double>{77, 145}
        << QStringList{"Tempo", "Lavg", "Peak", "Leq", "Peak"} << QStringList{"T1", "c1", "d1", "f1", "g1"};
    QTest::newRow("NHO-01 then Usuario")
        << QVector<bool>{true, false, true} << "4" << QStringList{"NHO - 01", user} << QVector<double>{77, 145}
        << QStringList{"Tempo", "Leq", "Peak", "Lavg", "Peak"} << QStringList{"T1", "a1", "b1", "e1", "g1"};
    QTest::newRow("all three")
        << QVector<bool>{true, true, true} << "5" << QStringList{"NHO - 01", "NR - 15", user} << QVector<double>{82, 150, 215}
        << QStringList{"Tempo", "Leq", "Peak", "Lavg", "Peak", "Lavg", "Peak"}
        << QStringList{"T1", "a1", "b1", "c1", "d1", "e1", "g1"};
}

void TablesTest::headings()
{
    QFETCH(QVector<bool>, profiles);
    QFETCH(QString, taxaTroca);
    QFETCH(QStringList, names);
    QFETCH(QVector<double>, nameXs);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, firstRow);

    const QStringList rows = kit::sampleRows(2);
    const QString file = report({{"taxa_troca", taxaTroca}}, &rows, profiles);
    QVERIFY(!file.isEmpty());
    const pdf::Document doc(file);
    const int selected = profiles.count(true);
    const int page = 1 + selected + 1;
    QVERIFY(doc.hasAt(page, "Tabela", 267, 90));

    // Headings repeat in every block; profile headings keep their distance to
    // the block's time column, column headings stand over their cells.
    const QVector<QVector<double>> &blocks = selected == 1 ? kOneProfile : selected == 2 ? kTwoProfiles : kThreeProfiles;
    for (const QVector<double> &block : blocks) {
        // With one profile, for example, the second block starts at 175, 133 right of 42, so a
        // Usuário heading at 92 appears at 225 there.
        const double shift = block[0] - blocks[0][0];
        for (int j = 0; j < names.size(); ++j)
            QVERIFY2(doc.hasAt(page, names[j], nameXs[j] + shift, 115), qPrintable(doc.where(page, names[j])));
        for (int c = 0; c < columns.size(); ++c)
            QVERIFY2(doc.hasAt(page, columns[c], block[c], 130), qPrintable(doc.where(page, columns[c])));
    }
    // Sample 1 appears only in the first block, at y 142.
    for (int c = 0; c < firstRow.size(); ++c)
        QVERIFY2(doc.hasAt(page, firstRow[c], blocks[0][c], 142), qPrintable(doc.where(page, firstRow[c])));
}

// Both cases print the headings but no rows.
void TablesTest::withoutSamples_data()
{
    QTest::addColumn<bool>("sampleFile");
    QTest::newRow("no sample file: one blank row") << false;
    QTest::newRow("title line only: no rows") << true;
}

void TablesTest::withoutSamples()
{
    QFETCH(bool, sampleFile);
    const QStringList none;
    // Two profiles are selected, so there are pages 0 to 4, and the table on index 4 is three
    // blocks wide.
    const QString file = report({{"numero_serial_equipamento", "S1"}}, sampleFile ? &none : nullptr, {true, true, false});
    QVERIFY(!file.isEmpty());
    const pdf::Document doc(file);
    QCOMPARE(doc.pageCount(), 5);
    // The headings of the three blocks, and no cell text below them.
    QCOMPARE(doc.find(4, "Tempo").size(), 3);
    QCOMPARE(doc.find(4, "NR - 15").size(), 3);
    // Headings stand at 115 and 130, so any word at 131 or below would be a cell.
    for (const pdf::Word &w : doc.words(4))
        QVERIFY2(w.baseline < 131, qPrintable(w.text));
    // Page 5 in render's numbering is index 4; its grid and header rule are drawn even with no
    // rows.
    QCOMPARE(pdf::ruledLines(pdf::render(file, 5, 144), 144).size(), kGridTwo.size() + 1);
}

void TablesTest::observations_data()
{
    QTest::addColumn<QString>("entry");        // the header's last entry, as written
    QTest::addColumn<QStringList>("lines");    // expected, page by page: "page|y|text"
    QTest::addColumn<int>("pages");            // observation pages

    // The empty line takes no row, so Linha 2 comes next, 20 below Linha 1.
    QTest::newRow("empty line dropped")
        << "observacoes;Linha 1\n\nLinha 2;\n" << QStringList{"0|120|Linha 1", "0|140|Linha 2"} << 1;
    // A first line equal to the key prints nothing but still takes the row at 120, so Primeira
    // linha stands at 140.
    QTest::newRow("first part \"observacoes\" keeps its row")
        << "observacoes;observacoes\nPrimeira linha;\n" << QStringList{"0|140|Primeira linha"} << 1;

    // 35 rows fit (the last baseline at 800); further rows continue on a new
    // page under the same heading.
    QString fit = "observacoes;";
    // fit gathers rows 1 to 35 and over rows 1 to 40, each followed by a newline.
    QString over = "observacoes;";
    for (int i = 1; i <= 40; ++i) {
        if (i <= 35)
            fit += QStringLiteral("Linha %1\n").arg(i);
        over += QStringLiteral("Linha %1\n").arg(i);
    }
    // The trailing newline goes, so each value ends on its last row before the closing semicolon.
    fit.chop(1);
    over.chop(1);
    // 35 rows end at 120 + 20 × 34 = 800.
    QTest::newRow("35 rows: one page") << fit + ";\n" << QStringList{"0|120|Linha 1", "0|800|Linha 35"} << 1;
    // Rows 36 to 40 continue on the next page at 120 to 200.
    QTest::newRow("40 rows continue")
        << over + ";\n" << QStringList{"0|120|Linha 1", "0|800|Linha 35", "1|120|Linha 36", "1|200|Linha 40"} << 2;
}

void TablesTest::observations()
{
    QFETCH(QString, entry);
    QFETCH(QStringList, lines);
    QFETCH(int, pages);

    const QStringList rows = kit::sampleRows(2);
    const QString file = report({{"numero_serial_equipamento", "S1"}}, &rows, {true, false, false}, entry);
    QVERIFY(!file.isEmpty());
    const pdf::Document doc(file);
    // With one profile, observation pages start at index 2; the page count adds the one table page
    // after them.
    const int first = 2;
    QCOMPARE(doc.pageCount(), first + pages + 1);
    for (int p = first; p < first + pages; ++p) {
        // Each observation page repeats the title, with the serial S1, and the heading.
        QVERIFY(doc.hasAt(p, QString::fromUtf8("Relatório Dosímetro de Ruído - NVX - 2200 - S1"), 170, 50));
        QVERIFY(doc.hasAt(p, QString::fromUtf8("Observações:"), 255, 90));
    }
    QVERIFY(doc.hasAt(first + pages, "Tabela", 267, 90));

    int drawn = 0;
    // Fields are the page (relative to first), y and text, all expected at x 50.
    for (const QString &line : lines) {
        const QStringList f = line.split('|');
        QVERIFY2(doc.hasAt(first + f[0].toInt(), f[2], 50, f[1].toDouble()), qPrintable(doc.where(first + f[0].toInt(), f[2])));
    }
    // Counts only words starting at x 50 from 119 down, that is, the first word of each row, so
    // Linha 12 counts once.
    for (int p = first; p < first + pages; ++p) {
        for (const pdf::Word &w : doc.words(p))
            drawn += std::abs(w.x - 50) < 0.25 && w.baseline >= 119;
    }
    // Nothing else printed: no bare key, no lost or repeated row.
    const int expectedRows = entry.count("Linha") + entry.count("Primeira");
    QCOMPARE(drawn, expectedRows);
    // The key itself, and a first line equal to it, never reach the page.
    QVERIFY(!doc.pageText(first).contains("observacoes"));
    const QString numbers = pageNumbersWrong(doc);
    QVERIFY2(numbers.isEmpty(), qPrintable(numbers));
}

void TablesTest::longObservationLineWraps()
{
    // One line of some 300 characters, as "Salvar" stores a paragraph: it
    // once ran off the page's edge ("...plugue de inserção dura").
    const QString text = QString::fromUtf8(
        "Trabalhador utilizou protetor auricular tipo plugue de inserção durante toda a jornada de trabalho, "
        "exceto no intervalo de almoço; o dosímetro ficou preso na gola do uniforme, o microfone a 10 cm do "
        "ouvido direito, sem interrupções durante a medição do ruído ocupacional na linha de prensas excêntricas.");
    QVERIFY(text.size() > 290);
    const QStringList rows = kit::sampleRows(2);
    // The value is the paragraph plus a trailing space; the comparison below joins words with
    // single spaces, so that space plays no part.
    const QString file = report({}, &rows, {true, false, false}, "observacoes;" + text + " ;\n");
    QVERIFY(!file.isEmpty());
    const pdf::Document doc(file);
    const int page = 2;

    // Every word, whole and in order (a word broken in two would read as
    // two), on lines from y 120 down, 20 apart, between x 50 and the header
    // rule's end.
    QStringList words;
    QVector<double> baselines;
    for (const pdf::Word &w : doc.words(page)) {
        // Skips the page title at 50 and the heading at 90.
        if (w.baseline < 110)
            continue;
        words << w.text;
        // The left bound allows a quarter unit short of 50; the right bound is the header rule's
        // end plus half a unit.
        QVERIFY2(w.x >= 49.75 && w.right <= 550.5, qPrintable(w.text));
        if (!baselines.contains(w.baseline))
            baselines << w.baseline;
    }
    // Joining with single spaces and comparing to the source shows each word whole and in order; a
    // word split across lines would read as two and break the match.
    QCOMPARE(words.join(' ').normalized(QString::NormalizationForm_C), text);
    QVERIFY(baselines.size() >= 3);
    // Baselines are kept in first-seen order, so the i-th must be 120 + 20·i within 0.25: lines
    // start at 120 and none is skipped.
    for (int i = 0; i < baselines.size(); ++i)
        QVERIFY(std::abs(baselines[i] - (120 + 20 * i)) < 0.25);
}

// QTEST_MAIN supplies main; the moc include is there because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TablesTest)
#include "tst_tables.moc"
