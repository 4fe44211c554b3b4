// chart BASEPATH --kind ... --out FILE: one of the viewer's charts as PNG or PDF.
#include "cli/command.h"
#include "cli/inputfile.h"

#include "data/medicao.h"
#include "platform/atomicfile.h"
#include "viewer/charts/measurementcharts.h"

#include <qcustomplot.h>

namespace {

// Each option takes a value and has an empty description; the help text for the options is in the
// details string of chartCommand, not in the parser.
const QCommandLineOption kKind(QStringLiteral("kind"), QString(), QStringLiteral("KIND"));
const QCommandLineOption kProfile(QStringLiteral("profile"), QString(), QStringLiteral("PROFILE"));
const QCommandLineOption kStyle(QStringLiteral("style"), QString(), QStringLiteral("STYLE"));
const QCommandLineOption kSize(QStringLiteral("size"), QString(), QStringLiteral("WxH"));
const QCommandLineOption kOut(QStringLiteral("out"), QString(), QStringLiteral("FILE"));

// The upper bound for either side of --size, used both by parseSize and in the usage message, so
// the two always agree.
constexpr int kMaxSide = 10000;

void chartOptions(QCommandLineParser &parser)
{
    parser.addOptions({kKind, kProfile, kStyle, kSize, kOut});
}

// "550x200" as a size, each side 1 to kMaxSide; invalid otherwise.
QSize parseSize(const QString &text)
{
    // Splits on a lowercase 'x' only: "550X200" gives one part and "550x200x1" gives three, and
    // both are refused. Example: "550x200" gives ["550", "200"] and then QSize(550, 200).
    const QStringList parts = text.split(QLatin1Char('x'));
    if (parts.size() != 2)
        return QSize();
    bool okW = false, okH = false;
    // toInt fails on an empty or non-numeric part, so "x200" or "550x" leaves okW or okH false.
    const int w = parts.at(0).toInt(&okW), h = parts.at(1).toInt(&okH);
    // A default-constructed QSize is invalid, and runChart tests for exactly that with isValid to
    // tell the user about a bad --size.
    if (!okW || !okH || w < 1 || h < 1 || w > kMaxSide || h > kMaxSide)
        return QSize();
    return QSize(w, h);
}

// The picture as PNG, or as PDF for a name ending in .pdf; *why gets the
// reason of a failure.
bool writePicture(QCustomPlot *plot, const QSize &size, const QString &path, QString *why)
{
    // The result is true only when opening, drawing and commit all succeed, checked in that order
    // with short-circuiting, so a failed open never draws.
    AtomicFile file(path);
    bool written = false;
    // The suffix test ignores case, so "OUT.PDF" also gives a PDF; every other name, with any
    // extension or none, gives a PNG.
    if (path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        // The PDF writer opens the file by name and reports success on a
        // full disk: the commit checks the document's end.
        written = file.open() && plot->savePdf(file.temporaryPath(), size.width(), size.height())
            && file.commit(AtomicFile::Ending::PdfTrailer);
    } else {
        // A failed encoding may be a failed write: finishing the file then
        // tells the system's reason.
        written = file.open()
            && (plot->toPixmap(size.width(), size.height(), 1.0).save(file.device(), "PNG")
                    ? file.commit()
                    : (file.finish(), false));
    }
    *why = file.errorString();
    return written;
}

// Every option is checked before any file is read, so a usage error returns ExitUsage without
// touching the input. Then the measurement is read, the chart drawn and the picture written.
int runChart(const QCommandLineParser &parser)
{
    const QString cmd = QStringLiteral("chart");
    const QStringList args = parser.positionalArguments();
    if (args.size() != 1)
        return usageError(cmd, QStringLiteral("expects one BASEPATH"));

    const QString kind = parser.value(kKind);
    // An unset --kind gives an empty value, which is not a key of this map, so the message then
    // asks for the option instead of naming a bad value.
    const QMap<QString, Charts::Kind> kinds{{QStringLiteral("history"), Charts::Kind::History},
                                            {QStringLiteral("histogram"), Charts::Kind::Histogram},
                                            {QStringLiteral("bands"), Charts::Kind::Bands}};
    if (!kinds.contains(kind))
        return usageError(cmd, kind.isEmpty() ? QStringLiteral("expects --kind history, histogram or bands")
                                              : QStringLiteral("bad value for --kind: %1").arg(kind));
    // The profile is passed to draw as its index in this list: nho 0, nr 1, usuario 2. Without
    // --profile the first one is used, so "--profile nr" gives 1 and no option gives 0.
    const QStringList profiles{QStringLiteral("nho"), QStringLiteral("nr"), QStringLiteral("usuario")};
    const QString profileName = parser.isSet(kProfile) ? parser.value(kProfile) : profiles.first();
    const int profile = profiles.indexOf(profileName);
    if (profile < 0)
        return usageError(cmd, QStringLiteral("bad value for --profile: %1").arg(profileName));
    const QString styleName = parser.isSet(kStyle) ? parser.value(kStyle) : QStringLiteral("print");
    if (styleName != QLatin1String("print") && styleName != QLatin1String("screen"))
        return usageError(cmd, QStringLiteral("bad value for --style: %1").arg(styleName));
    // The default of 550x200 is used only when --size is absent; a given but malformed size yields
    // an invalid QSize and the usage error below.
    const QSize size = parser.isSet(kSize) ? parseSize(parser.value(kSize)) : QSize(550, 200);
    if (!size.isValid())
        return usageError(cmd, QStringLiteral("--size must be WIDTHxHEIGHT, each 1 to %1").arg(kMaxSide));
    // parser.value is empty both when --out is unset and when it is given as an empty string, and
    // both are refused.
    const QString out = parser.value(kOut);
    if (out.isEmpty())
        return usageError(cmd, QStringLiteral("expects --out FILE"));

    Medicao header, data;
    // Any failure to read the measurement ends the command with ExitInput before anything is
    // drawn.
    if (!readMeasurement(cmd, nativeBasePath(args.first()), header, data))
        return ExitInput;

    // The viewer's drawing, on plots of no window.
    Charts::OffscreenCharts charts;
    // The same kind selects what draw renders and which plot is then taken from charts to be
    // written, so the two stay matched.
    const Charts::Kind chartKind = kinds.value(kind);
    charts.draw(chartKind, header, data, profile,
                styleName == QLatin1String("print") ? Charts::Style::Print : Charts::Style::Screen);
    QString why;
    // When AtomicFile gives no reason, the message names only the file.
    if (!writePicture(charts.plot(chartKind), size, out, &why)) {
        printError(cmd, why.isEmpty() ? QStringLiteral("cannot write %1").arg(out)
                                      : QStringLiteral("cannot write %1: %2").arg(out, why));
        return ExitOutput;
    }
    return ExitOk;
}

} // namespace

// Declaring it extern before the definition gives this namespace-scope const object external
// linkage, so commands.cpp can refer to it; a const object defined without extern would have
// internal linkage.
extern const Command chartCommand;
// The final true sets drawing, so the command runs under a QApplication, as command.h describes
// for commands that draw with widgets.
const Command chartCommand = {
    "chart", "BASEPATH --kind KIND --out FILE [OPTIONS]",
    "draw one of the viewer's charts of a measurement as PNG or PDF",
    "Draws the chart exactly as the viewer does and writes it to FILE: a PDF when\n"
    "FILE ends in .pdf, a PNG otherwise. Reads BASEPATH.head, .dat and .hist (BASEPATH\n"
    "may also be given with one of the three extensions); all three must exist.\n"
    "Needs no display.\n"
    "  --kind KIND         history, histogram or bands\n"
    "  --profile PROFILE   nho (default), nr or usuario; the bands are the same for all\n"
    "  --style STYLE       print (default, as in the report) or screen (the viewer's dark look)\n"
    "  --size WxH          picture size in pixels (default 550x200, as in the report)\n"
    "  --out FILE          where to write the picture\n",
    chartOptions, runChart, true};
