// dump, config and fixture: the measurement files as JSON, and the generator.
#include "commands.h"
#include "inputfile.h"
#include "json.h"

#include "fixtures.h"
#include "medicao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Wrong argument count, or an option the command does not know.
int usage(const QString &command, const QString &message)
{
    // Appends the help hint to every message and returns ExitUsage, so callers can return its
    // result directly.
    printError(command, message + QStringLiteral(" (see dosedesk-cli help %1)").arg(command));
    return ExitUsage;
}

} // namespace

// Takes the raw argument list with no option parser, so an option given by mistake counts as a
// second argument and is refused by the count check.
int runDump(const QStringList &args)
{
    const QString cmd = QStringLiteral("dump");
    if (args.size() != 1)
        return usage(cmd, QStringLiteral("expects one BASEPATH"));
    // The extensions are cut from the name's own bytes, which need not be
    // valid in the locale's encoding.
    QByteArray nativeBase = nativeArgument(args.first());
    // Only the first extension that matches is removed, and only once: "a.head.dat" becomes
    // "a.head". Example: "MED00001.hist" becomes "MED00001".
    for (const char *ext : {".head", ".dat", ".hist"}) {
        if (nativeBase.endsWith(ext)) {
            nativeBase.chop(int(qstrlen(ext)));
            break;
        }
    }
    // The decoded name is used only in the message; the files themselves are opened by their
    // native bytes.
    const QString base = QFile::decodeName(nativeBase);
    const InputFile head(nativeBase + ".head");
    const InputFile dat(nativeBase + ".dat");
    const InputFile hist(nativeBase + ".hist");
    // All three files are checked before any is read, so a missing file is reported in the order
    // .head, .dat, .hist.
    for (const InputFile *file : {&head, &dat, &hist}) {
        if (!file->ok()) {
            printError(cmd, file->error());
            return ExitInput;
        }
    }

    Medicao record;
    // Short-circuiting stops at the first read that fails, and one message covers all three files.
    if (!record.readHeader(head.path()) || !record.readSamples(dat.path()) || !record.readResults(hist.path())) {
        printError(cmd, QStringLiteral("cannot read the files of %1").arg(base));
        return ExitInput;
    }

    JsonObject header;
    const QStringList headerValues = record.headerValues();
    // Header values and keys are paired by index, with HeaderFieldCount bounding both lists.
    for (int i = 0; i < Medicao::HeaderFieldCount; ++i)
        header.add(Medicao::headerKeys().at(i), headerValues.at(i));

    JsonObject results;
    // The profile results come first, by index, and then six named values read from the same
    // record.
    for (int i = 0; i < Medicao::ProfileResultCount; ++i)
        results.add(Medicao::profileResultKeys().at(i), record.profileResult(i));
    results.add(QStringLiteral("freq"), record.freq());
    results.add(QStringLiteral("ruido"), record.ruido());
    results.add(QStringLiteral("exceedanceCount"), record.exceedanceCount());
    results.add(QStringLiteral("exceedanceTempo"), record.exceedanceTempo());
    results.add(QStringLiteral("exceedanceCountUser"), record.exceedanceCountUser());
    results.add(QStringLiteral("exceedanceTempoUser"), record.exceedanceTempoUser());

    JsonObject samples;
    // One entry per sample column, with the keys from sampleColumnKeys in column order.
    for (int i = 0; i < Medicao::SampleColumnCount; ++i)
        samples.add(Medicao::sampleColumnKeys().at(i), record.sampleColumn(i));

    JsonObject doc;
    doc.add(QStringLiteral("cabecalho"), header);
    doc.add(QStringLiteral("resultados"), results);
    doc.add(QStringLiteral("amostras"), samples);
    printOut(doc.toJson());
    return ExitOk;
}

// The same as the config command without --settings: any extra argument, an option included, is
// refused by the count check.
int runConfig(const QStringList &args)
{
    const QString cmd = QStringLiteral("config");
    if (args.size() != 1)
        return usage(cmd, QStringLiteral("expects one FILE"));
    const QString path = args.first();
    const InputFile file(nativeArgument(path));
    if (!file.ok()) {
        printError(cmd, file.error());
        return ExitInput;
    }
    Medicao record;
    if (!record.readConfig(file.path())) {
        printError(cmd, QStringLiteral("not a configuration file (fewer than 28 non-empty lines): %1")
                            .arg(path));
        return ExitInput;
    }
    JsonObject config;
    const QStringList lines = record.configLines();
    for (int i = 0; i < Medicao::ConfigLineCount; ++i)
        config.add(Medicao::configKeys().at(i), lines.at(i));
    JsonObject doc;
    doc.add(QStringLiteral("configuracao"), config);
    printOut(doc.toJson());
    return ExitOk;
}

