// Page 1: the identification block and the settings and results block in its
// three variants, read back from the PDF; formatDuration's rounding.
#include "report/pages/reportpages.h"
#include "report/tests/pdfreadback.h"
#include "report/tests/reporttestkit.h"

#include <QApplication>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Header = QMap<QString, QString>;

// A text that check expects on the page, with the x and y it hands to pdf::Document::hasAt.
struct Expected
{
    QString text;
    double x;
    double y;
};

// Tries every expected text instead of stopping at the first miss. Each one hasAt doesn't find
// adds a line with its expected position and doc.where's account of where it actually is. An empty
// result means all matched, so callers pass it to QVERIFY2 and see every misplaced text in one
// failure.
QString check(const pdf::Document &doc, int page, const QVector<Expected> &expected)
{
    QStringList wrong;
    for (const Expected &e : expected) {
        if (!doc.hasAt(page, e.text, e.x, e.y))
            wrong << QStringLiteral("expected at (%1, %2): ").arg(e.x).arg(e.y) + doc.where(page, e.text);
    }
    return wrong.join(QLatin1Char('\n'));
}

} // namespace

// Each slot builds a measurement in a temporary directory and has ReportPages write its PDF. It
// then reads the PDF back through pdf::Document and checks texts at exact positions, and in
// resultsBlock the drawn rules too.
class Page1Test : public QObject
{
    Q_OBJECT

private slots:
    void identification_data();
    void identification();
    void longValuesWrapWithinTheirColumns_data();
    void longValuesWrapWithinTheirColumns();
    void resultsBlock_data();
    void resultsBlock();
    void formatDuration_data();
    void formatDuration();

private:
    QString writeReport(const QMap<QString, QString> &header, const QStringList &samples,
                        const QVector<bool> &profiles);
    // Holds every file the slots write; QTemporaryDir deletes it with its contents when the test
    // object is destroyed.
    QTemporaryDir dir;
    // Numbers the reports so each data row gets its own base name (M1, M2, ...) and no row reads
    // another row's files.
    int reports = 0;
};

// Writes the three input files under one base name, loads them with readMeasurement(base) and
// writes base.pdf. Returns the PDF's path, or an empty string when writeReport's outcome is
// anything but Written; every caller checks for that first. profiles selects, in order, NHO-01,
// NR-15 and Usuário.
QString Page1Test::writeReport(const QMap<QString, QString> &header, const QStringList &samples,
                               const QVector<bool> &profiles)
{
    // Pre-increment, so the first report is M1.
    const QString base = dir.path() + QStringLiteral("/M%1").arg(++reports);
    kit::writeHeader(base + ".head", header);
    kit::writeSamples(base + ".dat", samples);
    // Fixed exceedance results, the same in every report: count 7 and 3600000 ms for the first two
    // profiles, 2 and 59999 ms for Usuário. resultsBlock expects them as 7 / 01:00:00 and 2 /
    // 00:01:00, the 59999 ms rounding up to a whole minute as in formatDuration's rows.
    kit::writeResults(base + ".hist", {"exceedanceCount;7;", "exceedanceTempo;3600000;", "exceedanceCountUser;2;",
                                       "exceedanceTempoUser;59999;"});
    ReportPages report;
    report.readMeasurement(base);
    const QString file = base + ".pdf";
    return report.writeReport(file, kit::chartPictures(), profiles) == ReportPages::Outcome::Written ? file : QString();
}

// Each row gives the two calibrator levels and the sampling period as written in the header, the
// paused sample indices among ten, and the texts expected. In the first row, five paused samples
// of 6 minutes give 30. A level of 0 or 0.0, or one that isn't a number, prints as --. A period
// that isn't a number gives 0 paused minutes even with samples paused, yet is still printed as it
// stands.
void Page1Test::identification_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("final");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QVector<int>>("paused");
    QTest::addColumn<QString>("initialText");
    QTest::addColumn<QString>("finalText");
    QTest::addColumn<QString>("pausedText");

    QTest::newRow("calibrated, 5 paused samples of 6 min")
        << "94.0" << "93.8" << "6" << QVector<int>{2, 3, 4, 7, 9}
        << QString::fromUtf8("Calibração Inicial: 94.0") << QString::fromUtf8("Calibração Final: 93.8") << "30";
    QTest::newRow("zero levels, nothing paused")
        << "0" << "0.0" << "6" << QVector<int>{}
        << QString::fromUtf8("Calibração Inicial: --") << QString::fromUtf8("Calibração Final: --") << "0";
    QTest::newRow("levels and period not numbers")
        << "n/d" << " " << "x" << QVector<int>{1, 2}
        << QString::fromUtf8("Calibração Inicial: --") << QString::fromUtf8("Calibração Final: --") << "0";
}

