#pragma once
#include "platform/mountedvolumes.h"

// Stands in for the platform's mounted volumes in tests: the volumes of a
// list the test owns and changes as it plugs and unplugs drives.
class ListedVolumes : public MountedVolumes
{
public:
    explicit ListedVolumes(const QList<MountedVolume> &volumes) : m_volumes(volumes) {}
    QList<MountedVolume> volumes() const override { return m_volumes; }

private:
    const QList<MountedVolume> &m_volumes;
};
