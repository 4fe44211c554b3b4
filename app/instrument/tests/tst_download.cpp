// The records of the instrument and their download, on temporary folders:
// InstrumentSession and InstrumentRecords without the main window (whose
// tests keep one click per action).
#include "instrument/instrumentsession.h"
#include "testsupport/filesizelimit.h"
#include "testsupport/instrumentfiles.h"

#include "instrument/measurementfiles.h"

#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

class DownloadTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void rowsInReverseNameOrderAndSyncedByExactName();
    void cellsOfMissingAndEmptyValues();
    void eachHeaderIsReadOnceWhileItStaysTheSame();
    void oneMeasurementCopiesAndStampsOnlyTheArchiveCopy();
    void oneMeasurementWaitsForItsSamples();
    void synchronisedOrMissingRowDownloadsNothing();
    void allCopiesWhatIsMissing();
    void allCountsWhatIsNotComplete();
    void listingDuringDownloadsSeesWholeStampedSets();

private:
    QString inst(const QString &name) const { return m_dir->filePath("drive/NVX2200/" + name); }
    QString archive(const QString &name) const { return m_dir->filePath("Z2registros/" + name); }
    QString archiveDir() const { return m_dir->filePath("Z2registros/"); }
    // Scans a drive list holding only the instrument, then rebuilds.
    void connect()
    {
        m_session.scan({InstrumentScan::instrumentVolumeAt(m_dir->filePath("drive"))});
        m_session.rebuild(archiveDir());
    }
    QStringList column(QString InstrumentSession::Row::*cell) const
    {
        QStringList out;
        for (const InstrumentSession::Row &row : m_session.rows())
            out << row.*cell;
        return out;
    }
    QList<bool> synced() const
    {
        QList<bool> out;
        for (const InstrumentSession::Row &row : m_session.rows())
            out << row.synced;
        return out;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    InstrumentSession m_session;
};

void DownloadTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_session = InstrumentSession();
    QVERIFY(QDir().mkpath(inst("")));
    QVERIFY(QDir().mkpath(archiveDir()));
}

void DownloadTest::rowsInReverseNameOrderAndSyncedByExactName()
{
    for (const char *n : {"M001", "M003", "M002"})
        writeFile(inst(QString(n) + ".head"), instrumentHeader(n));
    writeFile(inst("a.b.head"), instrumentHeader("ab"));
    writeFile(inst("notes.txt"), "not a measurement");
    QDir().mkpath(inst("folder.head"));               // a folder is not a header file
    writeFile(archive("M001.head"), instrumentHeader("M001"));  // header only: still synchronised
    writeFile(archive("m002.head"), instrumentHeader("M002"));  // other letter case
    writeFile(archive("M003.dat"), "x");                        // no header
    writeFile(archive("a.b.head"), instrumentHeader("ab"));
    connect();

    // Names sort by character code, so lower case comes after upper case.
    QCOMPARE(column(&InstrumentSession::Row::fileName), (QStringList{"a.b.head", "M003.head", "M002.head", "M001.head"}));
    QCOMPARE(column(&InstrumentSession::Row::name), (QStringList{"ab", "M003", "M002", "M001"}));
    QCOMPARE(synced(), (QList<bool>{true, false, false, true}));
    QCOMPARE(m_session.instrumentMeasurementNames(), (QStringList{"a", "M003", "M002", "M001"}));
    QCOMPARE(m_session.syncedHeaderPaths(),
             (QStringList{QFileInfo(inst("a.b.head")).absoluteFilePath(), QFileInfo(inst("M001.head")).absoluteFilePath()}));

    // The synchronised state follows the archive without reading a header.
    QFile::remove(archive("M001.head"));
    writeFile(archive("M003.head"), instrumentHeader("M003"));
    const int read = m_session.headersRead();
    m_session.updateSyncState(archiveDir());
    QCOMPARE(synced(), (QList<bool>{true, true, false, false}));
    QCOMPARE(m_session.headersRead(), read);
}