void Page1Test::identification()
{
    QFETCH(QString, initial);
    QFETCH(QString, final);
    QFETCH(QString, period);
    QFETCH(QVector<int>, paused);
    QFETCH(QString, initialText);
    QFETCH(QString, finalText);
    QFETCH(QString, pausedText);

    // Only NHO-01 is selected; sampleRows(10, paused) gives ten samples with the listed ones
    // paused.
    const QString file = writeReport({{"empresa_avaliadora", QString::fromUtf8("Acústica Sul")},
                                      {"id_medicao", "ID-77"},
                                      {"responsavel_tecnico", QString::fromUtf8("Ana Técnica")},
                                      {"data_medicao", "04/03/2024"},
                                      {"empresa_avaliada", QString::fromUtf8("Metalúrgica Norte")},
                                      {"inicio_medicao", "07:12:00"},
                                      {"funcionario_avaliado", QString::fromUtf8("João Silva")},
                                      {"fim_medicao", "16:12:00"},
                                      {"setor", "Prensas"},
                                      {"duracao_medicao", "09:00:00"},
                                      {"jornada_de_trabalho", "8:00"},
                                      {"periodo_amostragem", period},
                                      {"l_calibradorInicial", initial},
                                      {"l_calibradorFinal", final}},
                                     kit::sampleRows(10, paused), {true, false, false});
    QVERIFY(!file.isEmpty());
    const pdf::Document doc(file);
    // The left column as it always stood.
    QString result = check(doc, 0, {
        {QString::fromUtf8("Identificação:"), 255, 85},
        {QString::fromUtf8("Empresa Avaliadora: Acústica Sul"), 20, 105},
        {QString::fromUtf8("Responsável Técnico: Ana Técnica"), 20, 125},
        {QString::fromUtf8("Empresa Avaliada: Metalúrgica Norte"), 20, 145},
        {QString::fromUtf8("Funcionário Avaliado: João Silva"), 20, 165},
        {"Setor: Prensas", 20, 185},
        {"Jornada de Trabalho: 8:00", 20, 205},
        {initialText, 20, 225},
        {finalText, 20, 245},
    });
    QVERIFY2(result.isEmpty(), qPrintable(result));
    // The right column moved left only as far as its widest text needs to
    // end by the header rule's end (550), at one x for every row.
    const QVector<pdf::Text> id = doc.find(0, QString::fromUtf8("ID Medição: ID-77"));
    QCOMPARE(id.size(), 1);
    const double rightX = id[0].x;
    // The column may have moved left from 390, but not as far as 300.
    QVERIFY2(rightX <= 390 && rightX > 300, qPrintable(QString::number(rightX)));
    result = check(doc, 0, {
        {QString::fromUtf8("ID Medição: ID-77"), rightX, 105},
        {QString::fromUtf8("Data da Medição: 04/03/2024"), rightX, 125},
        {QString::fromUtf8("Inicio da Medição: 07:12:00"), rightX, 145},
        {QString::fromUtf8("Fim da Medição: 16:12:00"), rightX, 165},
        {QString::fromUtf8("Duração da Medição: 09:00:00"), rightX, 185},
        {"Tempo Pausado (min): " + pausedText, rightX, 205},
        {"Intervalo de Amostragem (min): " + period, rightX, 225},
    });
    QVERIFY2(result.isEmpty(), qPrintable(result));
    // The right edge of the rightmost word on the whole page must not pass 550.5, the rule's end
    // plus half a unit. When the column did move left, its widest text must end after 548, which
    // shows it moved no further than that text required.
    double rightmost = 0;
    for (const pdf::Word &w : doc.words(0))
        rightmost = std::max(rightmost, w.right);
    QVERIFY2(rightmost <= 550.5 && (rightX < 390 ? rightmost > 548 : true), qPrintable(QString::number(rightmost)));
    // The settings and results block stays where it was.
    QVERIFY(doc.hasAt(0, QString::fromUtf8("Configuração:"), 255, 275));
}

