#pragma once
#include "platform/seam.h"

#include <QList>
#include <QString>

// One mounted volume as the instrument scan sees it.
struct MountedVolume {
    QString rootPath;
    QString name;
    bool valid = true;
    bool ready = true;
    bool readOnly = false;
};

// The mounted volumes, in the platform's order.
class MountedVolumes : public Seam<MountedVolumes>
{
public:
    virtual ~MountedVolumes() = default;
    virtual QList<MountedVolume> volumes() const = 0;

    // What the instrument scan looks at: current().volumes(), then the
    // volumes added with addExtra() (--instrument, --demo).
    static QList<MountedVolume> list();
    static void addExtra(const MountedVolume &volume);
    static void clearExtra();

    // QStorageInfo.
    static MountedVolumes &system();
    // No volumes at all: installed by --demo, which never looks at the real drives.
    static MountedVolumes &none();
};
