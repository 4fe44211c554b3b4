// dump BASEPATH: a measurement's three files as JSON.
#include "cli/command.h"
#include "cli/inputfile.h"
#include "cli/json.h"

#include "data/medicao.h"

namespace {

int runDump(const QCommandLineParser &parser)
{
    const QString cmd = QStringLiteral("dump");
    const QStringList args = parser.positionalArguments();
    if (args.size() != 1)
        return usageError(cmd, QStringLiteral("expects one BASEPATH"));
    Medicao record;
    // The same record is passed as both the header and the data, so one Medicao ends up holding
    // the header, the samples and the results; chart keeps these in two objects instead.
    if (!readMeasurement(cmd, nativeBasePath(args.first()), record, record))
        return ExitInput;

    JsonObject results;
    // The profile results come first, by index, and then six named values.
    for (int i = 0; i < Medicao::ProfileResultCount; ++i)
        results.add(Medicao::profileResultKeys().at(i), record.profileResult(i));
    results.add(QStringLiteral("freq"), record.freq());
    results.add(QStringLiteral("ruido"), record.ruido());
    results.add(QStringLiteral("exceedanceCount"), record.exceedanceCount());
    results.add(QStringLiteral("exceedanceTempo"), record.exceedanceTempo());
    results.add(QStringLiteral("exceedanceCountUser"), record.exceedanceCountUser());
    results.add(QStringLiteral("exceedanceTempoUser"), record.exceedanceTempoUser());

    JsonObject samples;
    // One entry per sample column, with the keys in column order.
    for (int i = 0; i < Medicao::SampleColumnCount; ++i)
        samples.add(Medicao::sampleColumnKeys().at(i), record.sampleColumn(i));

    JsonObject doc;
    doc.add(QStringLiteral("cabecalho"), headerJson(record));
    doc.add(QStringLiteral("resultados"), results);
    doc.add(QStringLiteral("amostras"), samples);
    printOut(doc.toJson());
    return ExitOk;
}

} // namespace

// nullptr for options, since dump takes none; drawing is left at its default of false.
extern const Command dumpCommand = {
    "dump", "BASEPATH",
    "print a measurement (BASEPATH.head, .dat and .hist) as JSON",
    "Prints one JSON object with the groups \"cabecalho\" (header), \"resultados\"\n"
    "(results) and \"amostras\" (sample columns). Keys are the field names, values\n"
    "the texts as stored, vectors as arrays. BASEPATH may also be given with one\n"
    "of the three extensions. All three files must exist.\n",
    nullptr,
    runDump,
};
