// The three charts read back from the QCustomPlot objects they draw on.
#include "viewer/chartdata.h"
#include "viewer/charts/custombars.h"
#include "viewer/charts/measurementcharts.h"

#include "testsupport/measurementtexts.h"

#include <QPainter>
#include <QTest>

using namespace MeasurementTexts;
using Charts::Kind;
using Charts::Style;

namespace {

// Every (key, value) of a graph in key order, in a form QCOMPARE can print; barPoints below does
// the same for bars.
QVector<QPair<double, double>> graphPoints(QCPGraph *graph)
{
    QVector<QPair<double, double>> points;
    for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
        points.append({it->key, it->value});
    return points;
}

QVector<QPair<double, double>> barPoints(QCPBars *bars)
{
    QVector<QPair<double, double>> points;
    for (auto it = bars->data()->constBegin(); it != bars->data()->constEnd(); ++it)
        points.append({it->key, it->value});
    return points;
}

QMap<double, QString> tickLabels(QCPAxis *axis)
{
    auto ticker = qSharedPointerDynamicCast<QCPAxisTickerText>(axis->ticker());
    // A ticker that is not a text ticker yields a one-entry map at key -1, so a comparison fails
    // with a readable value instead of dereferencing a null cast.
    return ticker ? ticker->ticks() : QMap<double, QString>{{-1, "not a text ticker"}};
}

QPair<double, double> range(QCPAxis *axis)
{
    return {axis->range().lower, axis->range().upper};
}

using Range = QPair<double, double>;
using Points = QVector<QPair<double, double>>;
using LabelsAt = QMap<int, QString>;

} // namespace

// Registered so that QFETCH can carry ranges and kinds in data rows.
Q_DECLARE_METATYPE(Range)
Q_DECLARE_METATYPE(Charts::Kind)

class ChartsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Numbers the measurement names M1, M2 and so on, so no record collides with an earlier one in
    // the temporary directory.
    int m_count = 0;

    // A measurement with the given samples and bands; start 08:15:00,
    // sampling period and exchange rate as given.
    Records measurement(const QList<QStringList> &samples, const QString &period = "1",
                        const QString &taxa = "5", const QStringList &freq = elevenBands(),
                        const QStringList &ruido = {})
    {
        const QString head = headerText({{"nome_da_medicao", "teste"},
                                         {"inicio_medicao", "08:15:00"},
                                         {"periodo_amostragem", period},
                                         {"taxa_troca", taxa},
                                         {"observacoes", " "}});
        // With no ruido given, each freq entry gets a level of 70, 71, 72 and so on.
        QStringList levels = ruido;
        if (levels.isEmpty()) {
            for (int i = 0; i < freq.size(); ++i)
                levels.append(QString::number(70 + i));
        }
        // Header, sample and result texts go under the fresh name in the temporary directory and
        // come back as Records.
        return readBack(m_dir.path(), QStringLiteral("M%1").arg(++m_count), head,
                        samplesText(samples), resultsText(freq, levels));
    }

private slots:
    void historyLevelsBelow60AreDrawnAt60();
    void historyValueRange_data();
    void historyValueRange();
    void historyTickLabels_data();
    void historyTickLabels();
    void profileSeries_data();
    void profileSeries();
    void histogramBars();
    void histogramOfQuietMeasurementKeepsRange();
    void bandBars();
    void bandsWithoutBandsDrawNothing();
    void printStyles_data();
    void printStyles();
    void legendStandsRightOfChart();
    void reportPicturesInOrder();
    void hiddenPlotIsDrawnWhenShown();
};

