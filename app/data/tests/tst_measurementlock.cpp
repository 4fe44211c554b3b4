// The lock of one measurement: exclusive, released, stale ones taken over,
// and a clear refusal where no lock can be made.
#include "data/measurementlock.h"

#include <QDateTime>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// Each test makes its own temporary folder, so no lock file or leftover is shared between tests.
class MeasurementLockTest : public QObject
{
    Q_OBJECT

private slots:
    void exclusiveUntilReleased();
    void staleContent_data();
    void staleContent();
    void staleLockIsTakenOver();
    void takenOverLockIsNotRemovedByItsOldHolder();
    void folderWithoutRoomForALock();
};

// The lock file sits next to the measurement's base path with ".lock" added, and it names its
// holder by host and process id. A second lock object on the same files is refused even inside the
// holding process. An explicit release and the object's destruction both remove the file.
void MeasurementLockTest::exclusiveUntilReleased()
{
    QTemporaryDir dir;
    const MeasurementFileSet files(dir.filePath("MED1"));
    MeasurementLock first(files), second(files);
    QVERIFY(first.acquire(0));
    QCOMPARE(first.path(), dir.filePath("MED1.lock"));
    QFile lock(first.path());
    QVERIFY(lock.open(QIODevice::ReadOnly));
    const QByteArray content = lock.readAll();
    QVERIFY(content.contains("host;" + QSysInfo::machineHostName().toUtf8() + ";"));
    QVERIFY(content.contains("pid;" + QByteArray::number(qint64(::getpid())) + ";"));
    QVERIFY(!second.acquire(200));  // a live holder of this process: waited for, not taken
    QVERIFY(second.errorString().contains("held by another writer"));
    // Release deletes the file, and that is what lets the second object take the lock with no
    // wait.
    first.release();
    QVERIFY(!QFile::exists(first.path()));
    QVERIFY(second.acquire(0));
    {
        // The lock is built from a temporary file set and lives only until the closing brace.
        MeasurementLock scoped(MeasurementFileSet(dir.filePath("MED2")));
        QVERIFY(scoped.acquire(0));
    }
    QVERIFY(!QFile::exists(dir.filePath("MED2.lock")));  // released when it goes
}

// The rows bound the staleness rule. A record on this host is stale when its process is gone, or
// when it is older than a limit that lies between 29 and 31 seconds. A dead process on another
// host cannot be seen from here, so only age makes such a record stale. Empty content counts as a
// lock still being written.
void MeasurementLockTest::staleContent_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("stale");
    const QString host = QSysInfo::machineHostName();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A process id no process has (above the kernel's limit).
    const qint64 gone = 99999999;
    // The parent process is used because it stays alive on this host for as long as the test runs.
    QTest::newRow("fresh, alive") << MeasurementLock::contentFor(host, ::getppid(), now) << false;
    QTest::newRow("older than 30 s") << MeasurementLock::contentFor(host, ::getppid(), now - 31000) << true;
    QTest::newRow("29 s") << MeasurementLock::contentFor(host, ::getppid(), now - 29000) << false;
    QTest::newRow("process gone here") << MeasurementLock::contentFor(host, gone, now) << true;
    QTest::newRow("process of another host") << MeasurementLock::contentFor("outro-pc", gone, now) << false;
    // A host name holding %1 and %2 markers must still be read as plain text; at 31 s old the
    // record is stale whatever the host.
    QTest::newRow("old, host named with a marker") << MeasurementLock::contentFor("pc-%1%2", gone, now - 31000) << true;
    QTest::newRow("being written (empty)") << QByteArray() << false;
}

// Host and time are passed in explicitly, so the verdict depends only on the content and the
// present moment.
void MeasurementLockTest::staleContent()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, stale);
    QCOMPARE(MeasurementLock::isStaleContent(content, QSysInfo::machineHostName(), QDateTime::currentMSecsSinceEpoch()),
             stale);
}

// Two leftovers are tried in turn: a dead process on this host, and a minute-old record from
// another host. Each is replaced by this process's own record, and no helper file ending in
// ".break" remains afterwards.
void MeasurementLockTest::staleLockIsTakenOver()
{
    QTemporaryDir dir;
    const MeasurementFileSet files(dir.filePath("MED1"));
    for (const QByteArray &left : {MeasurementLock::contentFor(QSysInfo::machineHostName(), 99999999,
                                                               QDateTime::currentMSecsSinceEpoch()),
                                   MeasurementLock::contentFor("outro-pc", 1, QDateTime::currentMSecsSinceEpoch() - 60000)}) {
        QFile f(dir.filePath("MED1.lock"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(left);
        f.close();
        MeasurementLock lock(files);
        QVERIFY(lock.acquire(2000));
        QFile now(lock.path());
        QVERIFY(now.open(QIODevice::ReadOnly));
        QVERIFY(now.readAll().contains("pid;" + QByteArray::number(qint64(::getpid())) + ";"));
        QVERIFY(!QFile::exists(lock.path() + ".break"));
    }
}

// Release must compare the file with its own record before deleting it, because the truncating
// write below puts another holder's record in place.
void MeasurementLockTest::takenOverLockIsNotRemovedByItsOldHolder()
{
    QTemporaryDir dir;
    MeasurementLock old(MeasurementFileSet(dir.filePath("MED1")));
    QVERIFY(old.acquire(0));
    // Someone took it over after it grew stale; the old holder's release
    // leaves the new holder's lock.
    QFile f(old.path());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QByteArray theirs = MeasurementLock::contentFor("outro-pc", 7, QDateTime::currentMSecsSinceEpoch());
    f.write(theirs);
    f.close();
    old.release();
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), theirs);
}

// The lock's folder does not exist, so the file cannot be created; acquire() with its default wait
// must fail at once, give a message and hold nothing.
void MeasurementLockTest::folderWithoutRoomForALock()
{
    QTemporaryDir dir;
    MeasurementLock lock(MeasurementFileSet(dir.filePath("gone/MED1")));
    QElapsedTimer t;
    t.start();
    QVERIFY(!lock.acquire());
    QVERIFY(t.elapsed() < 5000);  // refused at once, not waited for
    QVERIFY(lock.errorString().contains("cannot create"));
    QVERIFY(!lock.isHeld());
}

QTEST_GUILESS_MAIN(MeasurementLockTest)
#include "tst_measurementlock.moc"
