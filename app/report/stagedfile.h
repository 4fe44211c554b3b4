#pragma once
#include <QString>
#include <QTemporaryFile>

// A file written under a temporary name in its destination's folder and
// renamed over the destination only once it is complete, so that a failure
// never leaves a truncated file under the user's name or replaces a good one.
// For writers that need a file name rather than a device (QPrinter).
class StagedFile
{
public:
    explicit StagedFile(const QString &destination);
    ~StagedFile(); // removes the temporary file unless committed

    // False when no temporary file could be created beside the destination.
    bool isValid() const { return m_valid; }
    QString temporaryPath() const { return m_temporary.fileName(); }

    // Renames the temporary file over the destination. On failure the
    // destination is left as it was and the temporary file is removed.
    bool commit();

private:
    QString m_destination;
    QTemporaryFile m_temporary;
    bool m_valid = false;
};
