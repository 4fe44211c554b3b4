// The whole PDF report of a long measurement against the bare cost of its
// drawing: the same strings, pictures and lines drawn with a plain QPainter
// on an identically set-up PDF printer. Prints figures; asserts nothing.
//
//   bench_report [--samples N] [--runs N] [--profiles 111] [--cli N]
//
// --cli N (default 50, 0 for none) also times dosedesk-cli report over N
// generated measurements of a working day each, pinned to one core.
//
// The bare drawing is taken from the report itself: a printer whose paint
// engine records every text item, picture, line, shape (the charts' vector
// drawing) and page break, with the pen, brush and transform of each,
// replays them afterwards, so both sides draw exactly the same content.
#include "data/fixtures.h"
#include "report/pages/reportpages.h"
#include "viewer/charts/measurementcharts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPainter>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextItem>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include <sys/resource.h>

namespace {

// One drawing operation as the paint engine received it, with the state it
// was drawn in.
struct Op
{
    // Each recorded drawing call is one of the first nine kinds. State carries the pen, brush and
    // transform in force from that point on, and Page marks a break between two pages.
    enum Kind { Text, Pixmap, Lines, Rects, Path, Polygon, Polyline, Points, Ellipse, State, Page };
    explicit Op(Kind k) : kind(k) {}
    Kind kind;
    QPointF at;
    QString text;
    QFont font;
    QRectF rect;
    QPixmap pixmap;
    QVector<QLineF> lines;
    QVector<QRectF> rects;
    QPainterPath path;
    QPolygonF polygon;
    // Only Polygon ops use this; it follows the polygon mode the engine was given.
    Qt::FillRule fillRule = Qt::OddEvenFill;
    QPen pen;
    QBrush brush;
    QTransform transform;
};

class RecordingEngine : public QPaintEngine
{
public:
    // AllFeatures tells QPainter that the engine handles every feature itself, so calls arrive as
    // they were made instead of being broken down by QPainter's fallbacks. ops is the vector every
    // call is appended to and must outlive the engine.
    explicit RecordingEngine(QVector<Op> &ops)
        : QPaintEngine(QPaintEngine::AllFeatures), m_ops(ops)
    {
    }
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &state) override
    {
        // Pen, brush and transform are stored together whenever any of them changes, so a replay
        // sets all three at once. Fonts are not State ops; each text item carries its own font.
        if (state.state() & (DirtyPen | DirtyBrush | DirtyTransform)) {
            Op op(Op::State);
            op.pen = state.pen();
            op.brush = state.brush();
            op.transform = state.transform();
            m_ops.append(op);
        }
    }
    // The source rectangle is not kept; the replay draws the whole pixmap into r.
    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &) override
    {
        Op op(Op::Pixmap);
        op.rect = r;
        op.pixmap = pm;
        m_ops.append(op);
    }
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        Op op(Op::Text);
        op.at = p;
        op.text = item.text();
        op.font = item.font();
        m_ops.append(op);
    }
    void drawLines(const QLineF *lines, int count) override
    {
        Op op(Op::Lines);
        op.lines = QVector<QLineF>(lines, lines + count);
        m_ops.append(op);
    }
    // Integer lines are widened to QLineF so that the replay has only one kind of line op.
    void drawLines(const QLine *lines, int count) override
    {
        Op op(Op::Lines);
        for (int i = 0; i < count; ++i)
            op.lines.append(QLineF(lines[i]));
        m_ops.append(op);
    }
    void drawRects(const QRectF *rects, int count) override
    {
        Op op(Op::Rects);
        op.rects = QVector<QRectF>(rects, rects + count);
        m_ops.append(op);
    }
    void drawPath(const QPainterPath &path) override
    {
        Op op(Op::Path);
        op.path = path;
        m_ops.append(op);
    }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        // Polyline mode becomes its own kind. Winding mode is kept as WindingFill, and every other
        // polygon mode is replayed with odd-even fill.
        Op op(mode == PolylineMode ? Op::Polyline : Op::Polygon);
        op.polygon = QPolygonF(QVector<QPointF>(points, points + count));
        op.fillRule = mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill;
        m_ops.append(op);
    }
    void drawPoints(const QPointF *points, int count) override
    {
        Op op(Op::Points);
        op.polygon = QPolygonF(QVector<QPointF>(points, points + count));
        m_ops.append(op);
    }
    void drawEllipse(const QRectF &r) override
    {
        Op op(Op::Ellipse);
        op.rect = r;
        m_ops.append(op);
    }
    Type type() const override { return QPaintEngine::User; }

private:
    QVector<Op> &m_ops;
};

