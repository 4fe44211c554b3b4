#include "report/pages/reportpages.h"

#include "report/pages/reportstate.h"

#include "data/measurementfileset.h"
#include "platform/atomicfile.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QObject>
#include <QPageSize>
#include <QPrinter>

ReportState &reportState()
{
    static ReportState state;
    return state;
}

namespace {

const char *const kLogo = ":/imagens/icons/Logomarca_fundoBranco.png";

void clearChartLists(ReportState &state)
{
    state.historyTitles.clear();
    state.histogramTitles.clear();
    state.bandTitles.clear();
    state.historyPictures.clear();
    state.histogramPictures.clear();
    state.bandPictures.clear();
}

} // namespace

void ReportPages::readMeasurement(const QString &basePath)
{
    const MeasurementFileSet files(basePath);
    readFiles(files.header(), files.samples(), files.results());
    readExclusions(files.exclusions());
}

void ReportPages::readFiles(const QString &headerPath, const QString &samplesPath, const QString &resultsPath)
{
    record = Medicao();
    m_exclusions.clear();
    m_exclusionsError.clear();
    record.readHeader(headerPath);
    record.readSamples(samplesPath);
    record.readResults(resultsPath);
}

ReportPages::Outcome ReportPages::writeReport(const QString &outputFile,
                                              const QList<QPixmap> &chartPixmaps,
                                              const QVector<bool> &profiles)
{
    ReportState &state = reportState();
    state.outputFileName = outputFile;

    // Painted into a temporary file beside the destination, renamed over it
    // only once the document is complete (a painter that ran out of room
    // still reports success; its PDF lacks the trailer).
    AtomicFile file(outputFile);
    m_error.clear();
    if (!file.open()) {
        m_error = file.errorString();
        return Outcome::NotStarted;
    }

    QPrinter printer(QPrinter::PrinterResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setOutputFileName(file.temporaryPath());
    if (!paint(printer, chartPixmaps, profiles))
        return Outcome::NotStarted;
    if (!file.commit(AtomicFile::Ending::PdfTrailer)) {
        m_error = file.errorString();
        return Outcome::Incomplete;
    }
    return Outcome::Written;
}

bool ReportPages::paint(QPrinter &printer, const QList<QPixmap> &chartPixmaps, const QVector<bool> &profiles)
{
    ReportState &state = reportState();
    if (!painter.begin(&printer))
        return false;
    // Charts are line art with small print: keep their pixels exact rather
    // than letting the PDF writer store them as JPEG.
    painter.setRenderHint(QPainter::LosslessImageRendering);

    state.headerFont.setStyle(QFont::StyleItalic);
    state.rowPitch = 20;
    // One picture for every page header, so that the PDF holds it once.
    logo = QPixmap(QString::fromLatin1(kLogo));

    QVector<int> selected;
    for (int p = 0; p < 3; ++p) {
        if (profiles.value(p, false))
            selected.append(p);
    }
    static const char *const history[] = {
        QT_TRANSLATE_NOOP("QObject", "Histórico de Nível Sonoro - NHO-01"),
        QT_TRANSLATE_NOOP("QObject", "Histórico de Nível Sonoro - NR-15"),
        QT_TRANSLATE_NOOP("QObject", "Histórico de Nível Sonoro - Usuário")};
    static const char *const histogram[] = {
        QT_TRANSLATE_NOOP("QObject", "Histograma - NHO-01"),
        QT_TRANSLATE_NOOP("QObject", "Histograma - NR-15"),
        QT_TRANSLATE_NOOP("QObject", "Histograma - Usuário")};
    static const char *const bands[] = {
        QT_TRANSLATE_NOOP("QObject", "Nivel de Ruído Médio em Filtro de Oitava - NHO-01"),
        QT_TRANSLATE_NOOP("QObject", "Nivel de Ruído Médio em Filtro de Oitava - NR-15"),
        QT_TRANSLATE_NOOP("QObject", "Nivel de Ruído Médio em Filtro de Oitava - Usuário")};
    clearChartLists(state);
    for (int p : selected) {
        state.historyTitles.append(QObject::tr(history[p]));
        state.histogramTitles.append(QObject::tr(histogram[p]));
        state.bandTitles.append(QObject::tr(bands[p]));
        // A missing picture stays blank rather than failing the report.
        state.historyPictures.append(chartPixmaps.value(p));
        state.histogramPictures.append(chartPixmaps.value(3 + p));
        state.bandPictures.append(chartPixmaps.value(6 + p));
    }

    if (!selected.isEmpty()) {
        drawIdentificationPage();
        if (selected.size() == 3)
            drawResultsAllProfiles();
        else if (selected.size() == 2)
            drawResultsTwoProfiles(selected[0], selected[1]);
        else
            drawResultsOneProfile(selected[0]);
        if (!m_exclusions.isEmpty() || !m_exclusionsError.isEmpty()) {
            printer.newPage();
            drawRecomputedPage(selected);
        }

        for (int i = 0; i < state.historyPictures.size(); ++i) {
            printer.newPage();
            drawChartPage({state.historyTitles[i], state.histogramTitles[i], state.bandTitles[i]},
                          {state.historyPictures[i], state.histogramPictures[i], state.bandPictures[i]});
        }
        // Signature on the last chart page.
        painter.setPen(reportPen());
        painter.drawLine(QLine(380, 795, 530, 795));
        painter.setFont(state.textFont);
        painter.drawText(QPointF(380, 810), record.responsavel_tecnico());

        printer.newPage();
        drawObservationsPage();
        printer.newPage();
        drawSampleTable(printer, profiles);
    }

    clearChartLists(state);

    // The PDF writer does not report failed writes here; writeReport checks the file.
    painter.end();
    logo = QPixmap();
    return true;
}

void ReportPages::newPage()
{
    if (auto *device = dynamic_cast<QPagedPaintDevice *>(painter.device()))
        device->newPage();
}

void ReportPages::drawPageHeader()
{
    const ReportState &state = reportState();
    painter.setFont(state.headerFont);
    painter.drawPixmap(QRect(25, 25, 90, 30), logo);
    painter.drawText(QPointF(170, 50), QObject::tr("Relatório Dosímetro de Ruído - NVX - 2200 -  ")
                                           + record.numero_serial_equipamento());
    painter.setPen(reportPen());
    painter.drawLine(QLine(25, 65, 550, 65));
}

void ReportPages::drawIdentificationPage()
{
    const ReportState &state = reportState();
    drawPageHeader();
    painter.setFont(state.titleFont);
    painter.drawText(QPointF(255, 85), QObject::tr("Identificação: "));

    painter.setFont(state.textFont);
    const int pitch = state.rowPitch;
    auto left = [&](int row, const QString &text) { painter.drawText(QPointF(20, 105 + row * pitch), text); };
    auto right = [&](int row, const QString &text) { painter.drawText(QPointF(390, 105 + row * pitch), text); };

    left(0, QObject::tr("Empresa Avaliadora: ") + record.empresa_avaliadora());
    right(0, QObject::tr("ID Medição: ") + record.id_medicao());
    left(1, QObject::tr("Responsável Técnico: ") + record.responsavel_tecnico());
    right(1, QObject::tr("Data da Medição: ") + record.data_medicao());
    left(2, QObject::tr("Empresa Avaliada: ") + record.empresa_avaliada());
    right(2, QObject::tr("Inicio da Medição: ") + record.inicio_medicao());
    left(3, QObject::tr("Funcionário Avaliado: ") + record.funcionario_avaliado());
    right(3, QObject::tr("Fim da Medição: ") + record.fim_medicao());
    left(4, QObject::tr("Setor: ") + record.setor());
    right(4, QObject::tr("Duração da Medição: ") + record.duracao_medicao());
    left(5, QObject::tr("Jornada de Trabalho: ") + record.jornada_de_trabalho());
    right(5, QObject::tr("Tempo Pausado (min): ") + pausedMinutes());

    // A calibration level that is 0 or not a number was not taken.
    const QString initial = record.l_calibradorInicial();
    left(6, initial.toDouble() != 0 ? QObject::tr("Calibração Inicial: ") + initial
                                    : QObject::tr("Calibração Inicial: --"));
    right(6, QObject::tr("Intervalo de Amostragem (min): ") + record.periodo_amostragem());
    const QString final = record.l_calibradorFinal();
    left(7, final.toDouble() != 0 ? QObject::tr("Calibração Final: ") + final
                                  : QObject::tr("Calibração Final: --"));
}

QString ReportPages::pausedMinutes() const
{
    const qint64 period = record.periodo_amostragem().toInt(nullptr, 10);
    const qint64 paused = record.amostra_pausa().count(QStringLiteral("-"));
    return QString::number(paused * period);
}

void ReportPages::drawChartPage(const QStringList &titles, const QList<QPixmap> &pictures)
{
    const ReportState &state = reportState();
    drawPageHeader();
    painter.setFont(state.titleFont);
    painter.drawText(QPointF(255, 90), QObject::tr("Gráficos"));

    painter.setFont(state.textFont);
    painter.drawText(QPointF(195, 115), titles.value(0));
    painter.drawPixmap(QPoint(10, 125), pictures.value(0));
    painter.drawText(QPointF(230, 345), titles.value(1));
    painter.drawPixmap(QPoint(10, 355), pictures.value(1));
    painter.drawText(QPointF(170, 575), titles.value(2));
    painter.drawPixmap(QPoint(10, 585), pictures.value(2));
}

void ReportPages::drawObservationsPage()
{
    const ReportState &state = reportState();
    auto startPage = [&] {
        drawPageHeader();
        painter.setFont(state.titleFont);
        painter.drawText(QPointF(255, 90), QObject::tr("Observações:"));
        painter.setFont(state.textFont);
    };
    startPage();

    // Rows whose descenders would pass the bottom of the printable area go on
    // to a new page with the same heading, so that no observation is lost.
    const qreal bottom = painter.device()->height();
    const qreal descent = QFontMetricsF(state.textFont, painter.device()).descent();
    const QStringList parts = record.observacoes().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    int row = 0;
    for (const QString &part : parts) {
        int y = 120 + row * state.rowPitch;
        if (row > 0 && y + descent > bottom) {
            newPage();
            startPage();
            row = 0;
            y = 120;
        }
        // A line that is only the key's name keeps its row but is not printed.
        if (part != QLatin1String("observacoes"))
            painter.drawText(QPointF(50, y), part);
        ++row;
    }
}
