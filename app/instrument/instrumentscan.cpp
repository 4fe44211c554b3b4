/*
 * Recognises the instrument's drive by its fixed volume name, and builds the paths of its
 * measurement folder and configuration file. scan walks the volumes in list order and records in
 * an Outcome whether another volume was passed, the last instrument root seen and the resulting
 * connection look.
 */
#include "instrument/instrumentscan.h"

#include "data/textfile.h"

namespace InstrumentScan {

QString volumeName() { return QStringLiteral("NVX2200"); }
QString measurementFolderName() { return QStringLiteral("NVX2200"); }
QString configFileName() { return QStringLiteral("config_nvx2200.cfg"); }

bool isInstrument(const MountedVolume &v)
{
    return v.valid && v.ready && v.name == volumeName();
}

MountedVolume instrumentVolumeAt(const QString &dir)
{
    MountedVolume v;
    v.rootPath = dir;
    v.name = volumeName();
    return v;
}

Outcome scan(const QList<MountedVolume> &volumes)
{
    Outcome out;
    for (const MountedVolume &v : volumes) {
        // Any non-instrument volume, even one after a read-only instrument, sets the look to
        // Disconnected. An empty list leaves the look Unchanged.
        if (!isInstrument(v)) {
            out.sawOtherVolume = true;
            out.look = Look::Disconnected;
            out.connected = false;
            continue;
        }
        // The root is remembered before the read-only test, so that a later
        // rebuild still lists a write-protected instrument's measurements.
        out.rootSeen = true;
        out.root = v.rootPath;
        // A read-only instrument records its root but neither connects nor stops the walk, so a
        // later writable instrument can still be chosen.
        if (v.readOnly)
            continue;
        out.look = Look::Connected;
        out.connected = true;
        break;
    }
    return out;
}

QString instrumentDirFor(const QString &instrumentRoot)
{
    return instrumentRoot + QStringLiteral("/") + measurementFolderName() + QStringLiteral("/");
}

QString configFile(const QString &instrumentDir)
{
    if (instrumentDir.endsWith(QLatin1Char('/')))
        return instrumentDir + configFileName();
    return instrumentDir + QLatin1Char('/') + configFileName();
}

QString readInstrumentId(const QString &instrumentDir)
{
    return TextFile::readLines(configFile(instrumentDir)).value(0);
}

} // namespace InstrumentScan