// A PDF printer (for its page metrics) whose painting is recorded instead.
class RecordingPrinter : public QPrinter
{
public:
    // PrinterResolution, PDF output and A4 give the report the same page metrics as the printer in
    // drawBare.
    RecordingPrinter()
        : QPrinter(QPrinter::PrinterResolution), m_engine(ops)
    {
        setOutputFormat(QPrinter::PdfFormat);
        setPageSize(QPageSize(QPageSize::A4));
    }
    // QPainter asks the device for its paint engine, so everything painted on this printer goes to
    // the recorder. The const_cast is needed because the override must be const.
    QPaintEngine *paintEngine() const override { return const_cast<RecordingEngine *>(&m_engine); }
    // No real page is made: the break is only recorded, and returning true lets the report carry
    // on.
    bool newPage() override
    {
        ops.append(Op(Op::Page));
        return true;
    }
    // Declared before m_engine, so it is constructed first and the engine's reference to it is
    // valid from the start.
    QVector<Op> ops;

private:
    RecordingEngine m_engine;
};

// Replays the ops onto a real PDF printer, set up as RecordingPrinter is, and writes the result to
// file. This measures the bare cost of drawing the same content.
void drawBare(const QVector<Op> &ops, const QString &file)
{
    QPrinter printer(QPrinter::PrinterResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setOutputFileName(file);
    QPainter painter(&printer);
    painter.setRenderHint(QPainter::LosslessImageRendering); // as the report stores its logo
    for (const Op &op : ops) {
        switch (op.kind) {
        case Op::State:
            painter.setPen(op.pen);
            painter.setBrush(op.brush);
            // The recorded transform replaces the painter's own, since it is the full transform
            // the engine saw.
            painter.setTransform(op.transform);
            break;
        case Op::Text:
            // The font is set only when it differs from the current one, so an unchanged font
            // costs nothing.
            if (painter.font() != op.font)
                painter.setFont(op.font);
            painter.drawText(op.at, op.text);
            break;
        case Op::Pixmap:
            painter.drawPixmap(op.rect, op.pixmap, QRectF(op.pixmap.rect()));
            break;
        case Op::Lines:
            painter.drawLines(op.lines);
            break;
        case Op::Rects:
            painter.drawRects(op.rects);
            break;
        case Op::Path:
            painter.drawPath(op.path);
            break;
        case Op::Polygon:
            painter.drawPolygon(op.polygon, op.fillRule);
            break;
        case Op::Polyline:
            painter.drawPolyline(op.polygon);
            break;
        case Op::Points:
            painter.drawPoints(op.polygon);
            break;
        case Op::Ellipse:
            painter.drawEllipse(op.rect);
            break;
        case Op::Page:
            // The first page needs no break, because the printer starts on it when the painter
            // begins.
            printer.newPage();
            break;
        }
    }
}

// Runs work the given number of times and returns the fastest run in milliseconds. With runs of 0
// it would return 1e300, which main prevents by keeping runs at 1 or more.
double bestOf(int runs, const std::function<void()> &work)
{
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// ru_maxrss is the peak resident size of the process so far, reported in KiB on Linux. It never
// falls, so it has to be read right after the part being measured.
long peakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Returns the CPU time of children that have been waited for. Taking the difference before and
// after one run gives that child's cost.
double childCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// dosedesk-cli report over `count` measurements of a working day (540
// samples), all profiles, on one core. False when the run failed.
bool benchCli(int count, const QString &dir)
{
    QStringList args{QStringLiteral("report")};
    for (int i = 0; i < count; ++i) {
        Fixtures::MeasurementOptions options;
        // Distinct seeds from 100 to 100 + count - 1 make each measurement different.
        options.seed = quint32(100 + i);
        options.identification = true;
        args << Fixtures::writeMeasurement(dir + QStringLiteral("/archive"), options);
    }
    // Every measurement path is an argument, and the output directory follows them all.
    args << QStringLiteral("--out-dir") << dir + QStringLiteral("/pdf");

    QString program = QStringLiteral(DOSEDESK_CLI);
    const QString taskset = QStandardPaths::findExecutable(QStringLiteral("taskset"));
    // When taskset is found, the command becomes taskset -c 0 <cli> report ..., which pins the
    // child to core 0. Without it the cli runs unpinned, and the summary line leaves out "one
    // core".
    if (!taskset.isEmpty()) {
        args.prepend(program);
        args = QStringList{QStringLiteral("-c"), QStringLiteral("0")} + args;
        program = taskset;
    }
    const double cpuBefore = childCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    QProcess cli;
    cli.start(program, args);
    // waitForFinished(-1) waits with no timeout; success needs a normal exit with exit code 0.
    const bool ok = cli.waitForFinished(-1) && cli.exitStatus() == QProcess::NormalExit && cli.exitCode() == 0;
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double cpu = childCpuSeconds() - cpuBefore;
    if (!ok) {
        fprintf(stderr, "bench_report: dosedesk-cli failed: %s\n", cli.readAllStandardError().constData());
        return false;
    }
    printf("dosedesk-cli report over %d measurements (540 samples, all profiles)%s\n", count,
           taskset.isEmpty() ? "" : ", one core");
    printf("  wall time                        %10.2f s\n", seconds);
    // For example, 50 reports in 20 s of wall time gives 2.50 reports per second.
    printf("  reports per second               %10.2f   (%.2f per CPU second)\n", count / seconds, count / cpu);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int samples = 10000;
    int runs = 3;
    int cliMeasurements = 50;
    QString selection = QStringLiteral("111");
    const QStringList args = app.arguments();
    // Options are read in pairs. A final option with no value is ignored, and so is any unknown
    // option together with the word after it.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--samples"))
            samples = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--profiles"))
            selection = args[i + 1];
        else if (args[i] == QLatin1String("--cli"))
            cliMeasurements = std::max(0, args[i + 1].toInt());
    }
    // Each of the three characters switches one profile on when it is 1. A shorter string leaves
    // the missing profiles off, so "10" gives true, false, false.
    const QVector<bool> profiles{selection.mid(0, 1) == QLatin1String("1"), selection.mid(1, 1) == QLatin1String("1"), selection.mid(2, 1) == QLatin1String("1")};

    QTemporaryDir dir;
    Fixtures::MeasurementOptions options;
    options.samples = samples;
    options.identification = true;
    options.observacoes = QStringLiteral("Linha 1\nLinha 2\nLinha 3");
    const QString base = Fixtures::writeMeasurement(dir.path(), options);
    // An empty path means the fixture could not be written.
    if (base.isEmpty()) {
        fputs("bench_report: could not write the measurement\n", stderr);
        return 1;
    }

    ReportPages report;
    // Timed on its own; report keeps the last measurement read for the steps that follow.
    const double readMs = bestOf(runs, [&] { report.readMeasurement(base); });
    // The measurement's own charts, as the viewer records them: every
    // sample a point of the level history.
    QList<QPicture> pictures;
    const double chartsMs = bestOf(runs, [&] {
        // The same measurement is passed as both arguments.
        pictures = Charts::renderReportPictures(report.measurement(), report.measurement());
    });

    // One report first, alone: the peak memory is the report's own.
    const QString reportFile = dir.path() + QStringLiteral("/report.pdf");
    // Written once before anything else, so the RSS read next covers one whole report and nothing
    // more.
    bool written = report.writeReport(reportFile, pictures, profiles) == ReportPages::Outcome::Written;
    const long rssAfterReport = peakRssKiB();

    // The content, recorded once from the report itself.
    RecordingPrinter recorder;
    // The report paints onto the recording printer, which fills recorder.ops with its drawing
    // calls and page breaks.
    report.paint(recorder, pictures, profiles);
    // Pages are the page breaks plus one, because the first page has no break.
    int pages = 1;
    int texts = 0;
    for (const Op &op : recorder.ops) {
        pages += op.kind == Op::Page;
        texts += op.kind == Op::Text;
    }

    // Report and bare drawing take turns, so that both see the same machine.
    const QString bareFile = dir.path() + QStringLiteral("/bare.pdf");
    double reportMs = 1e300;
    double bareMs = 1e300;
    // Each round times one report and one bare replay back to back and keeps the best of each, so
    // a slow spell on the machine affects both sides.
    for (int r = 0; r < runs; ++r) {
        reportMs = std::min(reportMs, bestOf(1, [&] {
            // The &= keeps written false once any run has failed.
            written &= report.writeReport(reportFile, pictures, profiles) == ReportPages::Outcome::Written;
        }));
        bareMs = std::min(bareMs, bestOf(1, [&] { drawBare(recorder.ops, bareFile); }));
    }

    if (!written) {
        fputs("bench_report: the report was not written\n", stderr);
        return 1;
    }
    printf("PDF report of %d samples, profiles %s: %d pages, %d strings (best of %d runs)\n", samples,
           qPrintable(selection), pages, texts, runs);
    printf("  reading the three files          %10.1f ms\n", readMs);
    printf("  recording the nine charts        %10.1f ms\n", chartsMs);
    printf("  report (writeReport)             %10.1f ms\n", reportMs);
    printf("  bare QPainter, same content      %10.1f ms\n", bareMs);
    printf("  ratio report / bare              %10.2f   (target < 1.5)\n", reportMs / bareMs);
    // Based on the best time: for example, 12 pages in 240 ms gives 50.0 pages per second.
    printf("  pages per second                 %10.1f\n", pages / (reportMs / 1000));
    printf("  PDF size                         %10lld bytes (bare: %lld)\n", QFileInfo(reportFile).size(),
           QFileInfo(bareFile).size());
    // Dividing KiB by 1024 gives MiB.
    printf("  peak RSS of the report           %10.1f MiB (the whole process: reading, pictures, PDF)\n", rssAfterReport / 1024.0);
    fflush(stdout);

    // The cli part runs only when --cli is above 0, and a cli failure makes the whole bench fail.
    if (cliMeasurements > 0 && !benchCli(cliMeasurements, dir.path()))
        return 1;
    return 0;
}
