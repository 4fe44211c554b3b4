// Page 1: the identification block and the settings and results block in its
// three variants, read back from the PDF; formatDuration's rounding.
#include "report/pages/reportpages.h"
#include "report/tests/pdfreadback.h"
#include "report/tests/reporttestkit.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Expected
{
    QString text;
    double x;
    double y;
};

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

class Page1Test : public QObject
{
    Q_OBJECT

private slots:
    void identification_data();
    void identification();
    void resultsBlock_data();
    void resultsBlock();
    void formatDuration_data();
    void formatDuration();

private:
    QString writeReport(const QMap<QString, QString> &header, const QStringList &samples,
                        const QVector<bool> &profiles);
    QTemporaryDir dir;
    int reports = 0;
};

QString Page1Test::writeReport(const QMap<QString, QString> &header, const QStringList &samples,
                               const QVector<bool> &profiles)
{
    const QString base = dir.path() + QStringLiteral("/M%1").arg(++reports);
    kit::writeHeader(base + ".head", header);
    kit::writeSamples(base + ".dat", samples);
    kit::writeResults(base + ".hist", {"exceedanceCount;7;", "exceedanceTempo;3600000;", "exceedanceCountUser;2;",
                                       "exceedanceTempoUser;59999;"});
    ReportPages report;
    report.readMeasurement(base);
    const QString file = base + ".pdf";
    return report.writeReport(file, kit::chartPictures(), profiles) == ReportPages::Outcome::Written ? file : QString();
}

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
    const QString result = check(doc, 0, {
        {QString::fromUtf8("Identificação:"), 255, 85},
        {QString::fromUtf8("Empresa Avaliadora: Acústica Sul"), 20, 105},
        {QString::fromUtf8("ID Medição: ID-77"), 390, 105},
        {QString::fromUtf8("Responsável Técnico: Ana Técnica"), 20, 125},
        {QString::fromUtf8("Data da Medição: 04/03/2024"), 390, 125},
        {QString::fromUtf8("Empresa Avaliada: Metalúrgica Norte"), 20, 145},
        {QString::fromUtf8("Inicio da Medição: 07:12:00"), 390, 145},
        {QString::fromUtf8("Funcionário Avaliado: João Silva"), 20, 165},
        {QString::fromUtf8("Fim da Medição: 16:12:00"), 390, 165},
        {"Setor: Prensas", 20, 185},
        {QString::fromUtf8("Duração da Medição: 09:00:00"), 390, 185},
        {"Jornada de Trabalho: 8:00", 20, 205},
        {"Tempo Pausado (min): " + pausedText, 390, 205},
        {initialText, 20, 225},
        {"Intervalo de Amostragem (min): " + period, 390, 225},
        {finalText, 20, 245},
    });
    QVERIFY2(result.isEmpty(), qPrintable(result));
}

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
    QTest::newRow("NHO-01 and NR-15") << QVector<bool>{true, true, false} << "f" << "" << counter
                                      << QVector<double>{213, 305, 405} << QVector<double>{50, 193, 285, 385};
    QTest::newRow("Usuario, fast") << QVector<bool>{false, false, true} << "f" << QString::fromUtf8("Rápida (F)") << counter
                                   << QVector<double>{213, 305} << QVector<double>{50, 193, 285};
    QTest::newRow("NR-15") << QVector<bool>{false, true, false} << "s" << "" << counter
                           << QVector<double>{213, 305} << QVector<double>{50, 193, 285};
}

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
        const char *keys[] = {"dose", "dose_projetada", "lavg", "ne", "nen", "twa", "ptwa", "exp", "lmax", "tlmax", "lmin", "tlmin"};
        const double xs[] = {225, 225, 225, 225, 225, 225, 225, 223, 225, 215, 225, 215};
        for (int r = 0; r < 12; ++r)
            e += {QString::fromLatin1(keys[r]) + n, xs[r] + dx, 530.0 + 20 * r};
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
    const QVector<pdf::Segment> lines = pdf::ruledLines(pdf::render(file, 1, 144), 144);
    QVERIFY2(lines.size() == expected.size(), qPrintable(pdf::toString(lines)));
    for (const pdf::Segment &s : expected)
        QVERIFY2(lines.contains(s), qPrintable(pdf::toString({s}) + " not in " + pdf::toString(lines)));
}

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
    QCOMPARE(::formatDuration(milliseconds), text);
}

QTEST_MAIN(Page1Test)
#include "tst_page1.moc"
