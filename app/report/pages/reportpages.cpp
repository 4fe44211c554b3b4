#include "report/pages/reportpages.h"

#include "report/pages/reportstate.h"

#include "data/measurementfileset.h"
#include "platform/atomicfile.h"
#include "platform/clock.h"
#include "platform/localformats.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QObject>
#include <QPageSize>
#include <QPrinter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

ReportState &reportState()
{
    static ReportState state;
    return state;
}

namespace {

const char *const kLogo = ":/imagens/icons/Logomarca_fundoBranco.png";

// The identification block: two columns of "label: value" rows.
constexpr qreal kLeftX = 20;
constexpr qreal kRightX = 390;     // the right column's place when its texts fit there
constexpr qreal kRightXMin = 330;  // the furthest left it moves to keep them on one line
constexpr qreal kColumnGap = 15;
constexpr qreal kFirstRowY = 105;
constexpr int kIdentificationRows = 8;
// Page 1's settings and results block lies from its first rule (y 260) to
// the end of the results grid (y 795); on a page of its own its rule stands
// where other pages have their title.
constexpr qreal kBlockTop = 260;
constexpr qreal kBlockBottom = 795;
constexpr qreal kBlockTopOnOwnPage = 85;
constexpr qreal kObservationsX = 50;
constexpr qreal kObservationsY = 120;
constexpr qreal kSignatureX = 380;
constexpr qreal kTitleX = 170;
constexpr qreal kPageNumberGap = 15;

void clearChartLists(ReportState &state)
{
    state.historyTitles.clear();
    state.histogramTitles.clear();
    state.bandTitles.clear();
    state.historyPictures.clear();
    state.histogramPictures.clear();
    state.bandPictures.clear();
}

// Where `count` lines pitch apart go, from firstY down: a line whose
// descent would pass the bottom of the printable area starts the next page
// at firstY again (a page holds one line at least). Each entry: the page
// (counted from 0) and the baseline.
QVector<QPair<int, qreal>> placeLines(int count, qreal firstY, qreal pitch, qreal bottom, qreal descent)
{
    QVector<QPair<int, qreal>> places;
    places.reserve(count);
    int page = 0;
    int row = 0;
    for (int i = 0; i < count; ++i) {
        qreal y = firstY + row * pitch;
        if (row > 0 && y + descent > bottom) {
            ++page;
            row = 0;
            y = firstY;
        }
        places.append({page, y});
        ++row;
    }
    return places;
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

ReportPages::Outcome ReportPages::writeReport(const QString &outputFile, const QList<QPicture> &charts,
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
    if (!paint(printer, charts, profiles))
        return Outcome::NotStarted;
    if (!file.commit(AtomicFile::Ending::PdfTrailer)) {
        m_error = file.errorString();
        return Outcome::Incomplete;
    }
    return Outcome::Written;
}

bool ReportPages::paint(QPrinter &printer, const QList<QPicture> &charts, const QVector<bool> &profiles)
{
    ReportState &state = reportState();
    if (!painter.begin(&printer))
        return false;
    m_device = &printer;
    // The logo is a picture with small print: keep its pixels exact rather
    // than letting the PDF writer store it as JPEG.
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
        state.historyPictures.append(charts.value(p));
        state.histogramPictures.append(charts.value(3 + p));
        state.bandPictures.append(charts.value(6 + p));
    }

    m_page = 0;
    if (!selected.isEmpty()) {
        m_layout = layOut(selected);
        drawIdentificationPage();
        drawResultsBlock(selected);
        if (hasRecomputedPage()) {
            printer.newPage();
            drawRecomputedPage(selected);
        }

        for (int i = 0; i < state.historyPictures.size(); ++i) {
            printer.newPage();
            drawChartPage({state.historyTitles[i], state.histogramTitles[i], state.bandTitles[i]},
                          {state.historyPictures[i], state.histogramPictures[i], state.bandPictures[i]});
        }
        drawSignature();

        printer.newPage();
        drawObservationsPage();
        printer.newPage();
        drawSampleTable(printer, profiles);
    }

    clearChartLists(state);

    // The PDF writer does not report failed writes here; writeReport checks the file.
    painter.end();
    logo = QPixmap();
    m_device = nullptr;
    return true;
}

void ReportPages::newPage()
{
    if (auto *device = dynamic_cast<QPagedPaintDevice *>(painter.device()))
        device->newPage();
}

QStringList ReportPages::wrap(const QString &text, const QFont &font, qreal firstWidth, qreal otherWidth) const
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    // Between words; a word longer than a whole line is broken where it must.
    QTextLayout layout(text, font, m_device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lines.isEmpty() ? firstWidth : otherWidth);
        lines.append(text.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    return lines;
}

ReportPages::Cell ReportPages::cell(const QString &label, const QString &value, qreal x, qreal width) const
{
    const QFont &font = reportState().textFont;
    Cell cell;
    cell.x = x;
    // Continuation lines stand under the value, unless the label leaves it
    // too little room: then under the label.
    const qreal labelWidth = QFontMetricsF(font, m_device).horizontalAdvance(label);
    cell.indent = labelWidth <= width / 2 ? labelWidth : 0;
    cell.lines = wrap(label + value, font, width, width - cell.indent);
    return cell;
}

ReportPages::Layout ReportPages::layOut(const QVector<int> &selected) const
{
    const ReportState &state = reportState();
    const QFontMetricsF metrics(state.textFont, m_device);
    const qreal pitch = state.rowPitch;
    const qreal bottom = m_device->height();
    const qreal descent = metrics.descent();
    Layout layout;

    // A calibration level that is 0 or not a number was not taken.
    const QString initial = record.l_calibradorInicial();
    const QString final = record.l_calibradorFinal();
    const QPair<QString, QString> left[kIdentificationRows] = {
        {QObject::tr("Empresa Avaliadora: "), record.empresa_avaliadora()},
        {QObject::tr("Responsável Técnico: "), record.responsavel_tecnico()},
        {QObject::tr("Empresa Avaliada: "), record.empresa_avaliada()},
        {QObject::tr("Funcionário Avaliado: "), record.funcionario_avaliado()},
        {QObject::tr("Setor: "), record.setor()},
        {QObject::tr("Jornada de Trabalho: "), record.jornada_de_trabalho()},
        initial.toDouble() != 0 ? qMakePair(QObject::tr("Calibração Inicial: "), initial)
                                : qMakePair(QObject::tr("Calibração Inicial: --"), QString()),
        final.toDouble() != 0 ? qMakePair(QObject::tr("Calibração Final: "), final)
                              : qMakePair(QObject::tr("Calibração Final: --"), QString()),
    };
    const QPair<QString, QString> right[kIdentificationRows] = {
        {QObject::tr("ID Medição: "), record.id_medicao()},
        {QObject::tr("Data da Medição: "), record.data_medicao()},
        {QObject::tr("Inicio da Medição: "), record.inicio_medicao()},
        {QObject::tr("Fim da Medição: "), record.fim_medicao()},
        {QObject::tr("Duração da Medição: "), record.duracao_medicao()},
        {QObject::tr("Tempo Pausado (min): "), pausedMinutes()},
        {QObject::tr("Intervalo de Amostragem (min): "), record.periodo_amostragem()},
        {QString(), QString()},
    };

    // The right column ends at the rule's end: it stands as far left as its
    // widest text needs, within limits that leave the left column its room;
    // a text too wide even then wraps, as the left column's long values do,
    // and takes no room from the left column.
    qreal widest = 0;
    for (const auto &text : right) {
        const qreal width = metrics.horizontalAdvance(text.first + text.second);
        if (width <= kRightEdge - kRightXMin)
            widest = std::max(widest, width);
    }
    const qreal rightX = std::clamp(std::floor(kRightEdge - widest), kRightXMin, kRightX);
    const qreal leftWidth = rightX - kColumnGap - kLeftX;
    const qreal rightWidth = kRightEdge - rightX;
    for (int r = 0; r < kIdentificationRows; ++r) {
        const Cell l = cell(left[r].first, left[r].second, kLeftX, leftWidth);
        const Cell rt = cell(right[r].first, right[r].second, rightX, rightWidth);
        const int lines = std::max({1, int(l.lines.size()), int(rt.lines.size())});
        for (int i = 0; i < lines; ++i) {
            layout.identification.append({l.lines.value(i), l.x + (i > 0 ? l.indent : 0), rt.lines.value(i),
                                          rt.x + (i > 0 ? rt.indent : 0)});
        }
    }
    // The block below moves down as far as the wrapped lines need, or to a
    // page of its own when it no longer fits.
    const auto idPlaces = placeLines(layout.identification.size(), kFirstRowY, pitch, bottom, descent);
    const int idPages = idPlaces.last().first + 1;
    const qreal lastRowY = kFirstRowY + (kIdentificationRows - 1) * pitch;
    layout.blockShift = idPlaces.last().second - lastRowY;
    layout.blockOnOwnPage = kBlockBottom + layout.blockShift > bottom;

    // Observation lines wider than the text area wrap within it.
    const QStringList parts = record.observacoes().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        // A line that is only the key's name keeps its row but is not printed.
        if (part == QLatin1String("observacoes"))
            layout.observations.append(QString());
        else
            layout.observations.append(wrap(part, state.textFont, kRightEdge - kObservationsX,
                                            kRightEdge - kObservationsX));
    }
    const auto obsPlaces = placeLines(layout.observations.size(), kObservationsY, pitch, bottom, descent);
    const int obsPages = obsPlaces.isEmpty() ? 1 : obsPlaces.last().first + 1;