void DownloadTest::cellsOfMissingAndEmptyValues()
{
    writeFile(inst("A.head"), instrumentHeader("A", QByteArray()));  // no data_medicao entry
    writeFile(inst("B.head"), instrumentHeader("B", ""));            // empty value: the key itself
    writeFile(inst("C.head"), instrumentHeader(""));                 // empty name
    connect();
    QCOMPARE(column(&InstrumentSession::Row::name), (QStringList{"NVX_2200_SW", "B", "A"}));
    QCOMPARE(column(&InstrumentSession::Row::date), (QStringList{"10/03/2024", "data_medicao", " "}));
    QCOMPARE(column(&InstrumentSession::Row::duration), (QStringList{"08:00:00", "08:00:00", "08:00:00"}));
}

void DownloadTest::eachHeaderIsReadOnceWhileItStaysTheSame()
{
    for (const char *n : {"M001", "M002", "M003"}) {
        writeFile(inst(QString(n) + ".head"), instrumentHeader(n));
        writeFile(inst(QString(n) + ".dat"), "d");
    }
    connect();
    QCOMPARE(m_session.headersRead(), 3);

    // "Baixar Tudo" rebuilds, downloads and rebuilds: no header of the
    // instrument is read again.
    connect();
    m_session.downloadAll(archiveDir(), "Acme ", "Ana ");
    connect();
    QCOMPARE(synced(), (QList<bool>{true, true, true}));
    QCOMPARE(m_session.headersRead(), 3);

    // A header that changes is read again, and only that one.
    writeFile(inst("M002.head"), instrumentHeader("M002 revisado", "11/03/2024"));
    connect();
    QCOMPARE(m_session.headersRead(), 4);
    QCOMPARE(column(&InstrumentSession::Row::name), (QStringList{"M003", "M002 revisado", "M001"}));
    // A new one likewise; one that is gone leaves its row.
    writeFile(inst("M004.head"), instrumentHeader("M004"));
    QFile::remove(inst("M001.head"));
    connect();
    QCOMPARE(m_session.headersRead(), 5);
    QCOMPARE(column(&InstrumentSession::Row::name), (QStringList{"M004", "M003", "M002 revisado"}));
}

void DownloadTest::oneMeasurementCopiesAndStampsOnlyTheArchiveCopy()
{
    writeFile(inst("M001.head"), instrumentHeader("M001"));
    writeFile(inst("M001.dat"), "samples");
    writeFile(inst("M001.hist"), "results");
    writeFile(inst("M002.head"), instrumentHeader("M002"));
    writeFile(archive("M001.dat"), "older samples");  // never replaced
    connect();

    QVERIFY(m_session.download(1, archiveDir(), "Acme Ruido ", "Rui Lima "));
    QCOMPARE(readFile(archive("M001.hist")), QByteArray("results"));
    QCOMPARE(readFile(archive("M001.dat")), QByteArray("older samples"));
    QVERIFY(!QFile::exists(archive("M002.head")));
    QCOMPARE(headerField(archive("M001.head"), "empresa_avaliadora"), QString("Acme Ruido ;"));
    QCOMPARE(headerField(archive("M001.head"), "responsavel_tecnico"), QString("Rui Lima ;"));
    QCOMPARE(headerField(archive("M001.head"), "nome_da_medicao"), QString("M001;"));
    QCOMPARE(readFile(inst("M001.head")), instrumentHeader("M001"));

    // A measurement without samples or results on the instrument is its header.
    QVERIFY(m_session.download(0, archiveDir(), "Acme ", "Ana "));
    QCOMPARE(QDir(archiveDir()).entryList({"M002.*"}, QDir::Files), QStringList{"M002.head"});
}