// Rows overlay long identification values on short right-column fields. The second row's sector is
// one 60-character word with no space to break at.
void Page1Test::longValuesWrapWithinTheirColumns_data()
{
    QTest::addColumn<Header>("header");
    // Short values for the fields a row leaves alone, so only the long ones can wrap.
    const QMap<QString, QString> shortOnes{{"data_medicao", "04/03/2024"}, {"inicio_medicao", "07:12:00"},
                                           {"fim_medicao", "16:12:00"}, {"duracao_medicao", "09:00:00"},
                                           {"periodo_amostragem", "10"}, {"jornada_de_trabalho", "8:00"}};
    // insert replaces a key already present, so a row's value wins over shortOnes.
    auto with = [&shortOnes](const QMap<QString, QString> &values) {
        QMap<QString, QString> header = shortOnes;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            header.insert(it.key(), it.value());
        return header;
    };
    // The longest company the box takes, and one an instrument wrote.
    QTest::newRow("37 and 41 characters")
        << with({{"empresa_avaliadora", QString::fromUtf8("Higiene & Segurança do Trabalho São Paulo")},
                 {"responsavel_tecnico", QString::fromUtf8("Maria Aparecida dos Santos Figueiredo")},
                 {"empresa_avaliada", QString::fromUtf8("Metalúrgica Estamparia Paulista S.A. ")}});
    // Values far longer than a line, left and right: the block below
    // moves to a page of its own.
    QTest::newRow("instrument values of many lines")
        << with({{"empresa_avaliadora", QString::fromUtf8("Consultoria em Higiene Ocupacional e Segurança do Trabalho Ltda ME")},
                 {"responsavel_tecnico", QString::fromUtf8("Maria Aparecida dos Santos Figueiredo de Albuquerque Lins")},
                 {"empresa_avaliada", QString::fromUtf8("Metalúrgica Estamparia Paulista S.A. - Unidade Industrial de Guarulhos")},
                 {"setor", QString(60, QLatin1Char('W'))},
                 {"id_medicao", "MED-2024-03-04-LINHA-PRENSAS-TURNO-A-0003"}});
}

