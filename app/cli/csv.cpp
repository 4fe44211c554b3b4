// csv BASEPATH [--excel] [--out FILE]: the sample series for spreadsheets.
#include "cli/command.h"
#include "cli/inputfile.h"

#include "data/measurementfileset.h"
#include "data/medicao.h"
#include "platform/atomicfile.h"
#include "viewer/samplecsv.h"

namespace {

const QCommandLineOption kOut(QStringLiteral("out"), QString(), QStringLiteral("FILE"));
const QCommandLineOption kExcel(QStringLiteral("excel"));

void csvOptions(QCommandLineParser &parser)
{
    parser.addOptions({kOut, kExcel});
}

int runCsv(const QCommandLineParser &parser)
{
    const QString cmd = QStringLiteral("csv");
    const QStringList args = parser.positionalArguments();
    if (args.size() != 1)
        return usageError(cmd, QStringLiteral("expects one BASEPATH"));
    // Refused before any file is read, so this usage error does not depend on the input.
    if (parser.isSet(kOut) && parser.value(kOut).isEmpty())
        return usageError(cmd, QStringLiteral("--out needs a file name"));

    // Only the samples file is opened: unlike dump and chart, this command neither needs nor
    // checks .head and .hist.
    const QByteArray nativeBase = nativeBasePath(args.first());
    const InputFile dat(nativeBase + MeasurementFileSet::samplesExtension);
    if (!dat.ok()) {
        printError(cmd, dat.error());
        return ExitInput;
    }
    Medicao data;
    // A file that passes InputFile's checks can still fail to parse as samples; that case also
    // exits with ExitInput.
    if (!data.readSamples(dat.path())) {
        printError(cmd, QStringLiteral("cannot read %1").arg(dat.path()));
        return ExitInput;
    }

    // The whole CSV is built in memory first, so nothing is printed or written when an earlier
    // step fails.
    const QByteArray csv = SampleCsv::toCsv(
        data, parser.isSet(kExcel) ? CsvWriter::Dialect::Excel : CsvWriter::Dialect::Standard);
    // Without --out the bytes go to standard output and no file is created.
    if (!parser.isSet(kOut)) {
        printOut(csv);
        return ExitOk;
    }
    QString why;
    // On failure why holds the reason, which is printed after the file name.
    if (!AtomicFile::save(parser.value(kOut), csv, &why)) {
        printError(cmd, QStringLiteral("cannot write %1: %2").arg(parser.value(kOut), why));
        return ExitOutput;
    }
    return ExitOk;
}

} // namespace

extern const Command csvCommand;
const Command csvCommand = {
    "csv", "BASEPATH [--excel] [--out FILE]",
    "write the sample series of a measurement as CSV",
    "Writes the samples of BASEPATH.dat as CSV for spreadsheets (RFC 4180): a header\n"
    "row with the ten column names, one row per sample with the values as stored,\n"
    "fields quoted where they hold a comma, a quote or a line break, CR LF line ends,\n"
    "UTF-8. BASEPATH may also be given with one of the three extensions.\n"
    "  --excel             for a spreadsheet in a Portuguese or Spanish locale: \";\"\n"
    "                      between fields, \",\" as the decimal mark of numeric values,\n"
    "                      a UTF-8 byte-order mark; the same header row and rows\n"
    "  --out FILE          write to FILE instead of the standard output\n",
    csvOptions, runCsv};
