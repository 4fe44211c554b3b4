// A lock file's content, as a writer finds it in a shared archive folder
// (another program, another version, a damaged share): judging it never
// fails, and the judgement of a well-formed lock follows its age and host.
#include "data/fuzz/fuzzcommon.h"
#include "data/measurementlock.h"

#include <QDateTime>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char *>(data), int(size));
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QString host = QStringLiteral("pc-fuzz");
    MeasurementLock::isStaleContent(content, host, now);

    // The input's bytes as the host of a lock, its first byte as its age in
    // seconds: older than 30 s is stale, whoever holds it; a fresh lock of a
    // live process (this one's parent) on this host is not.
    const QString other = QString::fromUtf8(content).remove(QLatin1Char(';')).remove(QLatin1Char('\n'))
                              .remove(QLatin1Char('\r')).trimmed();
    const qint64 age = size > 0 ? qint64(data[0]) * 1000 : 0;
    const QByteArray made = MeasurementLock::contentFor(other, ::getppid(), now - age);
    FUZZ_CHECK(MeasurementLock::isStaleContent(made, host, now) == (age > MeasurementLock::staleAfterMs));
    FUZZ_CHECK(!MeasurementLock::isStaleContent(MeasurementLock::contentFor(host, ::getppid(), now), host, now));
    return 0;
}
