#pragma once
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QPicture>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QVector>

#include <memory>

class CustomBars;
class Medicao;
class QCustomPlot;
class QCPItemRect;

// The charts travel as pictures, also through signals (the viewer's report request).
Q_DECLARE_METATYPE(QPicture)

// The viewer's three charts of a measurement, drawn on QCustomPlot objects
// that belong to someone else: the viewer's widgets on screen, or the
// off-screen plots of OffscreenCharts for the report and dosedesk-cli.
//
// Every drawing starts from the records' texts (no cache) and replaces what
// the plot held, in the dark screen style; the print styles restyle the chart
// last drawn on a plot. Profile index: 0 NHO-01, 1 NR-15, 2 Usuário. The
// numbers come from ChartData (viewer/chartdata.h), the viewer's logic.
namespace Charts {

enum class Kind { History, Histogram, Bands };
enum class Style { Screen, Print };

class MeasurementCharts
{
public:
    MeasurementCharts(QCustomPlot *history, QCustomPlot *histogram, QCustomPlot *bands);

    // Moves the history's legend into a narrow column right of the chart,
    // vertically centred. Once per plot, before the first drawing.
    void placeHistoryLegend();

    void plotHistory(const Medicao &header, const Medicao &data, int profile);
    void plotHistogram(const Medicao &header, const Medicao &data, int profile);
    void plotBands(const Medicao &data);

    // Shades stretches of the history (keys = sample indices, first and
    // last included) as excluded; every plotHistory clears them, so that
    // the report's pictures stay the instrument's. A selection being
    // dragged is shaded apart (none: first > last).
    void shadeHistory(const QVector<QPair<int, int>> &excluded);
    void showHistorySelection(double firstKey, double lastKey);

    void applyPrintStyleHistory();
    void applyPrintStyleHistogram();
    void applyPrintStyleBands();

    // Draws one chart for a profile (ignored by the bands) in a style.
    void draw(Kind kind, const Medicao &header, const Medicao &data, int profile, Style style);

    // The chart last drawn on a plot, recorded as vector drawing commands
    // (lines, shapes, text) at size, as its picture would show it. A picture
    // plays back scaled by the paint device's resolution over its own
    // (QPicture::logicalDpiX()); its bounding rectangle is the whole size.
    QPicture picture(Kind kind, const QSize &size) const;

    // The nine report pictures in print style: history for the three
    // profiles, histogram for the three, bands three times. The charts are
    // left in print style with the last band chart; the caller redraws them.
    QList<QPicture> reportPictures(const Medicao &header, const Medicao &data,
                                   const QSize &size = QSize(550, 200));

    QCustomPlot *plot(Kind kind) const;
    CustomBars *histogramBars() const;
    CustomBars *bandBars() const;

private:
    QCustomPlot *m_history;
    QCustomPlot *m_histogram;
    QCustomPlot *m_bands;
    // The bars last created on each bar chart; the plot owns and deletes them.
    QPointer<CustomBars> m_histogramBars;
    QPointer<CustomBars> m_bandBars;
    QVector<QPointer<QCPItemRect>> m_shading;
    QPointer<QCPItemRect> m_selection;
};

// Three plots of no window, with the history legend placed as on screen.
class OffscreenCharts : public MeasurementCharts
{
public:
    OffscreenCharts();
    ~OffscreenCharts();

private:
    struct Plots;
    explicit OffscreenCharts(std::unique_ptr<Plots> plots);
    std::unique_ptr<Plots> m_plots;
};

// The nine 550 x 200 print-style pictures of a measurement, in report order,
// drawn without any window.
QList<QPicture> renderReportPictures(const Medicao &header, const Medicao &data);

} // namespace Charts