void DownloadTest::oneMeasurementWaitsForItsSamples()
{
#ifdef Q_OS_UNIX
    writeFile(inst("M001.head"), instrumentHeader("M001"));
    writeFile(inst("M001.dat"), QByteArray(8192, 's'));  // no room for it below
    writeFile(inst("M001.hist"), "h1");
    connect();
    {
        FileSizeLimit disk(4096);
        QVERIFY(disk.active());
        QVERIFY(!m_session.download(0, archiveDir(), "Acme ", "Ana "));
    }
    // The header is what makes the row synchronised: it waits.
    QCOMPARE(QDir(archiveDir()).entryList(QDir::Files), QStringList{"M001.hist"});
    m_session.updateSyncState(archiveDir());
    QVERIFY(!m_session.rows().at(0).synced);
    // With room the same download completes.
    QVERIFY(m_session.download(0, archiveDir(), "Acme ", "Ana "));
    QCOMPARE(readFile(archive("M001.dat")).size(), 8192);
    QCOMPARE(headerField(archive("M001.head"), "responsavel_tecnico"), QString("Ana ;"));
#else
    QSKIP("needs a per-process file size limit");
#endif
}

void DownloadTest::synchronisedOrMissingRowDownloadsNothing()
{
    writeFile(inst("M001.head"), instrumentHeader("M001"));
    writeFile(inst("M001.dat"), "samples");
    writeFile(archive("M001.head"), "archived header");
    connect();
    QVERIFY(m_session.rows().at(0).synced);
    QVERIFY(!m_session.download(0, archiveDir(), "Acme ", "Ana "));
    QVERIFY(!m_session.download(1, archiveDir(), "Acme ", "Ana "));
    QVERIFY(!m_session.download(-1, archiveDir(), "Acme ", "Ana "));
    QCOMPARE(readFile(archive("M001.head")), QByteArray("archived header"));
    QVERIFY(!QFile::exists(archive("M001.dat")));
}

void DownloadTest::allCopiesWhatIsMissing()
{
    writeFile(inst("M001.head"), instrumentHeader("M001"));
    writeFile(inst("M001.dat"), "d1");
    writeFile(inst("M001.hist"), "h1");
    writeFile(inst("M002.head"), instrumentHeader("M002"));
    writeFile(inst("M002.dat"), "d2");
    writeFile(inst("ORPHAN.dat"), "no header on the instrument");
    writeFile(inst("a.b.head"), instrumentHeader("ab"));
    writeFile(archive("M002.head"), instrumentHeader("already here"));  // synchronised, its .dat missing
    connect();

    const InstrumentRecords::DownloadResult result = m_session.downloadAll(archiveDir(), "Acme ", "Ana ");
    QCOMPARE(result.notDownloaded, 0);
    QVERIFY(m_session.allDownloaded());
    QStringList copied = result.copied;
    copied.sort();
    QCOMPARE(copied, (QStringList{"M001.dat", "M001.head", "M001.hist", "M002.dat", "a.b.head"}));
    QCOMPARE(readFile(archive("M002.head")), instrumentHeader("already here"));  // not touched
    QVERIFY(!QFile::exists(archive("ORPHAN.dat")));
    QCOMPARE(headerField(archive("M001.head"), "responsavel_tecnico"), QString("Ana ;"));
    // Copied, but its second name part is not "head": not stamped.
    QCOMPARE(readFile(archive("a.b.head")), instrumentHeader("ab"));

    // An instrument without files: nothing to do, and all is downloaded.
    QDir(inst("")).removeRecursively();
    QDir().mkpath(inst(""));
    connect();
    QCOMPARE(m_session.downloadAll(archiveDir(), "Acme ", "Ana ").copied, QStringList());
    QVERIFY(m_session.allDownloaded());
}