    layout.pages = idPages + (layout.blockOnOwnPage ? 1 : 0) + recomputedPageCount() + selected.size() + obsPages
                   + sampleTablePages(record.amostra_tempo().size(), selected.size());
    return layout;
}

void ReportPages::drawPageHeader()
{
    const ReportState &state = reportState();
    ++m_page;
    painter.setFont(state.headerFont);
    painter.drawPixmap(QRect(25, 25, 90, 30), logo);

    // "Página i de n" ends at the rule's end; a title that would reach it
    // (a long serial number) is drawn smaller rather than over it.
    const QFontMetricsF metrics(state.headerFont, painter.device());
    const QString number = QObject::tr("Página %1 de %2").arg(m_page).arg(m_layout.pages);
    const qreal numberWidth = metrics.horizontalAdvance(number);
    painter.drawText(QPointF(kRightEdge - numberWidth, 50), number);
    const QString title =
        QObject::tr("Relatório Dosímetro de Ruído - NVX - 2200 -  ") + record.numero_serial_equipamento();
    const qreal room = kRightEdge - numberWidth - kPageNumberGap - kTitleX;
    const qreal width = metrics.horizontalAdvance(title);
    if (width > room && room > 0) {
        QFont smaller = state.headerFont;
        smaller.setPointSizeF(smaller.pointSizeF() * room / width);
        painter.setFont(smaller);
    }
    painter.drawText(QPointF(kTitleX, 50), title);
    painter.setFont(state.headerFont);
    painter.setPen(reportPen());
    painter.drawLine(QLine(25, 65, 550, 65));
}

