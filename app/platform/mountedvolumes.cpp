/*
 * Gives the instrument scan its volume list. The list is the current seam's volumes (QStorageInfo
 * through SystemVolumes, or the empty NoVolumes), followed by process-wide extras that
 * Seams::resetAll() clears.
 */
#include "platform/mountedvolumes.h"

#include <QStorageInfo>

namespace {

class SystemVolumes : public MountedVolumes
{
public:
    QList<MountedVolume> volumes() const override
    {
        QList<MountedVolume> out;
        // Each QStorageInfo is copied field by field into a MountedVolume, so callers never handle
        // QStorageInfo.
        const auto all = QStorageInfo::mountedVolumes();
        for (const QStorageInfo &v : all) {
            MountedVolume m;
            m.rootPath = v.rootPath();
            m.name = v.name();
            m.valid = v.isValid();
            m.ready = v.isReady();
            m.readOnly = v.isReadOnly();
            out.append(m);
        }
        return out;
    }
};

class NoVolumes : public MountedVolumes
{
public:
    QList<MountedVolume> volumes() const override { return {}; }
};

QList<MountedVolume> &extra()
{
    static QList<MountedVolume> volumes;
    // The reset is registered on the first use of the list, so extras added in one test are gone
    // after resetAll().
    static const bool registered = (Seams::addReset([] { volumes.clear(); }), true);
    (void)registered;
    return volumes;
}

} // namespace

QList<MountedVolume> MountedVolumes::list()
{
    // Extras always follow the seam's volumes, in the order they were added.
    return current().volumes() + extra();
}

void MountedVolumes::addExtra(const MountedVolume &volume) { extra().append(volume); }
void MountedVolumes::clearExtra() { extra().clear(); }

MountedVolumes &MountedVolumes::system()
{
    static SystemVolumes volumes;
    return volumes;
}

MountedVolumes &MountedVolumes::none()
{
    static NoVolumes volumes;
    return volumes;
}
