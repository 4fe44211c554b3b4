/*
 * Draws a measurement's level history, its histogram of time per noise class and its band levels
 * onto three QCustomPlot objects supplied by the caller, and records each chart as a vector
 * picture. Each plot method clears its plot's plottables and rebuilds data, ticks, ranges and the
 * dark style, while the print-style methods only recolour what is already there, so draw always
 * plots first and restyles second. Every change ends in refresh, which replots a visible plot at
 * once and otherwise sets a dynamic property that the ReplotOnShow event filter reads on the next
 * Show. The history's shading and selection rectangles and the last bars of each bar chart are
 * tracked through QPointers, which turn null when the plot deletes them. OffscreenCharts owns
 * three windowless plots for reportPictures, which draws nine print-style charts in turn and
 * records each with picture.
 */
#include "viewer/charts/measurementcharts.h"

#include "data/medicao.h"
#include "viewer/chartdata.h"
#include "viewer/charts/custombars.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace Charts {

namespace {

// The axis titles are the viewer's messages.
const char *const kHistoryTitle = QT_TRANSLATE_NOOP("Medidas", "Histórico de Nível Sonoro");
const char *const kNoiseTitle = QT_TRANSLATE_NOOP("Medidas", "Ruído [dB]");
const char *const kTimeTitle = QT_TRANSLATE_NOOP("Medidas", "Tempo (min)");
const char *const kFrequencyTitle = QT_TRANSLATE_NOOP("Medidas", "Frequência [Hz]");

// QT_TRANSLATE_NOOP above only marks the titles for extraction; the lookup in the same "Medidas"
// context happens here, at call time, so whichever translator is installed then applies.
QString viewerText(const char *source)
{
    return QCoreApplication::translate("Medidas", source);
}

// A plot drawn while hidden is replotted when it is shown, not at once:
// nobody sees its buffer meanwhile, pictures are rendered afresh by toPixmap,
// and a replot of a large measurement costs tens of milliseconds.
const char kReplotPending[] = "replotPending";

// Parented to its plot, so it is deleted with it, and it filters that plot's own events. On a Show
// of a plot flagged by refresh it clears the flag before replotting, so a later Show without a new
// drawing does nothing. It returns false, so the Show still reaches the plot.
class ReplotOnShow : public QObject
{
public:
    explicit ReplotOnShow(QCustomPlot *plot)
        : QObject(plot)
    {
        plot->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->property(kReplotPending).toBool()) {
            watched->setProperty(kReplotPending, false);
            static_cast<QCustomPlot *>(watched)->replot(QCustomPlot::rpQueuedRefresh);
        }
        return false;
    }
};

// The flag is written on every call, not only when hidden: a drawing made while visible clears a
// flag left by an earlier hidden drawing, so ReplotOnShow does not replot again for nothing. Plots
// never shown, like the off-screen ones, are not visible and are never replotted here; toPixmap
// and toPainter render them anyway.
void refresh(QCustomPlot *plot)
{
    const bool visible = plot->isVisible();
    plot->setProperty(kReplotPending, !visible);
    if (visible)
        plot->replot(QCustomPlot::rpRefreshHint);
}

QFont arial(int pointSize)
{
    return QFont(QStringLiteral("Arial"), pointSize);
}