void Page1Test::longValuesWrapWithinTheirColumns()
{
    // QFETCH is a macro, so the map's type goes through the comma-free alias Header.
    QFETCH(Header, header);
    // Two profiles are selected: NHO-01 and Usuário.
    const QString file = writeReport(header, kit::sampleRows(10), {true, false, true});
    QVERIFY(!file.isEmpty());
    const pdf::Document doc(file);

    // The identification block: the words below its title and above the
    // block that follows (on this page, or on the next).
    const QVector<pdf::Text> settings = doc.find(0, QString::fromUtf8("Configuração:"));
    // If Configuração is not on page 0, the block moved to the next page, and every word down to
    // 842, the height of an A4 page in points, belongs to identification. Otherwise the block ends
    // 15 above that title's baseline.
    const double blockTop = settings.isEmpty() ? 842 : settings[0].baseline - 15;
    QVector<pdf::Word> words;
    QSet<int> baselines;
    for (const pdf::Word &w : doc.words(0)) {
        // Above 95 lies the block's own title, at 85.
        if (w.baseline > 95 && w.baseline < blockTop) {
            words.append(w);
            // Rounded, so words on one line whose baselines differ by a fraction still count as
            // one line.
            baselines.insert(qRound(w.baseline));
        }
    }
    // Nothing past the header rule's end; no two words' boxes overlap.
    for (int i = 0; i < words.size(); ++i) {
        QVERIFY2(words[i].right <= 550.5, qPrintable(words[i].text + " ends at " + QString::number(words[i].right)));
        // The box runs from 0.8 of the word's height above its baseline to 0.2 below it.
        const QRectF a(words[i].x, words[i].baseline - 0.8 * words[i].height, words[i].right - words[i].x, words[i].height);
        for (int j = i + 1; j < words.size(); ++j) {
            const QRectF b(words[j].x, words[j].baseline - 0.8 * words[j].height, words[j].right - words[j].x,
                           words[j].height);
            // Each box shrinks by half a unit per side, so words that merely touch do not count as
            // overlapping.
            QVERIFY2(!a.adjusted(0.5, 0.5, -0.5, -0.5).intersects(b.adjusted(0.5, 0.5, -0.5, -0.5)),
                     qPrintable(words[i].text + " overlaps " + words[j].text));
        }
    }
    // Every character of every value is printed, in order: nothing is cut.
    const QString text = doc.pageText(0).remove(' ').normalized(QString::NormalizationForm_C);
    for (const QString &value : header) {
        // Each character is searched for after the previous one's match, so the value must appear
        // as a subsequence of the page text. Other text may sit between its characters, but none
        // may be missing or out of order.
        int at = 0;
        for (const QChar c : QString(value).remove(' ').normalized(QString::NormalizationForm_C)) {
            at = text.indexOf(c, at);
            QVERIFY2(at >= 0, qPrintable(value + " in " + text));
            ++at;
        }
    }
    // The rows below moved down by the lines the wrapping added (eight rows
    // 20 apart when nothing wraps), and the settings block with them; or,
    // when it no longer fits, the block starts a page of its own.
    const int lines = baselines.size();
    QVERIFY2(lines > 8, "nothing wrapped");
    if (!settings.isEmpty()) {
        QVERIFY2(doc.hasAt(0, QString::fromUtf8("Configuração:"), 255, 275 + 20 * (lines - 8)),
                 qPrintable(doc.where(0, QString::fromUtf8("Configuração:"))));
        QVERIFY(doc.hasAt(0, QString::fromUtf8("Tempo de excedência:"), 60, 790 + 20 * (lines - 8)));
    } else {
        // On its own page the block shifts up by the same 175 throughout: Configuração from 275 to
        // 100, Tempo de excedência from 790 to 615. The charts then start on page 2.
        QVERIFY2(doc.hasAt(1, QString::fromUtf8("Configuração:"), 255, 100), qPrintable(doc.pageText(1)));
        QVERIFY(doc.hasAt(1, QString::fromUtf8("Tempo de excedência:"), 60, 615));
        QVERIFY(doc.hasAt(2, QString::fromUtf8("Gráficos"), 255, 90));
    }
}

// Rows vary the selected profiles and the header's time-weighting code. They give the label
// expected under Usuário, the counter's label and the x of the vertical rules in both grids.
// Labels lose their space only when all three profiles show (Rápida(F), Contador excedência:), and
// an unknown code such as q reads as Impulso (I). Each further column adds a rule 100 to the
// right; with three columns the results grid's second rule stands at 190 instead of 193.
void Page1Test::resultsBlock_data()
{
    QTest::addColumn<QVector<bool>>("profiles");
    QTest::addColumn<QString>("timeWeighting"); // the header's code for Usuário
    QTest::addColumn<QString>("userTimeLabel");
    QTest::addColumn<QString>("counterLabel");
    QTest::addColumn<QVector<double>>("settingsGrid");
    QTest::addColumn<QVector<double>>("resultsGrid");

    const QString counterAll = QString::fromUtf8("Contador excedência:");
    const QString counter = QString::fromUtf8("Contador Excedência:");
    QTest::newRow("three, fast") << QVector<bool>{true, true, true} << "f" << QString::fromUtf8("Rápida(F)") << counterAll
                                 << QVector<double>{213, 305, 405, 505} << QVector<double>{50, 190, 285, 385, 485};
    QTest::newRow("three, impulse") << QVector<bool>{true, true, true} << "i" << "Impulso(I)" << counterAll
                                    << QVector<double>{213, 305, 405, 505} << QVector<double>{50, 190, 285, 385, 485};
    QTest::newRow("NHO-01 and Usuario, slow") << QVector<bool>{true, false, true} << "s" << "Lento (S)" << counter
                                              << QVector<double>{213, 305, 405} << QVector<double>{50, 193, 285, 385};
    QTest::newRow("NR-15 and Usuario, other code") << QVector<bool>{false, true, true} << "q" << "Impulso (I)" << counter
                                                   << QVector<double>{213, 305, 405} << QVector<double>{50, 193, 285, 385};
    // Without Usuário the empty label is never looked for.
    QTest::newRow("NHO-01 and NR-15") << QVector<bool>{true, true, false} << "f" << "" << counter
                                      << QVector<double>{213, 305, 405} << QVector<double>{50, 193, 285, 385};
    QTest::newRow("Usuario, fast") << QVector<bool>{false, false, true} << "f" << QString::fromUtf8("Rápida (F)") << counter
                                   << QVector<double>{213, 305} << QVector<double>{50, 193, 285};
    QTest::newRow("NR-15") << QVector<bool>{false, true, false} << "s" << "" << counter
                           << QVector<double>{213, 305} << QVector<double>{50, 193, 285};
}

