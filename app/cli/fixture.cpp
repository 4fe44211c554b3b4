// fixture DIR [OPTIONS]: a generated measurement, and a configuration file.
#include "cli/command.h"

#include "data/fixtures.h"
#include "platform/atomicfile.h"

#include <QDir>

#include <utility>

namespace {

const QCommandLineOption kSeed(QStringLiteral("seed"), QString(), QStringLiteral("N"));
const QCommandLineOption kName(QStringLiteral("name"), QString(), QStringLiteral("BASE"));
const QCommandLineOption kSamples(QStringLiteral("samples"), QString(), QStringLiteral("N"));
const QCommandLineOption kPeriod(QStringLiteral("period"), QString(), QStringLiteral("MIN"));
const QCommandLineOption kPauseStart(QStringLiteral("pause-start"), QString(), QStringLiteral("I"));
const QCommandLineOption kPauseLength(QStringLiteral("pause-length"), QString(), QStringLiteral("N"));
const QCommandLineOption kIdentification(QStringLiteral("identification"));
const QCommandLineOption kConfig(QStringLiteral("config"));
const QCommandLineOption kId(QStringLiteral("id"), QString(), QStringLiteral("TEXT"));
const QCommandLineOption kCount(QStringLiteral("count"), QString(), QStringLiteral("N"));
const QCommandLineOption kNoSync(QStringLiteral("no-sync"));

void fixtureOptions(QCommandLineParser &parser)
{
    parser.addOptions({kSeed, kName, kSamples, kPeriod, kPauseStart, kPauseLength, kIdentification, kConfig, kId,
                       kCount, kNoSync});
}

int runFixture(const QCommandLineParser &parser)
{
    const QString cmd = QStringLiteral("fixture");
    Fixtures::MeasurementOptions options;
    Fixtures::ConfigOptions config;

    // More than one DIR is refused here, but a missing DIR is checked only after the option
    // values, so a bad value is reported first.
    const QStringList dirs = parser.positionalArguments();
    if (dirs.size() > 1)
        return usageError(cmd, QStringLiteral("more than one DIR"));
    // A count: a whole number, not negative.
    const auto count = [&](const QCommandLineOption &option, int *target) {
        if (!parser.isSet(option))
            return true;
        bool ok = false;
        const int n = parser.value(option).toInt(&ok);
        if (ok && n >= 0)
            *target = n;
        return ok && n >= 0;
    };
    // Names the option by its first name, for example "bad value for --samples: -3".
    const auto bad = [&](const QCommandLineOption &option) {
        return usageError(cmd, QStringLiteral("bad value for --%1: %2").arg(option.names().first(), parser.value(option)));
    };
    if (parser.isSet(kSeed)) {
        bool ok = false;
        options.seed = parser.value(kSeed).toUInt(&ok);
        if (!ok)
            return bad(kSeed);
    }
    // The four counts share one check; the first bad one, in this order, is the one reported.
    for (const auto &[option, target] : {std::pair{&kSamples, &options.samples}, std::pair{&kPeriod, &options.periodMinutes},
                                         std::pair{&kPauseStart, &options.pauseStart},
                                         std::pair{&kPauseLength, &options.pauseLength}}) {
        if (!count(*option, target))
            return bad(*option);
    }
    // baseName is empty when --name is unset, and with --count above 1 it must stay empty.
    options.baseName = parser.value(kName);
    options.identification = parser.isSet(kIdentification);
    if (parser.isSet(kId))
        config.id = parser.value(kId);

    if (dirs.isEmpty())
        return usageError(cmd, QStringLiteral("expects a DIR"));
    const QString dir = dirs.first();
    if (options.periodMinutes < 1 || options.periodMinutes > 10)
        return usageError(cmd, QStringLiteral("--period must be 1 to 10"));
    // Capped so that the sample file written can still be read back by the readers.
    if (options.samples > Fixtures::maxSamples())
        return usageError(cmd, QStringLiteral("--samples must be at most %1 (the readers refuse a larger sample file)")
                                   .arg(Fixtures::maxSamples()));
    if (options.baseName.contains(QLatin1Char('/')) || options.baseName.contains(QLatin1Char('.')))
        return usageError(cmd, QStringLiteral("--name must be a plain base name without '/' or '.'"));
    // --count defaults to 1; a value of 0 passes count but is refused by the test of measurements
    // < 1.
    int measurements = 1;
    if (!count(kCount, &measurements) || measurements < 1)
        return bad(kCount);
    // A single fixed name for several measurements is refused, because with --count above 1 only
    // the default names are allowed.
    if (measurements > 1 && !options.baseName.isEmpty())
        return usageError(cmd, QStringLiteral("--name names one measurement; --count needs the default names"));
    // Switched off before any file is written, so the setting applies to every AtomicFile write
    // that follows in this process.
    if (parser.isSet(kNoSync))
        AtomicFile::setSyncToDisk(false);

    // One process for many measurements: an archive of 100 000 is made in
    // minutes, not in the hours that as many processes would take.
    QString out;
    // Seeds rise from the first one: --seed 5 --count 3 gives 5, 6 and 7. quint32 arithmetic wraps
    // around past the largest value.
    const quint32 firstSeed = options.seed;
    for (int i = 0; i < measurements; ++i) {
        options.seed = firstSeed + quint32(i);
        // A failure stops the loop; the measurements already written are not removed.
        const QString base = Fixtures::writeMeasurement(dir, options);
        if (base.isEmpty()) {
            printError(cmd, QStringLiteral("cannot write into %1").arg(dir));
            return ExitOutput;
        }
        // With one measurement its base path is printed; with several only a summary line is
        // printed, so the output does not grow with --count.
        if (measurements == 1)
            out += base + QLatin1Char('\n');
    }
    if (measurements > 1)
        out += QStringLiteral("%1 measurements in %2\n").arg(measurements).arg(dir);
    // The configuration file is written once, after all the measurements, from the settings and
    // period held in options after the loop.
    if (parser.isSet(kConfig)) {
        config.settings = options.settings;
        config.periodMinutes = options.periodMinutes;
        const QString cfg = QDir(dir).filePath(QStringLiteral("config_nvx2200.cfg"));
        if (!Fixtures::writeConfig(cfg, config)) {
            printError(cmd, QStringLiteral("cannot write %1").arg(cfg));
            return ExitOutput;
        }
        out += cfg + QLatin1Char('\n');
    }
    printOut(out.toLocal8Bit());
    return ExitOk;
}

} // namespace

