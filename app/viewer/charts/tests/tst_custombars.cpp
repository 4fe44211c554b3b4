// CustomBars drawn into an image: each value label lands beside its bar, on
// the side away from the key axis, centred on the bar and clear of it.
#include "viewer/charts/custombars.h"

#include <QTest>

namespace {

// A pixel counts as a colour only when that channel exceeds each of the other two by more than 80.
// Pure blue (0, 0, 255) passes; white, grey and blended edge pixels do not.
bool isBlue(QColor c) { return c.blue() - c.red() > 80 && c.blue() - c.green() > 80; }
bool isRed(QColor c) { return c.red() - c.blue() > 80 && c.red() - c.green() > 80; }
bool isGreen(QColor c) { return c.green() - c.red() > 80 && c.green() - c.blue() > 80; }

// Bounding box of the pixels that pass the test and lie outside `outside`.
template <typename Test>
QRect boxOf(const QImage &image, Test test, const QRect &outside = QRect())
{
    // The box starts null, and uniting with a null QRect gives the other rectangle, so the first
    // match sets it. An image with no match returns an invalid rectangle, which the tests check
    // with isValid().
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // outside defaults to an empty QRect whose contains() is false, so by default every
            // matching pixel counts.
            if (test(image.pixelColor(x, y)) && !outside.contains(x, y))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

enum Side { Bottom, Top, Left, Right };

QCPAxis *axis(QCustomPlot &plot, Side side)
{
    switch (side) {
    case Bottom: return plot.xAxis;
    case Top: return plot.xAxis2;
    case Left: return plot.yAxis;
    case Right: return plot.yAxis2;
    }
    // Reached only for a value outside the four sides.
    return nullptr;
}

} // namespace

// Lets Side be used as a QTest data column and read back with QFETCH.
Q_DECLARE_METATYPE(Side)

class CustomBarsTest : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void labelBesideBar_data();
    void labelBesideBar();
    void selectedBarsTakeTheDecoratorsLook();
};

