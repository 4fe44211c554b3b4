#pragma once
#include <QString>
#include <QStringList>

// What the user asked for on the command line. It also holds for the instance
// that a language change restarts.
struct StartupOptions {
    QString dataDir;              // --data-dir: local data in place of the executable's folder
    QStringList instrumentDirs;   // --instrument: folders presented as instrument drives
    bool demo = false;            // --demo: the built-in demo instrument
    // --archive, else DOSEDESK_ARCHIVE: the measurement archive (a shared
    // folder) in place of <data folder>/Z2registros.
    QString archiveDir;

    // The options again, with absolute paths, for a restarted instance.
    QStringList toArguments() const;
};

namespace Startup {

// Parses the command line; --help and bad options end the process here.
StartupOptions parseOptions(const QStringList &arguments);
// Points the local data and the extra instrument volumes at what the options say.
void applyOptions(const StartupOptions &options);
// The arguments a restarted instance gets: those of the last applyOptions().
QStringList restartArguments();

} // namespace Startup