void ReportPages::drawIdentificationPage()
{
    const ReportState &state = reportState();
    auto startPage = [&] {
        drawPageHeader();
        painter.setFont(state.titleFont);
        painter.drawText(QPointF(255, 85), QObject::tr("Identificação: "));
        painter.setFont(state.textFont);
    };
    startPage();

    // When the report was written, on the title's line, ending at the rule's end.
    const QDateTime writtenAt = m_writtenAt.isValid() ? m_writtenAt : Clock::now();
    const QString written = QObject::tr("Relatório gerado em %1")
                                .arg(LocalFormats::date(writtenAt.date()) + QLatin1Char(' ')
                                     + writtenAt.time().toString(QStringLiteral("HH:mm")));
    painter.setFont(state.headerFont);
    painter.drawText(QPointF(kRightEdge - QFontMetricsF(state.headerFont, painter.device()).horizontalAdvance(written), 85),
                     written);
    painter.setFont(state.textFont);

    const qreal descent = QFontMetricsF(state.textFont, painter.device()).descent();
    const auto places = placeLines(m_layout.identification.size(), kFirstRowY, state.rowPitch,
                                   painter.device()->height(), descent);
    for (int i = 0; i < m_layout.identification.size(); ++i) {
        if (i > 0 && places[i].first != places[i - 1].first) {
            newPage();
            startPage();
        }
        const IdentificationLine &line = m_layout.identification[i];
        if (!line.left.isEmpty())
            painter.drawText(QPointF(line.leftX, places[i].second), line.left);
        if (!line.right.isEmpty())
            painter.drawText(QPointF(line.rightX, places[i].second), line.right);
    }
}

