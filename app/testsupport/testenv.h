#pragma once
#include "platform/localpaths.h"
#include "platform/mountedvolumes.h"
#include "platform/seam.h"
#include "stand-ins/desktop-services/recordingdesktopservices.h"
#include "stand-ins/mounted-volumes/listedvolumes.h"
#include "stand-ins/process-runner/recordingprocessrunner.h"
#include "testsupport/files.h"

#include <QDir>
#include <QTemporaryDir>

// The world of one test: a fresh application folder (with the user's cache
// folder, XDG_CACHE_HOME, inside it), the volumes of `volumes` as the
// platform's, a process recorder and a desktop that records what it is asked
// to open. When the test ends every seam is back to the system's, whatever
// the test installed besides.
struct TestEnv {
    QTemporaryDir appDir;
    QByteArray cacheHome = qgetenv("XDG_CACHE_HOME");
    bool hadCacheHome = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
    QList<MountedVolume> volumes;
    RecordingProcessRunner processes;
    RecordingDesktopServices desktop;
    LocalPathsAt localPaths{appDir.path()};
    ListedVolumes listedVolumes{volumes};

    TestEnv()
    {
        Seams::resetAll();
        qputenv("XDG_CACHE_HOME", QFile::encodeName(appDir.path() + QStringLiteral("/cache")));
        LocalPaths::install(&localPaths);
        MountedVolumes::install(&listedVolumes);
        ProcessRunner::install(&processes);
        DesktopServices::install(&desktop);
    }
    ~TestEnv()
    {
        Seams::resetAll();
        if (hadCacheHome)
            qputenv("XDG_CACHE_HOME", cacheHome);
        else
            qunsetenv("XDG_CACHE_HOME");
    }

    QString path(const QString &relative) const { return appDir.path() + QLatin1Char('/') + relative; }
};

// A folder that looks like the instrument's drive: NVX2200/ with a
// configuration file whose first line is id.
inline QString makeInstrumentDrive(const QString &root, const QByteArray &id)
{
    QDir().mkpath(root + QStringLiteral("/NVX2200"));
    writeFile(root + QStringLiteral("/NVX2200/config_nvx2200.cfg"), id + "\r\n0\r\n5\r\n");
    return root;
}
