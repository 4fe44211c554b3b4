/*
 * Reads the command line and points the program's local data, measurement archive and instrument
 * volumes at what it asks for. parseOptions() turns the arguments into StartupOptions; the archive
 * falls back to the DOSEDESK_ARCHIVE variable. applyOptions() then installs the path and volume
 * sources and records toArguments(), which restartArguments() hands to a restarted instance. The
 * path object installed for --data-dir is a static in this file, so the address LocalPaths
 * receives stays valid.
 */
#include "shell/startupoptions.h"

#include "instrument/demoinstrument.h"
#include "instrument/instrumentscan.h"
#include "platform/localpaths.h"
#include "platform/mountedvolumes.h"
#include "platform/privatefolder.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

namespace {
QStringList &storedRestartArguments()
{
    static QStringList args;
    return args;
}

// --data-dir: the local data in the folder the user gave.
LocalPathsAt &dataDirPaths()
{
    static LocalPathsAt paths;
    return paths;
}
} // namespace

QStringList StartupOptions::toArguments() const
{
    QStringList args;
    if (!dataDir.isEmpty())
        args << QStringLiteral("--data-dir") << QFileInfo(dataDir).absoluteFilePath();
    for (const QString &dir : instrumentDirs)
        args << QStringLiteral("--instrument") << QFileInfo(dir).absoluteFilePath();
    if (demo)
        args << QStringLiteral("--demo");
    if (!archiveDir.isEmpty())
        args << QStringLiteral("--archive") << QFileInfo(archiveDir).absoluteFilePath();
    return args;
}

namespace Startup {

StartupOptions parseOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("NVX-2200 noise dosimeter: measurements, reports and configuration.\n\n"
                       "Local data (lingua.lg, Z2registros/, demo-instrument/) stays beside the program when its\n"
                       "folder is writable (a portable copy); otherwise, as for an installed program, it goes to\n"
                       "the user's data folder (%1). --data-dir overrides both.\n"
                       "For this program: %2")
            .arg(LocalPaths::userDataDir(), LocalPaths::systemFolder()));
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption dataDir(QStringLiteral("data-dir"),
                               QStringLiteral("Keep the local data in DIR."),
                               QStringLiteral("DIR"));
    QCommandLineOption instrument(QStringLiteral("instrument"),
                                  QStringLiteral("Present DIR as a connected, writable NVX2200 drive (after the real volumes)."),
                                  QStringLiteral("DIR"));
    QCommandLineOption demo(QStringLiteral("demo"),
                            QStringLiteral("Use the built-in demo instrument (made on first use in the local data folder) "
                                           "instead of real drives."));
    QCommandLineOption archive(QStringLiteral("archive"),
                               QStringLiteral("Keep the measurement archive in DIR (a folder the team shares) instead of "
                                              "Z2registros in the local data folder; DOSEDESK_ARCHIVE says the same."),
                               QStringLiteral("DIR"));
    parser.addOption(dataDir);
    parser.addOption(instrument);
    parser.addOption(demo);
    parser.addOption(archive);
    parser.process(arguments);

    StartupOptions options;
    options.dataDir = parser.value(dataDir);
    options.instrumentDirs = parser.values(instrument);
    options.demo = parser.isSet(demo);
    // The option wins over the environment variable. With neither, archiveDir stays empty.
    options.archiveDir = parser.isSet(archive) ? parser.value(archive) : qEnvironmentVariable("DOSEDESK_ARCHIVE");
    return options;
}

void applyOptions(const StartupOptions &options)
{
    // Without --data-dir the installed local paths are left as they are.
    if (!options.dataDir.isEmpty()) {
        dataDirPaths().setFolder(QFileInfo(options.dataDir).absoluteFilePath());
        LocalPaths::install(&dataDirPaths());
        PrivateFolder::ensure(LocalPaths::applicationDir());
    }
    MountedVolumes::clearExtra();
    if (options.demo) {
        // The demo never looks at, let alone writes to, the real drives.
        MountedVolumes::install(&MountedVolumes::none());
        MountedVolumes::addExtra(InstrumentScan::instrumentVolumeAt(DemoInstrument::ensure()));
    }
    for (const QString &dir : options.instrumentDirs)
        MountedVolumes::addExtra(InstrumentScan::instrumentVolumeAt(QFileInfo(dir).absoluteFilePath()));
    // An empty string is passed when no archive was given.
    LocalPaths::setArchiveFolder(options.archiveDir.isEmpty() ? QString()
                                                              : QFileInfo(options.archiveDir).absoluteFilePath());
    // The arguments are built from the parsed options rather than the raw command line, so every
    // path in them is absolute.
    storedRestartArguments() = options.toArguments();
}

QStringList restartArguments()
{
    return storedRestartArguments();
}

} // namespace Startup