void ChartsTest::historyLevelsBelow60AreDrawnAt60()
{
    QList<QStringList> rows = samplesAt({55.2, 70, 0, 80});
    // The third sample's level point is drawn at the floor of 60, like the 55.2 of the first.
    rows[2][2] = QStringLiteral("sem valor"); // does not convert: 0
    const Records r = measurement(rows);
    Charts::OffscreenCharts charts;
    charts.plotHistory(r.header, r.data, 0);
    QCustomPlot *plot = charts.plot(Kind::History);

    QCOMPARE(plot->graphCount(), 2);
    QCOMPARE(plot->graph(0)->name(), QStringLiteral("Leq"));
    QCOMPARE(plot->graph(1)->name(), QStringLiteral("Peak"));
    QCOMPARE(graphPoints(plot->graph(0)), (Points{{0, 60}, {1, 70}, {2, 60}, {3, 80}}));
    QCOMPARE(graphPoints(plot->graph(1)), (Points{{0, 85.2}, {1, 100}, {2, 60}, {3, 110}}));
    // Four samples: keys 0 to 3 and an x range of 0.5 to 4.5.
    QCOMPARE(range(plot->xAxis), Range(0.5, 4.5));
    QCOMPARE(plot->yAxis->range().lower, 58.0);
    QCOMPARE(plot->graph(0)->pen().color(), QColor(Qt::green));
    QCOMPARE(plot->graph(1)->pen().color(), QColor(Qt::blue));

    // A second drawing replaces the first.
    charts.plotHistory(r.header, r.data, 1);
    QCOMPARE(plot->graphCount(), 2);
    QCOMPARE(plot->graph(0)->name(), QStringLiteral("Lavg"));
}

void ChartsTest::historyValueRange_data()
{
    QTest::addColumn<QList<QStringList>>("samples");
    QTest::addColumn<Range>("expected");

    // One sample whose peak field (index 3) is overwritten, so either the level or the peak can be
    // the largest value.
    auto withPeak = [](double level, double peak) {
        QStringList row = sampleRow(0, level);
        row[3] = QString::number(peak);
        return QList<QStringList>{row};
    };
    // Below 120 the top stays at 120; from 120 up it is largest + 10 %, so 130 gives 143 and 120
    // gives 132; no samples give the default.
    QTest::newRow("M = 100") << withPeak(70, 100) << Range(58, 120);
    QTest::newRow("M = 130 from a peak") << withPeak(80, 130) << Range(58, 143);
    QTest::newRow("M = 130 from a level") << withPeak(130, 125) << Range(58, 143);
    QTest::newRow("M = 120 exactly") << withPeak(90, 120) << Range(58, 132);
    QTest::newRow("no samples") << QList<QStringList>{} << Range(58, 120);
}

void ChartsTest::historyValueRange()
{
    QFETCH(QList<QStringList>, samples);
    QFETCH(Range, expected);
    const Records r = measurement(samples);
    Charts::OffscreenCharts charts;
    charts.plotHistory(r.header, r.data, 0);
    const Range got = range(charts.plot(Kind::History)->yAxis);
    QCOMPARE(got.first, expected.first);
    // The upper end is a floating-point product (130 + 13), so it is compared fuzzily, and the
    // message shows the value got.
    QVERIFY2(qFuzzyCompare(got.second, expected.second), qPrintable(QString::number(got.second)));
}

void ChartsTest::historyTickLabels_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<LabelsAt>("shown"); // the only ticks: one a sample would merge into a bar

    // 12 samples: the quarter, half, three quarters and last are 3, 6, 9 and 11; key 1 shows the
    // start time, not its sample's time.
    QTest::newRow("12 samples") << 12
        << LabelsAt{{1, "08:15:00"}, {3, "07:03:00"}, {6, "07:06:00"},
                              {9, "07:09:00"}, {11, "07:11:00"}};
    // 5 samples: the quarter, 1, is the start's key and gets no sample label; 2, 3 and 4 do.
    QTest::newRow("5 samples") << 5
        << LabelsAt{{1, "08:15:00"}, {2, "07:02:00"}, {3, "07:03:00"}, {4, "07:04:00"}};
    QTest::newRow("2 samples") << 2 << LabelsAt{{1, "08:15:00"}};
    QTest::newRow("1 sample") << 1 << LabelsAt{};
}