int runFixture(const QStringList &args)
{
    const QString cmd = QStringLiteral("fixture");
    Fixtures::MeasurementOptions options;
    Fixtures::ConfigOptions config;
    bool writeConfig = false;
    QString dir;

    // Arguments are parsed by hand: anything that does not start with "--" is taken as DIR, and
    // only one DIR is allowed.
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (!a.startsWith(QLatin1String("--"))) {
            if (!dir.isEmpty())
                return usage(cmd, QStringLiteral("more than one DIR"));
            dir = a;
            continue;
        }
        if (a == QLatin1String("--identification")) {
            options.identification = true;
            continue;
        }
        if (a == QLatin1String("--config")) {
            writeConfig = true;
            continue;
        }
        // These options take the next argument as their value; because ++i consumes that argument,
        // a value that itself starts with "--" is taken as a value and not as an option.
        static const QStringList withValue = {"--seed", "--name", "--samples", "--period",
                                              "--pause-start", "--pause-length", "--id"};
        if (!withValue.contains(a))
            return usage(cmd, QStringLiteral("unknown option %1").arg(a));
        if (i + 1 >= args.size())
            return usage(cmd, QStringLiteral("%1 needs a value").arg(a));
        const QString value = args.at(++i);
        bool ok = true;
        // Accepts only whole numbers of zero or more. On a bad or negative value it leaves target
        // unchanged and sets ok to false.
        auto count = [&](int *target) {
            const int n = value.toInt(&ok);
            ok = ok && n >= 0;
            if (ok)
                *target = n;
        };
        if (a == QLatin1String("--seed"))
            options.seed = value.toUInt(&ok);
        else if (a == QLatin1String("--name"))
            options.baseName = value;
        else if (a == QLatin1String("--samples"))
            count(&options.samples);
        else if (a == QLatin1String("--period"))
            count(&options.periodMinutes);
        else if (a == QLatin1String("--pause-start"))
            count(&options.pauseStart);
        else if (a == QLatin1String("--pause-length"))
            count(&options.pauseLength);
        else
            config.id = value;
        // ok stays true for --name and --id, so only the numeric values can fail here.
        if (!ok)
            return usage(cmd, QStringLiteral("bad value for %1: %2").arg(a, value));
    }
    if (dir.isEmpty())
        return usage(cmd, QStringLiteral("expects a DIR"));
    // Checked after every argument has been read, so it applies both to a value given with
    // --period and to the default in options.
    if (options.periodMinutes < 1 || options.periodMinutes > 10)
        return usage(cmd, QStringLiteral("--period must be 1 to 10"));
    // Refusing '/' keeps the files in DIR, and refusing '.' keeps the name free of an extension.
    if (options.baseName.contains(QLatin1Char('/')) || options.baseName.contains(QLatin1Char('.')))
        return usage(cmd, QStringLiteral("--name must be a plain base name without '/' or '.'"));

    // An empty return is taken as the failure to write the measurement.
    const QString base = Fixtures::writeMeasurement(dir, options);
    if (base.isEmpty()) {
        printError(cmd, QStringLiteral("cannot write into %1").arg(dir));
        return ExitOutput;
    }
    QString out = base + QLatin1Char('\n');
    if (writeConfig) {
        // The configuration file gets the measurement's settings and period, so both describe the
        // same run.
        config.settings = options.settings;
        config.periodMinutes = options.periodMinutes;
        const QString cfg = QDir(dir).filePath(QStringLiteral("config_nvx2200.cfg"));
        if (!Fixtures::writeConfig(cfg, config)) {
            printError(cmd, QStringLiteral("cannot write %1").arg(cfg));
            return ExitOutput;
        }
        out += cfg + QLatin1Char('\n');
    }
    // Printed in the local 8-bit encoding, one path per line: the base path, then the
    // configuration file when one was written.
    printOut(out.toLocal8Bit());
    return ExitOk;
}