void CustomBarsTest::defaults()
{
    QCustomPlot plot;
    auto *bars = new CustomBars(plot.xAxis, plot.yAxis); // the plot owns it
    QCOMPARE(bars->textAlignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    QCOMPARE(bars->spacing(), 5.0);
    QCOMPARE(bars->font(), QFont("Arial", 12));
    QCOMPARE(QString(bars->metaObject()->className()), QStringLiteral("CustomBars"));
}

void CustomBarsTest::labelBesideBar_data()
{
    QTest::addColumn<Side>("keySide");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("label");

    QTest::newRow("bottom axis, 12.5") << Bottom << 12.5 << "12.5";
    QTest::newRow("bottom axis, 6") << Bottom << 6.0 << "6";
    QTest::newRow("bottom axis, seven digits") << Bottom << 1234567.0 << "1.23457e+06";
    QTest::newRow("top axis") << Top << 93.4 << "93.4";
    QTest::newRow("left axis") << Left << 93.4 << "93.4";
    QTest::newRow("right axis") << Right << 7.0 << "7";
}

void CustomBarsTest::labelBesideBar()
{
    QFETCH(Side, keySide);
    QFETCH(double, value);
    QFETCH(QString, label);

    // The value axis is perpendicular to the key axis: Bottom and Top keys pair with the left
    // axis, Left and Right keys with the bottom axis.
    const Side valueSide = keySide == Bottom || keySide == Top ? Left : Bottom;
    QCustomPlot plot;
    QCPAxis *keyAxis = axis(plot, keySide);
    QCPAxis *valueAxis = axis(plot, valueSide);
    keyAxis->setVisible(true);
    keyAxis->setRange(0, 2);
    // A value range of 2.5 times the value makes the bar fill 40% of the value axis and leaves
    // room beyond its end for the label; for 6 the range is 0..15.
    valueAxis->setRange(0, 2.5 * value);
    // Bars grow away from their key axis.
    valueAxis->setRangeReversed(keySide == Top || keySide == Right);

    auto *bars = new CustomBars(keyAxis, valueAxis);
    bars->setPen(QPen(Qt::red));   // the label is written with the bar's pen
    bars->setBrush(QBrush(Qt::blue));
    // With antialiasing off, bar and glyph pixels keep pure colours, so the colour tests find
    // sharp boxes.
    bars->setAntialiased(false);
    // On a key range of 0..2, a width of 0.5 makes the bar a quarter of the key axis, centred at
    // key 1.
    bars->setWidth(0.5);
    bars->addData(1, value);

    const QImage image = plot.toPixmap(400, 300).toImage();
    const QRect bar = boxOf(image, isBlue);
    QVERIFY(bar.isValid());
    // The bar's outline is drawn with the same red pen, so a 2 px band around the blue fill is
    // excluded. This keeps the outline from being taken for the label.
    const QRect text = boxOf(image, isRed, bar.adjusted(-2, -2, 2, 2));
    QVERIFY2(text.isValid(), "no label drawn");

    // Measured with Arial 12, the font the defaults test expects. The seven-digit row expects the
    // label "1.23457e+06", six significant digits in exponent form.
    const int expectedWidth = QFontMetrics(QFont("Arial", 12)).boundingRect(label).width();
    QVERIFY2(qAbs(text.width() - expectedWidth) <= 3,
             qPrintable(QString("label %1 px wide, \"%2\" is %3 px").arg(text.width()).arg(label).arg(expectedWidth)));

    // Clear of the bar by about the 5 px spacing, centred on it.
    int gap = -1;
    // The gap is measured on the side away from the key axis. With a Bottom key the bar grows
    // upward and the label sits above it, so the gap is bar.top() minus text.bottom().
    switch (keySide) {
    case Bottom: gap = bar.top() - text.bottom(); break;
    case Top: gap = text.top() - bar.bottom(); break;
    case Left: gap = text.left() - bar.right(); break;
    case Right: gap = bar.left() - text.right(); break;
    }
    // The range 4..12 allows for the font's bearing around the 5 px spacing.
    QVERIFY2(gap >= 4 && gap <= 12, qPrintable(QString("gap %1 px").arg(gap)));
    // Centring is checked only along the key direction, within 2 px.
    if (keySide == Bottom || keySide == Top)
        QVERIFY(qAbs(text.center().x() - bar.center().x()) <= 2);
    else
        QVERIFY(qAbs(text.center().y() - bar.center().y()) <= 2);
}

void CustomBarsTest::selectedBarsTakeTheDecoratorsLook()
{
    QCustomPlot plot;
    plot.xAxis->setRange(0, 3);
    plot.yAxis->setRange(0, 20);
    auto *bars = new CustomBars(plot.xAxis, plot.yAxis);
    bars->setPen(QPen(Qt::blue));
    bars->setBrush(QBrush(Qt::blue));
    bars->setAntialiased(false);
    bars->selectionDecorator()->setPen(QPen(Qt::green));
    bars->selectionDecorator()->setBrush(QBrush(Qt::green));
    bars->setSelectable(QCP::stMultipleDataRanges);
    bars->addData({1, 2}, {10, 10});
    // A QCPDataRange excludes its end, so (1, 2) holds only index 1, the bar at key 2. That bar
    // takes the green decorator look; the bar at key 1 stays blue.
    bars->setSelection(QCPDataSelection(QCPDataRange(1, 2)));

    const QImage image = plot.toPixmap(400, 300).toImage();
    const QRect plain = boxOf(image, isBlue);
    const QRect selected = boxOf(image, isGreen);
    QVERIFY(plain.isValid() && selected.isValid());
    // The label follows its bar's pen, so the plain bar's label is blue and the selected one's is
    // green. Both boxes stay over their own bar, and the green one must lie wholly to the right.
    QVERIFY(selected.left() > plain.right());
}

QTEST_MAIN(CustomBarsTest)
#include "tst_custombars.moc"