void ChartsTest::historyTickLabels()
{
    QFETCH(int, samples);
    QFETCH(LabelsAt, shown);
    QList<double> levels;
    for (int i = 0; i < samples; ++i)
        levels.append(80);
    const Records r = measurement(samplesAt(levels));
    Charts::OffscreenCharts charts;
    charts.plotHistory(r.header, r.data, 0);

    QMap<double, QString> expected;
    // The expected map is keyed by double, as the ticker's is.
    for (auto it = shown.cbegin(); it != shown.cend(); ++it)
        expected.insert(it.key(), it.value());
    QCOMPARE(tickLabels(charts.plot(Kind::History)->xAxis), expected);

    // Drawn, the axis carries those ticks alone.
    QCustomPlot *plot = charts.plot(Kind::History);
    // Rendering makes the axis compute its ticks; a text ticker yields ticks only at its own keys
    // inside the range.
    plot->toPixmap(550, 200);
    QCOMPARE(plot->xAxis->tickVector().size(), expected.size());
}

void ChartsTest::profileSeries_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<QString>("taxa");
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("level");
    QTest::addColumn<double>("peak");

    // The history and the histogram draw the profile's series (which series
    // that is: tst_chartdata). sampleRow(…, 70): NR 71/101, Usuário Leq 73,
    // peak 102.
    QTest::newRow("NR-15") << 1 << "5" << "Lavg" << 71.0 << 101.0;
    QTest::newRow("Usuário, rate 3") << 2 << "3" << "Leq" << 73.0 << 102.0;
}

void ChartsTest::profileSeries()
{
    QFETCH(int, profile);
    QFETCH(QString, taxa);
    QFETCH(QString, name);
    QFETCH(double, level);
    QFETCH(double, peak);
    // One sample of 70, a period of 1 and the row's exchange rate.
    const Records r = measurement(samplesAt({70}), "1", taxa);
    Charts::OffscreenCharts charts;
    charts.plotHistory(r.header, r.data, profile);
    QCustomPlot *plot = charts.plot(Kind::History);
    QCOMPARE(plot->graph(0)->name(), name);
    QCOMPARE(graphPoints(plot->graph(0)), (Points{{0, level}}));
    QCOMPARE(graphPoints(plot->graph(1)), (Points{{0, peak}}));

    // The histogram counts the same level column.
    charts.plotHistogram(r.header, r.data, profile);
    // With one sample and period 1, the class holding the level gets 1 and every other class 0;
    // indexOf finds that class, and bar index i is class i because the bars run in key order from
    // 1.
    const QVector<double> times = ChartData::histogramClassTimes({QString::number(level)}, 1);
    QCOMPARE(barPoints(charts.histogramBars()).at(times.indexOf(1)).second, 1.0);
}

void ChartsTest::histogramBars()
{
    // Period 2: the three 85s fall in the class labelled 85 (key 6) and give 6, the 62.5 in the
    // class labelled 60 (key 1) gives 2, and the 40 lies below every class.
    const Records r = measurement(samplesAt({85, 85, 85, 62.5, 40}), "2");
    Charts::OffscreenCharts charts;
    charts.plotHistogram(r.header, r.data, 0);
    QCustomPlot *plot = charts.plot(Kind::Histogram);

    QCOMPARE(plot->plottableCount(), 1);
    // The plot holds only the bars the charts track, and they are of the CustomBars class.
    QCOMPARE(plot->plottable(0), static_cast<QCPAbstractPlottable *>(charts.histogramBars()));
    QCOMPARE(plot->plottable(0)->metaObject()->className(), "CustomBars");
    Points expected;
    for (int key = 1; key <= 17; ++key)
        expected.append({double(key), key == 6 ? 6.0 : key == 1 ? 2.0 : 0.0});
    QCOMPARE(barPoints(charts.histogramBars()), expected);
    QCOMPARE(charts.histogramBars()->width(), 0.7);

    QMap<double, QString> labels;
    // 55 + 5 key equals 60 + 5c with c = key - 1.
    for (int key = 1; key <= 17; ++key)
        labels.insert(key, QString::number(55 + 5 * key));
    QCOMPARE(tickLabels(plot->xAxis), labels);
    QCOMPARE(range(plot->xAxis), Range(0, 18));
    QCOMPARE(plot->yAxis->range().lower, 0.0);
    // Tallest class 6, plus 30 %: 7.8.
    QVERIFY(qFuzzyCompare(plot->yAxis->range().upper, 7.8));

    // Redrawing deletes the old bars.
    QPointer<CustomBars> old = charts.histogramBars();
    charts.plotHistogram(r.header, r.data, 1);
    QVERIFY(old.isNull());
    QCOMPARE(plot->plottableCount(), 1);
}