// The header fields set only the Usuário column: rate 4, frequency weighting c, threshold 75,
// criterion 88, exceedance 120. NHO-01 and NR-15 expect their own Lento(S), A, 80, 85 and 115
// whatever the header says, with rates 3 and 5.
void Page1Test::resultsBlock()
{
    QFETCH(QVector<bool>, profiles);
    QFETCH(QString, timeWeighting);
    QFETCH(QString, userTimeLabel);
    QFETCH(QString, counterLabel);
    QFETCH(QVector<double>, settingsGrid);
    QFETCH(QVector<double>, resultsGrid);

    const QString file = writeReport({{"taxa_troca", "4"},
                                      {"ponderacao_tempo", timeWeighting},
                                      {"ponderacao_frequencia", "c"},
                                      {"limiar_nivel", "75"},
                                      {"nivel_criterio", "88"},
                                      {"exceedance", "120"}},
                                     kit::sampleRows(3), profiles);
    QVERIFY(!file.isEmpty());
    const pdf::Document doc(file);

    // Labels that stand in the same place whichever profiles are selected.
    QVector<Expected> e = {
        {QString::fromUtf8("Configuração:"), 255, 275},
        {"Dados:", 50, 300},
        {QString::fromUtf8("Ponderação Temporal:"), 50, 325},
        {QString::fromUtf8("Ponderação em Frequência:"), 50, 350},
        {QString::fromUtf8("Nível Limiar:"), 50, 375},
        {QString::fromUtf8("Nível de Critério:"), 50, 400},
        {"Taxa de Troca:", 50, 425},
        {QString::fromUtf8("Excedência:"), 50, 450},
        {"Resultados:", 255, 485},
        {"Dados:", 60, 510},
        {"Dose [%]:", 60, 530},
        {"Dose Projetada [%]:", 60, 550},
        {"Lavg/Leq [dB]:", 60, 570},
        {"NE [dB]:", 60, 590},
        {"NEN [dB]:", 60, 610},
        {"TWA [dB]:", 60, 630},
        {"pTWA [dB]:", 60, 650},
        {"Exph:", 60, 670},
        {"Lmax:", 60, 690},
        {"tLmax:", 60, 710},
        {"Lmin:", 60, 730},
        {"tLmin:", 60, 750},
        {counterLabel, 60, 770},
        {QString::fromUtf8("Tempo de excedência:"), 60, 790},
    };
    // Column c shows profile p; columns stand 100 units apart.
    const QString headings[] = {"NHO - 01", "NR - 15", QString::fromUtf8("Usuário")};
    // c counts only the shown columns, so an unselected profile leaves no gap. With NR-15 and
    // Usuário, NR-15 takes dx 0 and Usuário dx 100.
    int c = 0;
    for (int p = 0; p < 3; ++p) {
        if (!profiles[p])
            continue;
        const double dx = 100 * c++;
        const bool user = p == 2;
        e += {
            {headings[p], 230 + dx, 300},
            {user ? userTimeLabel : "Lento(S)", 230 + dx, 325},
            {user ? "C" : "A", 250 + dx, 350},
            {user ? "75" : "80", 245 + dx, 375},
            {user ? "88" : "85", 245 + dx, 400},
            {user ? "4" : p == 0 ? "3" : "5", 250 + dx, 425},
            {user ? "120" : "115", 240 + dx, 450},
            {headings[p], 210 + dx, 510},
        };
        const QString n = QString::number(p);
        // Each result row expects its key followed by the profile's index, such as lavg2 for
        // Usuário's Lavg/Leq. Rows start at 530 and step 20, so tlmin, the twelfth, stands at 750.
        const char *keys[] = {"dose", "dose_projetada", "lavg", "ne", "nen", "twa", "ptwa", "exp", "lmax", "tlmax", "lmin", "tlmin"};
        // exp starts at 223, and tlmax and tlmin start at 215, instead of 225.
        const double xs[] = {225, 225, 225, 225, 225, 225, 225, 223, 225, 215, 225, 215};
        for (int r = 0; r < 12; ++r)
            e += {QString::fromLatin1(keys[r]) + n, xs[r] + dx, 530.0 + 20 * r};
        // 7 and 01:00:00 come from writeReport's exceedanceCount and 3600000 ms; 2 and 00:01:00
        // come from the Usuário fields, with 59999 ms rounded.
        e += {{user ? "2" : "7", 235 + dx, 770}, {user ? "00:01:00" : "01:00:00", 215 + dx, 790}};
    }
    const QString result = check(doc, 0, e);
    QVERIFY2(result.isEmpty(), qPrintable(result));

    // Rules: the page header's, the two block rules, and the two grids.
    QVector<pdf::Segment> expected = {{24.5, 65, 550.5, 65}, {49.5, 260, 500.5, 260}, {49.5, 470, 500.5, 470}};
    for (double x : settingsGrid)
        expected.append({x, 294.5, x, 450.5});
    for (double x : resultsGrid)
        expected.append({x, 504.5, x, 795.5});
    // Renders the first page at 144 and extracts its rules at that resolution. The count must
    // match exactly, so an extra rule fails even when every expected one is found.
    const QVector<pdf::Segment> lines = pdf::ruledLines(pdf::render(file, 1, 144), 144);
    QVERIFY2(lines.size() == expected.size(), qPrintable(pdf::toString(lines)));
    for (const pdf::Segment &s : expected)
        QVERIFY2(lines.contains(s), qPrintable(pdf::toString({s}) + " not in " + pdf::toString(lines)));
}

