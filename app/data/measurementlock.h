#pragma once
#include "data/measurementfileset.h"

#include <QString>

// The lock of one measurement: the file BASE.lock beside its files, created
// exclusively (O_EXCL, which holds on network shares where flock does not)
// and removed when the write is done. It holds the host name, the process id
// and the time it was taken, one "key;value;" per line.
//
// Every writer of a measurement (the viewer's identification save, identify,
// the download, the import, fixture) holds it for its read-modify-write, so
// that two writers never mix their files. A lock is stale, and taken over,
// when it is older than staleAfterMs (by the time it holds, or as watched by
// a waiter whose clock may differ from the holder's), or when its process is
// gone on this host. Listings never show lock files.
//
//     MeasurementLock lock(files);
//     if (!lock.acquire()) ... lock.errorString()
//     ... read, change, write ...
//     // released when it goes out of scope
class MeasurementLock
{
public:
    static constexpr int staleAfterMs = 30000;
    // Long enough to see a lock left by a crash grow stale and take it over.
    static constexpr int defaultWaitMs = staleAfterMs + 10000;

    explicit MeasurementLock(const MeasurementFileSet &files);
    ~MeasurementLock();
    MeasurementLock(const MeasurementLock &) = delete;
    MeasurementLock &operator=(const MeasurementLock &) = delete;

    // Waits up to waitMs for the lock (0: one attempt). False when another
    // writer holds it all that time, or when the folder does not allow the
    // lock file (read-only, gone); errorString() says which.
    bool acquire(int waitMs = defaultWaitMs);
    // Removes the lock file if this object holds it.
    void release();
    bool isHeld() const { return m_held; }

    QString path() const { return m_path; }
    QString errorString() const { return m_error; }

    // The lock file's content for this process, and whether a content read
    // from a lock file is stale now (nowMs since the epoch, host the name of
    // this machine). Exposed for tests.
    static QByteArray contentFor(const QString &host, qint64 pid, qint64 timeMs);
    static bool isStaleContent(const QByteArray &content, const QString &host, qint64 nowMs);

private:
    enum class Attempt { Taken, Busy, Failed };
    Attempt tryCreate();
    bool breakIfStale(const QByteArray &seen);

    QString m_path;
    QString m_error;
    QByteArray m_content;
    bool m_held = false;
};