void ChartsTest::histogramOfQuietMeasurementKeepsRange()
{
    Charts::OffscreenCharts charts;
    QCustomPlot *plot = charts.plot(Kind::Histogram);
    const Records loud = measurement(samplesAt({90, 90}), "5");
    charts.plotHistogram(loud.header, loud.data, 0);
    // Two samples of 90 at period 5 make a tallest class of 10, so 0 to 13.
    QCOMPARE(range(plot->yAxis), Range(0, 13));

    // Samples all below the first class, and a period that is not a number, both give 17 bars of
    // 0; with nothing above 0, setBarValueRange leaves 0 to 13 in place.
    for (const Records &r : {measurement(samplesAt({40, 57.4, 50})),
                             measurement(samplesAt({80, 90}), "cinco")}) {
        charts.plotHistogram(r.header, r.data, 0);
        const Points bars = barPoints(charts.histogramBars());
        QCOMPARE(bars.size(), 17);
        for (const auto &bar : bars)
            QCOMPARE(bar.second, 0.0);
        QCOMPARE(range(plot->yAxis), Range(0, 13));
    }
}

void ChartsTest::bandBars()
{
    QStringList ruido;
    for (int i = 0; i < 11; ++i)
        ruido.append(QString::number(60 + 2.5 * i));
    ruido[4] = QStringLiteral("x"); // does not convert: a bar of 0
    const Records r = measurement(samplesAt({80}), "1", "5", elevenBands(), ruido);
    // Eleven bands plus the record's placeholder.
    QCOMPARE(r.data.freq().size(), 12);
    Charts::OffscreenCharts charts;
    charts.plotBands(r.data);
    QCustomPlot *plot = charts.plot(Kind::Bands);

    Points expected;
    QMap<double, QString> labels;
    for (int k = 1; k <= 11; ++k) {
        // Key k holds 60 + 2.5 (k - 1) and the label of band k - 1; the tallest, 85 at key 11,
        // sets a top of 110.5.
        expected.append({double(k), k == 5 ? 0.0 : 60 + 2.5 * (k - 1)});
        labels.insert(k, elevenBands().at(k - 1));
    }
    QCOMPARE(barPoints(charts.bandBars()), expected);
    QCOMPARE(charts.bandBars()->width(), 0.4);
    QCOMPARE(charts.bandBars()->brush().color(), QColor(Qt::green));
    QCOMPARE(tickLabels(plot->xAxis), labels);
    QCOMPARE(range(plot->xAxis), Range(0, 12));
    QCOMPARE(plot->yAxis->range().lower, 0.0);
    QVERIFY(qFuzzyCompare(plot->yAxis->range().upper, 85 * 1.3));
}

void ChartsTest::bandsWithoutBandsDrawNothing()
{
    const Records r = measurement(samplesAt({80}), "1", "5", {}, {});
    // Only the placeholder: no keys and no bars.
    QCOMPARE(r.data.freq(), QVector<QString>{" "});
    Charts::OffscreenCharts charts;
    QCustomPlot *plot = charts.plot(Kind::Bands);
    // Taken before the drawing, since with no level the value range must not move.
    const Range before = range(plot->yAxis);
    charts.plotBands(r.data);
    QVERIFY(barPoints(charts.bandBars()).isEmpty());
    // keys.size() is 0, so 0 to 1.
    QCOMPARE(range(plot->xAxis), Range(0, 1));
    QCOMPARE(range(plot->yAxis), before);
}

void ChartsTest::printStyles_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("xTickPoints");

    // The x tick size each print style sets: 7 for the history, 6 and 5 for the bar charts.
    QTest::newRow("history") << Kind::History << 7;
    QTest::newRow("histogram") << Kind::Histogram << 6;
    QTest::newRow("bands") << Kind::Bands << 5;
}