// Defined with extern directly, so it keeps external linkage; drawing is left at false, since the
// command draws nothing.
extern const Command fixtureCommand = {
    "fixture", "DIR [OPTIONS]",
    "write a generated measurement (and a configuration file) into DIR",
    "Writes BASE.head, BASE.dat and BASE.hist into DIR (created if needed) and\n"
    "prints the base path. The same options always give the same files. When a\n"
    "file cannot be written, none of the three is. The files are written under\n"
    "the measurement's lock (BASE.lock), the header renamed into place last.\n"
    "  --seed N            seed of the generator (default 1)\n"
    "  --name BASE         base file name (default MED + the seed as 5 digits)\n"
    "  --samples N         number of samples (default 540; at most what the readers\n"
    "                      accept, about 1.1 million)\n"
    "  --period MIN        sampling period in minutes, 1-10 (default 1)\n"
    "  --pause-start I     first paused sample (default: the middle of the day)\n"
    "  --pause-length N    paused samples (default 60, 0 for none)\n"
    "  --identification   fill company, technician, employee and sector\n"
    "  --config            also write DIR/config_nvx2200.cfg\n"
    "  --id TEXT           instrument identifier for --config\n"
    "  --count N           write N measurements, seeds N, N+1, ... from --seed\n"
    "                      (default names only)\n"
    "  --no-sync           do not sync each file to the disk (a generated archive\n"
    "                      for a benchmark; a power cut may leave files empty)\n",
    fixtureOptions,
    runFixture,
};