QPen widePen(const QColor &colour, double width)
{
    return QPen(QBrush(colour), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// The labelled samples of the history: the start time at key 1 and the
// sample's own time label at a quarter, half, three quarters and the end.
// Only these carry a tick: one tick per sample merges into a solid bar.
QMap<double, QString> historyTicks(const QVector<QString> &times, const QString &start)
{
    // Example with 12 samples: key 1 gets start, then positions 3, 6, 9 and 11 get their own
    // times. With 5 samples the quarter is 1, which the position > 1 test skips so the start label
    // at key 1 stays; 2, 3 and 4 are labelled. With 2 samples every position is 0 or 1, leaving
    // only the start, and fewer than 2 samples give no ticks. Every position is at most count - 1,
    // so times.at stays in range; coinciding positions just rewrite the same label.
    const int count = times.size();
    QMap<double, QString> ticks;
    if (count > 1) {
        ticks.insert(1, start);
        for (int position : {count / 4, count / 2, count / 2 + count / 4, count - 1}) {
            if (position > 1)
                ticks.insert(position, times.at(position));
        }
    }
    return ticks;
}

QSharedPointer<QCPAxisTickerText> textTicker(const QMap<double, QString> &ticks)
{
    QSharedPointer<QCPAxisTickerText> ticker(new QCPAxisTickerText);
    ticker->setTicks(ticks);
    return ticker;
}

QSharedPointer<QCPAxisTickerText> textTicker(const QVector<double> &keys,
                                             const QVector<QString> &labels)
{
    // Keys come in ascending order: each insertion goes at the end.
    QMap<double, QString> ticks;
    // Pairs past the shorter vector are dropped. The band chart relies on this: its keys 1 to n -
    // 1 are one fewer than its n freq labels, so key i + 1 takes labels[i] and the last label, the
    // placeholder, is left out.
    const int count = std::min(keys.size(), labels.size());
    for (int i = 0; i < count; ++i)
        ticks.insert(ticks.cend(), keys.at(i), labels.at(i));
    return textTicker(ticks);
}

// A range of 0 to M + 30 %; an empty chart (M = 0) keeps the range it had.
void setBarValueRange(QCPAxis *axis, double largest)
{
    // Example: largest 6 gives 0 to 7.8, largest 85 gives 0 to 110.5. With largest 0 both ends are
    // 0, validRange rejects a range of no width, and the axis keeps its previous range.
    const QCPRange range(0, largest + 0.3 * largest);
    if (QCPRange::validRange(range))
        axis->setRange(range);
}

// Pens, colours and fonts shared by the dark style of both bar charts.
void styleDarkBarAxes(QCPAxis *x, QCPAxis *y, const QString &xLabel, const QFont &xLabelFont,
                      const QString &yLabel)
{
    // The x axis gets no grid, no sub-ticks and ticks that reach 4 pixels outward only (inside
    // length 0); the y axis keeps whatever grid and tick lengths it had and only changes colour,
    // padding, fonts and label.
    const QPen white(QColor(Qt::white));
    x->setTickLabelRotation(0);
    x->setSubTicks(false);
    x->setTickLength(0, 4);
    x->setBasePen(white);
    x->setTickPen(white);
    x->setTickLabelColor(Qt::white);
    x->setLabelColor(Qt::white);
    x->setTickLabelFont(arial(10));
    x->setLabel(xLabel);
    x->setLabelFont(xLabelFont);
    x->grid()->setVisible(false);

    y->setPadding(5);
    y->setBasePen(white);
    y->setTickPen(white);
    y->setTickLabelColor(Qt::white);
    y->setLabelColor(Qt::white);
    y->setTickLabelFont(arial(10));
    y->setLabel(yLabel);
    y->setLabelFont(arial(12));
}

// The print style shared by both bar charts; only the x tick font differs.
void printStyleBarChart(QCustomPlot *plot, CustomBars *bars, int xTickPointSize)
{
    // Unlike the history's print style, this one also blackens and shrinks the x axis label, which
    // the bar charts carry. The bars may be null when none were drawn yet or the plot has deleted
    // them; then only the axes and background change.
    const QPen black(QColor(Qt::black));
    plot->setBackground(QBrush(Qt::white));
    QCPAxis *x = plot->xAxis;
    QCPAxis *y = plot->yAxis;
    x->setBasePen(black);
    x->setTickPen(black);
    y->setBasePen(black);
    y->setTickPen(black);
    y->setSubTickPen(black);
    for (QCPAxis *axis : {x, y}) {
        axis->setTickLabelColor(Qt::black);
        axis->setLabelColor(Qt::black);
        axis->setLabelFont(arial(7));
    }
    x->setTickLabelFont(arial(xTickPointSize));
    y->setTickLabelFont(arial(7));
    if (bars)
        bars->setFont(arial(7));
    refresh(plot);
}

CustomBars *newBars(QCustomPlot *plot, const QColor &colour)
{
    // The bars register with plot through its axes, and the plot then owns them: clearPlottables
    // in the next drawing deletes them. Outline and fill share one colour, and both are drawn
    // without antialiasing.
    auto *bars = new CustomBars(plot->xAxis, plot->yAxis);
    bars->setAntialiased(false);
    bars->setAntialiasedFill(false);
    bars->setStackingGap(1);
    bars->setPen(QPen(colour));
    bars->setBrush(QBrush(colour));
    return bars;
}

} // namespace

MeasurementCharts::MeasurementCharts(QCustomPlot *history, QCustomPlot *histogram, QCustomPlot *bands)
    : m_history(history)
    , m_histogram(histogram)
    , m_bands(bands)
{
    for (QCustomPlot *plot : {history, histogram, bands}) {
        // Wide graph pens drawn as one polyline make a 10 000-sample history
        // take over half a second a replot; segment by segment it is fast.
        plot->setPlottingHint(QCP::phFastPolylines, true);
        // Parented to the plot, so nothing here keeps or deletes the filter.
        new ReplotOnShow(plot);
    }
}

QCustomPlot *MeasurementCharts::plot(Kind kind) const
{
    // Kind::History, and any value outside the three named ones, falls through to m_history.
    switch (kind) {
    case Kind::Histogram:
        return m_histogram;
    case Kind::Bands:
        return m_bands;
    case Kind::History:
        break;
    }
    return m_history;
}

CustomBars *MeasurementCharts::histogramBars() const
{
    return m_histogramBars.data();
}

CustomBars *MeasurementCharts::bandBars() const
{
    return m_bandBars.data();
}

void MeasurementCharts::placeHistoryLegend()
{
    // Column 1 of the plot's top grid gets a three-row grid, with empty elements above and below
    // the legend, so the legend sits in the middle row at the chart's vertical centre. Adding the
    // legend to this grid takes it out of the axis rect's inset layout, where it lived before. The
    // stretch factor near 0 gives the column little more width than the legend needs, leaving the
    // rest to the chart.
    auto *column = new QCPLayoutGrid;
    m_history->plotLayout()->addElement(0, 1, column);
    column->addElement(0, 0, new QCPLayoutElement(m_history));
    column->addElement(1, 0, m_history->legend);
    column->addElement(2, 0, new QCPLayoutElement(m_history));
    m_history->plotLayout()->setColumnStretchFactor(1, 0.001);
}

namespace {

// A band over the whole height of the history at keys first..last.
QCPItemRect *band(QCustomPlot *plot, double first, double last, const QColor &fill)
{
    // X is in plot coordinates and Y in fractions of the axis rect (0 top, 1 bottom), so the band
    // spans the full height whatever the y range. The half unit on each side covers the whole slot
    // of each sample: first 3 and last 5 give 2.5 to 5.5. On the background layer it lies under
    // the graphs and grid, and it takes no selection clicks.
    auto *rect = new QCPItemRect(plot);
    rect->setLayer(QStringLiteral("background"));
    rect->setClipToAxisRect(true);
    rect->topLeft->setTypeX(QCPItemPosition::ptPlotCoords);
    rect->topLeft->setTypeY(QCPItemPosition::ptAxisRectRatio);
    rect->bottomRight->setTypeX(QCPItemPosition::ptPlotCoords);
    rect->bottomRight->setTypeY(QCPItemPosition::ptAxisRectRatio);
    rect->topLeft->setCoords(first - 0.5, 0);
    rect->bottomRight->setCoords(last + 0.5, 1);
    rect->setPen(Qt::NoPen);
    rect->setBrush(fill);
    rect->setSelectable(false);
    return rect;
}

} // namespace

void MeasurementCharts::shadeHistory(const QVector<QPair<int, int>> &excluded)
{
    // A pointer is null if the plot already deleted its item; only live rectangles are removed,
    // and removeItem deletes them.
    for (const QPointer<QCPItemRect> &rect : qAsConst(m_shading)) {
        if (rect)
            m_history->removeItem(rect.data());
    }
    m_shading.clear();
    for (const auto &run : excluded)
        m_shading.append(band(m_history, run.first, run.second, QColor(255, 255, 255, 70)));
    refresh(m_history);
}

void MeasurementCharts::showHistorySelection(double firstKey, double lastKey)
{
    // removeItem deletes the rectangle, nulling m_selection. With first > last no band is made,
    // which is how a selection is cleared.
    if (m_selection)
        m_history->removeItem(m_selection.data());
    if (firstKey <= lastKey)
        m_selection = band(m_history, firstKey, lastKey, QColor(230, 0, 0, 90));
    refresh(m_history);
}

void MeasurementCharts::plotHistory(const Medicao &header, const Medicao &data, int profile)
{
    QCustomPlot *plot = m_history;
    // This removes the graphs of the last drawing but not the items, hence the explicit removal of
    // shading and selection below.
    plot->clearPlottables();
    // The shading is the viewer's, drawn after this when it applies.
    for (const QPointer<QCPItemRect> &rect : qAsConst(m_shading)) {
        if (rect)
            plot->removeItem(rect.data());
    }
    m_shading.clear();
    if (m_selection)
        plot->removeItem(m_selection.data());

    const QVector<QString> times = data.amostra_tempo();
    const ChartData::ProfileSeries series = ChartData::profileSeries(header, data, profile);

    QCPGraph *level = plot->addGraph();
    QCPGraph *peak = plot->addGraph();
    level->setName(series.levelName);
    peak->setName(QStringLiteral("Peak"));

    const QVector<double> levels = ChartData::historyValues(series.levels);
    const QVector<double> peaks = ChartData::historyValues(series.peaks);
    // Keys are sample indices 0 to n - 1, sized by the levels; the peaks are drawn on the same
    // keys.
    QVector<double> keys(levels.size());
    for (int i = 0; i < keys.size(); ++i)
        keys[i] = i;

    // The tick positions come from the count of time labels, not of levels.
    plot->xAxis->setTicker(textTicker(historyTicks(times, header.inicio_medicao())));
    plot->setBackground(QBrush(Qt::black));

    // The keys ascend, so the data need no sorting.
    level->setData(keys, levels, true);
    level->setPen(widePen(Qt::green, 2));
    peak->setData(keys, peaks, true);
    peak->setPen(widePen(Qt::blue, 2));

    const QPen white = widePen(Qt::white, 1);
    for (QCPAxis *axis : {plot->xAxis, plot->yAxis}) {
        axis->setBasePen(white);
        axis->setTickPen(white);
        axis->setSubTickPen(white);
        axis->setTickLabelColor(Qt::white);
        axis->setTickLabelFont(arial(10));
        axis->setUpperEnding(QCPLineEnding(QCPLineEnding::esSpikeArrow, 8, 10));
    }
    plot->xAxis->setTickLabelRotation(0.0001);
    plot->xAxis->grid()->setVisible(false);
    plot->yAxis->setLabel(viewerText(kHistoryTitle));
    plot->yAxis->setLabelFont(arial(10));
    plot->yAxis->setLabelColor(Qt::white);

    plot->legend->setVisible(true);
    plot->legend->setBrush(QBrush(QColor("transparent")));
    plot->legend->setBorderPen(QPen(Qt::NoPen));
    plot->legend->setFont(arial(12));
    plot->legend->setTextColor(Qt::white);

    // Example: 4 samples give 0.5 to 4.5.
    plot->xAxis->setRange(0.5, levels.size() + 0.5);
    double largest = 0;
    for (const QVector<double> *values : {&levels, &peaks}) {
        if (!values->isEmpty())
            largest = std::max(largest, *std::max_element(values->cbegin(), values->cend()));
    }
    // The y axis starts at 58 and reaches at least 120; from 120 up it gets 10 % headroom: largest
    // 130 gives 58 to 143, exactly 120 gives 132. With no samples largest stays 0, so 58 to 120.
    if (largest >= 120)
        plot->yAxis->setRange(58, largest + 0.1 * largest);
    else
        plot->yAxis->setRange(58, 120);

    refresh(plot);
}

void MeasurementCharts::plotHistogram(const Medicao &header, const Medicao &data, int profile)
{
    QCustomPlot *plot = m_histogram;
    plot->clearPlottables();

    const double period = ChartData::chartValue(header.periodo_amostragem());
    // histogramClassTimes turns the profile's levels and the sampling period into one value per
    // class, drawn below at keys 1, 2, 3 and so on.
    const QVector<double> times =
        ChartData::histogramClassTimes(ChartData::profileSeries(header, data, profile).levels, period);

    plot->setBackground(QBrush(Qt::black));
    CustomBars *bars = newBars(plot, Qt::blue);
    // The previous bars went with clearPlottables, so the pointer is simply replaced.
    m_histogramBars = bars;

    QVector<double> keys;
    QVector<QString> labels;
    for (int c = 0; c < ChartData::kHistogramClasses; ++c) {
        keys.append(c + 1);
        // Key c + 1 is labelled 60 + 5c: key 1 reads 60, key 6 reads 85.
        labels.append(QString::number(60 + 5 * c));
    }
    plot->xAxis->setTicker(textTicker(keys, labels));
    styleDarkBarAxes(plot->xAxis, plot->yAxis, viewerText(kNoiseTitle), arial(12),
                     viewerText(kTimeTitle));

    bars->setData(keys, times, true);
    bars->setWidth(0.7);

    // The tallest class sets the value range; a chart whose classes are all 0 keeps the range it
    // had before.
    setBarValueRange(plot->yAxis, *std::max_element(times.cbegin(), times.cend()));
    // The key range is fixed at 0 to 18 whatever kHistogramClasses is.
    plot->xAxis->setRange(0, 18);
    refresh(plot);
}

void MeasurementCharts::plotBands(const Medicao &data)
{
    QCustomPlot *plot = m_bands;
    plot->clearPlottables();

    // The last freq element is the record's placeholder, not a band.
    const QVector<QString> freq = data.freq();
    QVector<double> levels;
    for (const QString &text : data.ruido())
        levels.append(ChartData::chartValue(text));

    plot->setBackground(QBrush(Qt::black));
    CustomBars *bars = newBars(plot, Qt::green);
    bars->setFont(arial(12));
    m_bandBars = bars;

    QVector<double> keys;
    // One key per band and none for the placeholder; a freq holding only the placeholder gives no
    // keys.
    for (int k = 1; k < freq.size(); ++k)
        keys.append(k);
    plot->xAxis->setTicker(textTicker(keys, freq));
    styleDarkBarAxes(plot->xAxis, plot->yAxis, viewerText(kFrequencyTitle), arial(10),
                     viewerText(kNoiseTitle));

    // Keys and levels may differ in length; only as many pairs as the shorter one holds are drawn.
    const int count = std::min(keys.size(), levels.size());
    bars->setData(keys.mid(0, count), levels.mid(0, count), true);
    bars->setWidth(0.4);

    // Starting at 0 means negative levels never lower the range, and no levels leave the y range
    // unchanged.
    double largest = 0;
    for (double level : levels)
        largest = std::max(largest, level);
    setBarValueRange(plot->yAxis, largest);
    // Example: 11 bands give 0 to 12; no bands give 0 to 1.
    plot->xAxis->setRange(0, keys.size() + 1);
    refresh(plot);
}

void MeasurementCharts::applyPrintStyleHistory()
{
    // Only colours and fonts change: the graphs keep green and blue, and the x axis label, which
    // the history never sets, is left alone.
    QCustomPlot *plot = m_history;
    const QPen black = widePen(Qt::black, 1);
    plot->setBackground(QBrush(Qt::white));
    for (QCPAxis *axis : {plot->xAxis, plot->yAxis}) {
        axis->setBasePen(black);
        axis->setTickPen(black);
        axis->setSubTickPen(black);
        axis->setTickLabelColor(Qt::black);
        axis->setTickLabelFont(arial(7));
    }
    plot->yAxis->setLabelColor(Qt::black);
    plot->yAxis->setLabelFont(arial(7));
    plot->legend->setFont(arial(7));
    plot->legend->setTextColor(Qt::black);
    refresh(plot);
}

void MeasurementCharts::applyPrintStyleHistogram()
{
    printStyleBarChart(m_histogram, m_histogramBars.data(), 6);
}

void MeasurementCharts::applyPrintStyleBands()
{
    // The band ticks get the smallest font, 5 points, against 6 for the histogram and 7 for the
    // history.
    printStyleBarChart(m_bands, m_bandBars.data(), 5);
}

void MeasurementCharts::draw(Kind kind, const Medicao &header, const Medicao &data, int profile,
                             Style style)
{
    const bool print = style == Style::Print;
    // Each plot method rebuilds its chart in the dark style, so the print style must come after
    // it; Screen needs nothing more.
    switch (kind) {
    case Kind::History:
        plotHistory(header, data, profile);
        if (print)
            applyPrintStyleHistory();
        break;
    case Kind::Histogram:
        plotHistogram(header, data, profile);
        if (print)
            applyPrintStyleHistogram();
        break;
    case Kind::Bands:
        plotBands(data);
        if (print)
            applyPrintStyleBands();
        break;
    }
}

QPicture MeasurementCharts::picture(Kind kind, const QSize &size) const
{
    QPicture picture;
    // The chart is recorded into a QPicture instead of pixels, and toPainter lays the plot out at
    // the given width and height for this recording.
    QCPPainter painter(&picture);
    // Drawn as lines, shapes and text, never through a bitmap (no cached
    // tick labels), with pens that scale with the page: sharp at any zoom.
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    painter.setMode(QCPPainter::pmNonCosmetic);
    plot(kind)->toPainter(&painter, size.width(), size.height());
    painter.end();
    // The bounding rectangle is set to the whole size, not left to whatever area the drawing
    // covered.
    picture.setBoundingRect(QRect(QPoint(0, 0), size));
    return picture;
}

QList<QPicture> MeasurementCharts::reportPictures(const Medicao &header, const Medicao &data,
                                                  const QSize &size)
{
    QList<QPicture> pictures;
    // Order: history for profiles 0, 1, 2, then histogram, then bands, so picture i is kind i / 3
    // with profile i % 3. Each draw replaces the previous chart on its plot, so each picture is
    // taken before the next draw.
    for (Kind kind : {Kind::History, Kind::Histogram, Kind::Bands}) {
        for (int profile = 0; profile < 3; ++profile) {
            draw(kind, header, data, profile, Style::Print);
            pictures.append(picture(kind, size));
        }
    }
    return pictures;
}

struct OffscreenCharts::Plots
{
    QCustomPlot history;
    QCustomPlot histogram;
    QCustomPlot bands;
};

OffscreenCharts::OffscreenCharts()
    : OffscreenCharts(std::make_unique<Plots>())
{
}

OffscreenCharts::OffscreenCharts(std::unique_ptr<Plots> plots)
    : MeasurementCharts(&plots->history, &plots->histogram, &plots->bands)
    , m_plots(std::move(plots))
{
    placeHistoryLegend();
}

// Defined here, where Plots is complete, because deleting through the unique_ptr needs the full
// type.
OffscreenCharts::~OffscreenCharts() = default;

QList<QPicture> renderReportPictures(const Medicao &header, const Medicao &data)
{
    // The off-screen plots are destroyed on return; the returned pictures carry their own recorded
    // commands.
    OffscreenCharts charts;
    return charts.reportPictures(header, data);
}

} // namespace Charts