void ChartsTest::printStyles()
{
    QFETCH(Kind, kind);
    QFETCH(int, xTickPoints);
    const Records r = measurement(samplesAt({70, 80, 90, 100}));
    Charts::OffscreenCharts charts;
    QCustomPlot *plot = charts.plot(kind);
    // Samples the background at pixel (1, 1) of a fresh 200 x 100 rendering.
    auto corner = [plot] { return plot->toPixmap(200, 100).toImage().pixelColor(1, 1); };

    charts.draw(kind, r.header, r.data, 0, Style::Screen);
    QCOMPARE(corner(), QColor(Qt::black));
    QCOMPARE(plot->yAxis->tickLabelColor(), QColor(Qt::white));
    QCOMPARE(plot->yAxis->basePen().color(), QColor(Qt::white));
    QCOMPARE(plot->xAxis->tickLabelFont().pointSize(), 10);

    // Print is drawn over a dark chart, so every colour checked here must have changed.
    charts.draw(kind, r.header, r.data, 0, Style::Print);
    QCOMPARE(corner(), QColor(Qt::white));
    for (QCPAxis *axis : {plot->xAxis, plot->yAxis}) {
        QCOMPARE(axis->basePen().color(), QColor(Qt::black));
        QCOMPARE(axis->tickPen().color(), QColor(Qt::black));
        QCOMPARE(axis->tickLabelColor(), QColor(Qt::black));
    }
    QCOMPARE(plot->yAxis->subTickPen().color(), QColor(Qt::black));
    QCOMPARE(plot->yAxis->labelColor(), QColor(Qt::black));
    QCOMPARE(plot->yAxis->labelFont().pointSize(), 7);
    QCOMPARE(plot->xAxis->tickLabelFont().pointSize(), xTickPoints);
    QCOMPARE(plot->yAxis->tickLabelFont().pointSize(), 7);
    // Only the bar charts restyle the x axis label; the history sets none.
    if (kind == Kind::History) {
        QCOMPARE(plot->legend->font().pointSize(), 7);
        QCOMPARE(plot->legend->textColor(), QColor(Qt::black));
        QCOMPARE(plot->graph(0)->pen().color(), QColor(Qt::green)); // the data keep their colours
    } else {
        CustomBars *bars = kind == Kind::Histogram ? charts.histogramBars() : charts.bandBars();
        QCOMPARE(bars->font().pointSize(), 7);
        QCOMPARE(plot->xAxis->labelColor(), QColor(Qt::black));
        QCOMPARE(plot->xAxis->labelFont().pointSize(), 7);
    }

    // The next drawing is dark again.
    charts.draw(kind, r.header, r.data, 1, Style::Screen);
    QCOMPARE(corner(), QColor(Qt::black));
    QCOMPARE(plot->yAxis->tickLabelColor(), QColor(Qt::white));
    QCOMPARE(plot->xAxis->tickLabelFont().pointSize(), 10);
}

void ChartsTest::legendStandsRightOfChart()
{
    const Records r = measurement(samplesAt({70, 80}));
    Charts::OffscreenCharts charts;
    charts.plotHistory(r.header, r.data, 0);
    QCustomPlot *plot = charts.plot(Kind::History);
    plot->toPixmap(550, 200); // lays the plot out at that size

    // placeHistoryLegend put a three-row grid in column 1 with the legend in the middle row, and
    // took it out of the axis rect's inset layout.
    auto *column = qobject_cast<QCPLayoutGrid *>(plot->plotLayout()->element(0, 1));
    QVERIFY(column);
    QCOMPARE(column->rowCount(), 3);
    QCOMPARE(column->element(1, 0), static_cast<QCPLayoutElement *>(plot->legend));
    QCOMPARE(plot->axisRect()->insetLayout()->elementCount(), 0);
    QVERIFY(plot->legend->visible());
    QCOMPARE(plot->legend->itemCount(), 2);
    const QRect chart = plot->axisRect()->outerRect();
    const QRect legend = plot->legend->outerRect();
    QVERIFY(legend.left() >= chart.right());
    // Centred vertically within 2 pixels, and narrow against the 550-pixel width.
    QVERIFY(qAbs(legend.center().y() - chart.center().y()) <= 2);
    QVERIFY(legend.width() < 110);
}