// Rounds milliseconds to the nearest second, half up: 499 gives 0, 500 gives 1, and 59999 carries
// to 00:01:00. 86399499 is 86399 s, the last second shown. 86399500 rounds to 86400 s, a full day,
// which yields an empty string, as does a negative value. Text that isn't a number, or a lone
// space, gives 00:00:00.
void Page1Test::formatDuration_data()
{
    QTest::addColumn<QString>("milliseconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("499 rounds down") << "499" << "00:00:00";
    QTest::newRow("500 rounds up") << "500" << "00:00:01";
    QTest::newRow("59 999 carries into the minutes") << "59999" << "00:01:00";
    QTest::newRow("one hour") << "3600000" << "01:00:00";
    QTest::newRow("last second of the day") << "86399499" << "23:59:59";
    QTest::newRow("rounds to 24 hours") << "86399500" << "";
    QTest::newRow("negative") << "-1000" << "";
    QTest::newRow("not a number") << "12s" << "00:00:00";
    QTest::newRow("missing field (one space)") << " " << "00:00:00";
}

void Page1Test::formatDuration()
{
    QFETCH(QString, milliseconds);
    QFETCH(QString, text);
    // Inside this slot the unqualified name would be the member itself, so the free formatDuration
    // is reached with ::.
    QCOMPARE(::formatDuration(milliseconds), text);
}

// QTEST_MAIN supplies main and the application object; the moc include follows because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(Page1Test)
#include "tst_page1.moc"