void ReportPages::drawResultsBlock(const QVector<int> &selected)
{
    qreal shift = m_layout.blockShift;
    if (m_layout.blockOnOwnPage) {
        newPage();
        drawPageHeader();
        shift = kBlockTopOnOwnPage - kBlockTop;
    }
    painter.save();
    painter.translate(0, shift);
    if (selected.size() == 3)
        drawResultsAllProfiles();
    else if (selected.size() == 2)
        drawResultsTwoProfiles(selected[0], selected[1]);
    else
        drawResultsOneProfile(selected[0]);
    painter.restore();
}

QString ReportPages::pausedMinutes() const
{
    const qint64 period = record.periodo_amostragem().toInt(nullptr, 10);
    const qint64 paused = record.amostra_pausa().count(QStringLiteral("-"));
    return QString::number(paused * period);
}

void ReportPages::drawChart(const QPointF &at, const QPicture &picture)
{
    // A picture plays back scaled by the page's resolution over its own;
    // undone here, so that its units are the page's points, as a picture of
    // 550 x 200 pixels took 550 x 200 points.
    const QPaintDevice *device = painter.device();
    painter.save();
    painter.translate(at);
    painter.setClipRect(QRectF(QPointF(0, 0), QSizeF(picture.boundingRect().size())));
    painter.scale(qreal(picture.logicalDpiX()) / device->logicalDpiX(),
                  qreal(picture.logicalDpiY()) / device->logicalDpiY());
    painter.drawPicture(QPointF(0, 0), picture);
    painter.restore();
}

void ReportPages::drawChartPage(const QStringList &titles, const QList<QPicture> &pictures)
{
    const ReportState &state = reportState();
    drawPageHeader();
    painter.setFont(state.titleFont);
    painter.drawText(QPointF(255, 90), QObject::tr("Gráficos"));

    painter.setFont(state.textFont);
    painter.drawText(QPointF(195, 115), titles.value(0));
    drawChart(QPointF(10, 125), pictures.value(0));
    painter.drawText(QPointF(230, 345), titles.value(1));
    drawChart(QPointF(10, 355), pictures.value(1));
    painter.drawText(QPointF(170, 575), titles.value(2));
    drawChart(QPointF(10, 585), pictures.value(2));
}

void ReportPages::drawSignature()
{
    const ReportState &state = reportState();
    painter.setPen(reportPen());
    painter.drawLine(QLine(380, 795, 530, 795));
    // Under the line; a name too wide to end by the rule's end starts
    // further left, and one wider than the whole text area is drawn smaller.
    const QString name = record.responsavel_tecnico();
    QFont font = state.textFont;
    qreal width = QFontMetricsF(font, painter.device()).horizontalAdvance(name);
    const qreal room = kRightEdge - kLeftX;
    if (width > room) {
        font.setPointSizeF(font.pointSizeF() * room / width);
        width = QFontMetricsF(font, painter.device()).horizontalAdvance(name);
    }
    painter.setFont(font);
    painter.drawText(QPointF(std::min(kSignatureX, kRightEdge - width), 810), name);
    painter.setFont(state.textFont);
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

    // Lines whose descenders would pass the bottom of the printable area go
    // on to a new page with the same heading, so that no observation is lost.
    const qreal descent = QFontMetricsF(state.textFont, painter.device()).descent();
    const QStringList &lines = m_layout.observations;
    const auto places = placeLines(lines.size(), kObservationsY, state.rowPitch, painter.device()->height(), descent);
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0 && places[i].first != places[i - 1].first) {
            newPage();
            startPage();
        }
        if (!lines[i].isEmpty())
            painter.drawText(QPointF(kObservationsX, places[i].second), lines[i]);
    }
}