void ChartsTest::reportPicturesInOrder()
{
    const Records r = measurement(samplesAt({60, 75, 95, 110, 72, 88}), "1", "3");
    // Drawn on windowless plots of its own.
    const QList<QPicture> pictures = Charts::renderReportPictures(r.header, r.data);
    QCOMPARE(pictures.size(), 9);
    // Played back at their own resolution, as the chart's picture shows it.
    auto played = [](const QPicture &picture) {
        QImage image(550, 200, QImage::Format_RGB32);
        image.fill(Qt::gray);
        QPainter painter(&image);
        painter.scale(qreal(picture.logicalDpiX()) / image.logicalDpiX(),
                      qreal(picture.logicalDpiY()) / image.logicalDpiY());
        painter.drawPicture(0, 0, picture);
        return image;
    };
    for (const QPicture &p : pictures) {
        QCOMPARE(p.boundingRect(), QRect(0, 0, 550, 200));
        const QImage image = played(p);
        // White at opposite corners: the print background covers the picture's whole 550 x 200.
        QCOMPARE(image.pixelColor(1, 1), QColor(Qt::white));  // print style, from corner to corner
        QCOMPARE(image.pixelColor(548, 198), QColor(Qt::white));
    }

    // A fresh set of plots, drawn one chart at a time, must give the same pictures as the report,
    // so a report picture depends only on its kind, profile and measurement.
    Charts::OffscreenCharts single;
    int i = 0;
    for (Kind kind : {Kind::History, Kind::Histogram, Kind::Bands}) {
        // i follows the report order, kind by kind and profile by profile.
        for (int profile = 0; profile < 3; ++profile, ++i) {
            single.draw(kind, r.header, r.data, profile, Style::Print);
            QVERIFY2(played(pictures.at(i)) == played(single.picture(kind, QSize(550, 200))),
                     qPrintable(QString("picture %1").arg(i)));
        }
    }
    // The profiles differ in their levels, so their pictures differ; the bands do not.
    QVERIFY(played(pictures.at(0)) != played(pictures.at(1)));
    QVERIFY(played(pictures.at(3)) != played(pictures.at(4)));
    QVERIFY(played(pictures.at(6)) == played(pictures.at(8)));
}

void ChartsTest::hiddenPlotIsDrawnWhenShown()
{
    const Records r = measurement(samplesAt({70, 80, 90, 85}));
    QCustomPlot history, histogram, bands;
    // Plots owned by the test, as widgets on screen would be; MeasurementCharts only draws on
    // them.
    Charts::MeasurementCharts charts(&history, &histogram, &bands);
    history.resize(400, 200);
    // Shown once and hidden again, so the plot has a window and a size but isVisible is false when
    // it is drawn.
    history.show();
    QVERIFY(QTest::qWaitForWindowExposed(&history));
    history.hide();
    // Hidden, so refresh only sets the pending flag and nothing is replotted.
    charts.plotHistory(r.header, r.data, 0);

    auto greenPixels = [&history] {
        // Counts pure green pixels in a grab of the widget, which paints its last replotted
        // buffer.
        const QImage image = history.grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y) == QColor(Qt::green);
        }
        return count;
    };
    // No green yet: the level graph was never replotted.
    QCOMPARE(greenPixels(), 0);
    history.show();
    // The Show reaches ReplotOnShow, which replots; QTRY_VERIFY waits for the repaint.
    QTRY_VERIFY(greenPixels() > 100);

    // A visible plot is replotted at once.
    const QImage before = history.grab().toImage();
    const Records other = measurement(samplesAt({100, 60, 100, 60}));
    charts.plotHistory(other.header, other.data, 0);
    // Visible now, so refresh replots at once and the grab changes without any Show.
    QVERIFY(history.grab().toImage() != before);
}

QTEST_MAIN(ChartsTest)
#include "tst_charts.moc"