void DownloadTest::allCountsWhatIsNotComplete()
{
#ifdef Q_OS_UNIX
    writeFile(inst("M001.head"), instrumentHeader("M001"));
    writeFile(inst("M001.dat"), QByteArray(8192, 's'));  // no room for it below
    writeFile(inst("M001.hist"), "h1");
    writeFile(inst("M002.head"), instrumentHeader("M002"));
    writeFile(inst("M002.dat"), "d2");
    writeFile(inst("M003.head"), instrumentHeader("M003"));
    writeFile(inst("M003.dat"), "d3");
    writeFile(archive("M003.head"), instrumentHeader("M003"));
    writeFile(archive("M003.dat"), "an older copy of another size");  // never replaced
    connect();
    InstrumentRecords::DownloadResult result;
    {
        FileSizeLimit disk(4096);
        QVERIFY(disk.active());
        result = m_session.downloadAll(archiveDir(), "Acme ", "Ana ");
    }
    QCOMPARE(result.notDownloaded, 2);  // M001 (its samples), M003 (another .dat)
    QVERIFY(!m_session.allDownloaded());
    QVERIFY(!QFile::exists(archive("M001.head")));  // waits for its samples
    QCOMPARE(readFile(archive("M001.hist")), QByteArray("h1"));
    QCOMPARE(readFile(archive("M003.dat")), QByteArray("an older copy of another size"));

    // With room M001 arrives; M003 stays as it is.
    result = m_session.downloadAll(archiveDir(), "Acme ", "Ana ");
    QCOMPARE(result.notDownloaded, 1);
    QCOMPARE(readFile(archive("M001.dat")).size(), 8192);
    QVERIFY(QFile::exists(archive("M001.head")));
#else
    QSKIP("needs a per-process file size limit");
#endif
}

QTEST_APPLESS_MAIN(DownloadTest)
#include "tst_download.moc"

void DownloadTest::listingDuringDownloadsSeesWholeStampedSets()
{
    // A listing of the archive while measurements arrive (by the download,
    // one and all, and by the import) meets either nothing or the whole
    // measurement, its header stamped: companions first, the header last and
    // already stamped, each renamed into place.
    const int count = 60;
    QTemporaryDir elsewhere;
    QStringList imported;
    for (int i = 0; i < count; ++i) {
        const QByteArray name = "M" + QByteArray::number(1000 + i);
        writeFile(inst(name + ".head"), instrumentHeader(name));
        writeFile(inst(name + ".dat"), QByteArray(20000 + i, 'd'));
        writeFile(inst(name + ".hist"), QByteArray(3000 + i, 'h'));
        const QString other = elsewhere.filePath("I" + QString::number(i));
        writeFile(other + ".head", instrumentHeader(name));
        writeFile(other + ".dat", QByteArray(20000 + i, 'd'));
        writeFile(other + ".hist", QByteArray(3000 + i, 'h'));
        imported << other + ".head" << other + ".dat" << other + ".hist";  // header first, as a user may pick them
    }
    QVERIFY(QDir().mkpath(archiveDir()));
    connect();

    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int row = 0; row < count / 2; ++row)
            m_session.download(row, archiveDir(), "Acme ", "Ana ");
        m_session.downloadAll(archiveDir(), "Acme ", "Ana ");
        MeasurementFiles::importInto(imported, archiveDir());
        done = true;
    });
    int looks = 0;
    QStringList half;
    while (!done || looks == 0) {
        ++looks;
        QDir archiveFolder(archiveDir());
        for (const QString &head : archiveFolder.entryList({"*.head"}, QDir::Files)) {
            const QString base = archiveDir() + head.left(head.size() - 5);
            const QString source = head.startsWith('I') ? elsewhere.filePath(head.left(head.size() - 5)) : inst(head.left(head.size() - 5));
            const bool whole = QFileInfo(base + ".dat").size() == QFileInfo(source + ".dat").size()
                               && QFileInfo(base + ".hist").size() == QFileInfo(source + ".hist").size()
                               && (head.startsWith('I') || headerField(base + ".head", "empresa_avaliadora") == "Acme ;");
            if (!whole)
                half << head;
        }
    }
    writer.join();
    QVERIFY2(half.isEmpty(), qPrintable(half.join(' ')));
    QCOMPARE(QDir(archiveDir()).entryList({"*.head"}, QDir::Files).size(), 2 * count);
    QCOMPARE(QDir(archiveDir()).entryList({"*.lock"}, QDir::Files | QDir::Hidden), QStringList());
}
