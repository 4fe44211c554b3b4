#include "data/measurementlock.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QThread>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif

namespace {

qint64 currentPid()
{
#ifdef Q_OS_UNIX
    return qint64(::getpid());
#else
    return 0;
#endif
}

// Whether a process of this host with that id is gone. A process of another
// user is there (kill answers EPERM); where this cannot be told, it is there.
bool processGone(qint64 pid)
{
#ifdef Q_OS_UNIX
    if (pid <= 0)
        return false;
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
#else
    Q_UNUSED(pid);
    return false;
#endif
}

// The value of "key;value;" in a lock file's content, or a null string.
QString field(const QByteArray &content, const char *key)
{
    const QList<QByteArray> lines = content.split('\n');
    for (QByteArray line : lines) {
        line = line.trimmed();
        const QList<QByteArray> parts = line.split(';');
        if (parts.size() >= 2 && parts.at(0) == key)
            return QString::fromUtf8(parts.at(1));
    }
    return QString();
}

// The content of the lock file; null when there is none.
QByteArray readLock(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray bytes = file.read(4096);
    if (bytes.isNull())
        bytes = QByteArray("");  // there, but empty: being written
    return bytes;
}

} // namespace

MeasurementLock::MeasurementLock(const MeasurementFileSet &files)
    : m_path(files.path(MeasurementFileSet::lockExtension))
{
}

MeasurementLock::~MeasurementLock()
{
    release();
}

QByteArray MeasurementLock::contentFor(const QString &host, qint64 pid, qint64 timeMs)
{
    const QString time = QDateTime::fromMSecsSinceEpoch(timeMs, Qt::UTC).toString(Qt::ISODateWithMs);
    // One substitution pass: a "%1" inside a host name is text, not a marker.
    return QStringLiteral("host;%1;\r\npid;%2;\r\ntime;%3;\r\n").arg(host, QString::number(pid), time).toUtf8();
}

bool MeasurementLock::isStaleContent(const QByteArray &content, const QString &host, qint64 nowMs)
{
    const QDateTime taken = QDateTime::fromString(field(content, "time"), Qt::ISODateWithMs);
    if (taken.isValid() && nowMs - taken.toMSecsSinceEpoch() > staleAfterMs)
        return true;
    bool ok = false;
    const qint64 pid = field(content, "pid").toLongLong(&ok);
    return ok && field(content, "host") == host && pid != currentPid() && processGone(pid);
}

MeasurementLock::Attempt MeasurementLock::tryCreate()
{
    const QByteArray content =
        contentFor(QSysInfo::machineHostName(), currentPid(), QDateTime::currentMSecsSinceEpoch());
#ifdef Q_OS_UNIX
    // O_EXCL: created by this call or not at all; EEXIST tells a lock held
    // apart from a folder that allows none (the lock may be gone again by
    // the time anyone looks).
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST)
            return Attempt::Busy;
        m_error = QStringLiteral("cannot create %1: %2").arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
        return Attempt::Failed;
    }
    const ssize_t written = ::write(fd, content.constData(), size_t(content.size()));
    Q_UNUSED(written);  // an empty lock is still a lock
    ::close(fd);
#else
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (QFileInfo::exists(m_path))
            return Attempt::Busy;
        m_error = QStringLiteral("cannot create %1: %2").arg(m_path, file.errorString());
        return Attempt::Failed;
    }
    file.write(content);
    file.close();
#endif
    m_content = content;
    m_held = true;
    return Attempt::Taken;
}

bool MeasurementLock::breakIfStale(const QByteArray &seen)
{
    // Two waiters that both found the lock stale must not both take it: the
    // one that makes the breaker file removes the stale lock, after checking
    // it is still the one found stale.
    const QString breakerPath = m_path + QStringLiteral(".break");
    QFile breaker(breakerPath);
    if (!breaker.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        // A breaker left by a crash between these few steps.
        const QFileInfo info(breakerPath);
        if (info.exists() && info.lastModified().msecsTo(QDateTime::currentDateTime()) > staleAfterMs)
            QFile::remove(breakerPath);
        return false;
    }
    breaker.close();
    bool broken = false;
    if (readLock(m_path) == seen)
        broken = QFile::remove(m_path);
    QFile::remove(breakerPath);
    return broken;
}

bool MeasurementLock::acquire(int waitMs)
{
    if (m_held)
        return true;
    m_error.clear();
    QElapsedTimer waited;
    waited.start();
    QByteArray watched;
    QElapsedTimer watchedFor;
    int pauseMs = 2;
    const QString host = QSysInfo::machineHostName();
    for (;;) {
        switch (tryCreate()) {
        case Attempt::Taken:
            return true;
        case Attempt::Failed:
            return false;
        case Attempt::Busy:
            break;
        }
        const QByteArray seen = readLock(m_path);
        if (seen.isNull())
            continue;  // released in between
        // The holder's clock may differ from ours: a lock that stays the same
        // for staleAfterMs of our own waiting is stale too.
        if (seen != watched || !watchedFor.isValid()) {
            watched = seen;
            watchedFor.start();
        }
        const bool stale = isStaleContent(seen, host, QDateTime::currentMSecsSinceEpoch())
                           || watchedFor.elapsed() > staleAfterMs;
        if (stale && breakIfStale(seen))
            continue;
        if (waited.elapsed() >= waitMs) {
            m_error = QStringLiteral("%1 is held by another writer (%2, process %3)")
                          .arg(m_path, field(seen, "host"), field(seen, "pid"));
            return false;
        }
        QThread::msleep(ulong(pauseMs + int(QRandomGenerator::global()->bounded(pauseMs + 1))));
        pauseMs = qMin(pauseMs * 2, 50);
    }
}

void MeasurementLock::release()
{
    if (!m_held)
        return;
    // A lock held past staleAfterMs may have been taken over: that one stays.
    if (readLock(m_path) == m_content)
        QFile::remove(m_path);
    m_held = false;
}
