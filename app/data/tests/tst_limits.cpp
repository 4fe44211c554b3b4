// What a reader does with files that are not instrument files at all: too
// large, not regular files, or made to exhaust memory.
#include "data/medicao.h"
#include "testsupport/files.h"
#include "data/textfile.h"

#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// A file of this size whose content costs no disk.
bool makeSparse(const QString &path, qint64 size)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.resize(size);
}

#ifdef Q_OS_UNIX
qint64 addressSpaceInUse()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// Runs work in a child process that may use only `extra` more bytes of
// address space than this one has; true when it ended normally (a reader
// that runs out of memory throws std::bad_alloc).
bool runsWithin(qint64 extra, const std::function<void()> &work)
{
    const qint64 inUse = addressSpaceInUse();
    if (inUse < 0)
        return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The test framework's crash handler would try to print a stack
        // trace; a child that runs out of memory just ends.
        for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGFPE})
            ::signal(sig, SIG_DFL);
        ::alarm(60);
        const rlimit limit{rlim_t(inUse + extra), rlim_t(inUse + extra)};
        ::setrlimit(RLIMIT_AS, &limit);
        try {
            work();
        } catch (...) {  // std::bad_alloc
            ::_exit(2);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
#endif

} // namespace

class TestLimits : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { TextFile::setMaxFileSize(0); }
    void readStatus_data();
    void readStatus();
    void tooLargeIsUnreadable();
    void lineFeedsReserveNothing();

private:
    QTemporaryDir m_dir;
};

void TestLimits::readStatus_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("status");
    QTest::newRow("at the limit") << "100.txt" << int(TextFile::ReadStatus::Ok);
    QTest::newRow("one byte over") << "101.txt" << int(TextFile::ReadStatus::TooLarge);
    QTest::newRow("missing") << "none.txt" << int(TextFile::ReadStatus::Missing);
    QTest::newRow("folder") << "folder" << int(TextFile::ReadStatus::NotAFile);
#ifdef Q_OS_UNIX
    // Opening a pipe waits for a writer: the reader must not even try.
    QTest::newRow("pipe") << "pipe.head" << int(TextFile::ReadStatus::NotAFile);
#endif
}

void TestLimits::readStatus()
{
    QFETCH(QString, name);
    QFETCH(int, status);
    QVERIFY(writeFile(m_dir.filePath("100.txt"), QByteArray(100, 'a')));
    QVERIFY(writeFile(m_dir.filePath("101.txt"), QByteArray(101, 'a')));
    QDir().mkpath(m_dir.filePath("folder"));
#ifdef Q_OS_UNIX
    if (!QFileInfo::exists(m_dir.filePath("pipe.head")))
        QCOMPARE(::mkfifo(QFile::encodeName(m_dir.filePath("pipe.head")).constData(), 0600), 0);
#endif
    TextFile::setMaxFileSize(100);
    QString text = QStringLiteral("old");
    QCOMPARE(int(TextFile::readDecoded(m_dir.filePath(name), &text)), status);
    QCOMPARE(text, status == int(TextFile::ReadStatus::Ok) ? QString(100, QLatin1Char('a')) : QString());

    // The readers treat all but a missing file as unreadable.
    Medicao m;
    m.setSetor(QStringLiteral("kept"));
    QCOMPARE(m.readHeader(m_dir.filePath(name)), status == int(TextFile::ReadStatus::Ok));
    QCOMPARE(m.setor(), status == int(TextFile::ReadStatus::Missing) ? QStringLiteral("kept") : QStringLiteral(" "));
}

void TestLimits::tooLargeIsUnreadable()
{
    // One byte more than any instrument file may have; sparse, so cheap.
    QCOMPARE(TextFile::maxFileSize(), qint64(64) * 1024 * 1024);
    const QString base = m_dir.filePath(QStringLiteral("big"));
    for (const char *ext : {".head", ".dat", ".hist", ".cfg"})
        QVERIFY(makeSparse(base + ext, TextFile::maxFileSize() + 1));

    Medicao m;
    m.setSetor(QStringLiteral("edited"));
    QVERIFY(!m.readHeader(base + ".head"));
    QCOMPARE(m.headerValues(), Medicao().headerValues());  // as for any unreadable header
    QVERIFY(!m.readSamples(base + ".dat"));
    QCOMPARE(m.amostra_tempo(), QVector<QString>{QStringLiteral(" ")});
    QVERIFY(!m.readResults(base + ".hist"));
    QCOMPARE(m.dose().size(), 3);
    QVERIFY(!m.readConfig(base + ".cfg"));
    QCOMPARE(m.configLines(), Medicao().configLines());
    QVERIFY(!TextFile::readLines(base + ".cfg").size());
}

void TestLimits::lineFeedsReserveNothing()
{
#ifdef Q_OS_UNIX
    // 8 MiB of line feeds is 16 MiB of text; a reader that reserves a sample
    // per line would ask for ten times 64 MiB.
    const QString path = m_dir.filePath(QStringLiteral("feeds.dat"));
    QVERIFY(writeFile(path, QByteArray(8 * 1024 * 1024, '\n')));
    QVERIFY(runsWithin(192 * 1024 * 1024, [&] {
        Medicao m;
        if (!m.readSamples(path) || !m.amostra_tempo().isEmpty())
            ::_exit(1);
    }));
#else
    QSKIP("needs fork and an address-space limit");
#endif
}

QTEST_APPLESS_MAIN(TestLimits)
#include "tst_limits.moc"
