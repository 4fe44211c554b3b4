// The archive listing: which header files become rows, in which order, what
// each row shows, and the cache that spares reading them again.
#include "data/fixtures.h"
#include "data/measurementfileset.h"
#include "platform/atomicfile.h"
#include "viewer/archivelisting.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Truncates and writes the bytes, then sets the modification time, so that each test can order
// files by time. A failed QVERIFY here returns only from this helper: the test is marked failed
// but goes on.
void writeFile(const QString &path, const QByteArray &bytes, const QDateTime &modified)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.flush(); // a later flush would set the time again
    QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
}

// The measurement name of a listed row, which shows which header file a row was read from.
QString name(const StoredMeasurement &row) { return row.value(Medicao::H_nome_da_medicao); }

// What a listing shows, field by field, for comparing two listings.
QStringList flat(const QVector<StoredMeasurement> &rows)
{
    // Yields one string per row, in listing order, so two listings compare equal only if they have
    // the same rows in the same order with the same cells.
    QStringList out;
    for (const StoredMeasurement &row : rows) {
        // The cells of a row are its file name, every header field, then the result values value
        // by value, each across every profile, all joined by '|'.
        QStringList line{row.fileName};
        line << QStringList(row.header.toList());
        // Reads all ValueCount × ProfileCount cells, read or not, so a row with an unread .hist
        // contributes empty cells rather than fewer of them.
        for (int v = 0; v < ResultsSummary::ValueCount; ++v) {
            for (int p = 0; p < ResultsSummary::ProfileCount; ++p)
                line << row.results.value(ResultsSummary::Value(v), p);
        }
        out << line.join('|');
    }
    return out;
}

// An archive of generated measurements, seeds 1..count.
bool makeArchive(const QString &archive, quint32 count)
{
    // Seeds run from 1 to count inclusive, so count measurements are written. makeArchive stops at
    // the first write that returns an empty path, and the files already written stay.
    for (quint32 seed = 1; seed <= count; ++seed) {
        Fixtures::MeasurementOptions o;
        o.seed = seed;
        o.samples = 5;
        o.identification = true;
        if (Fixtures::writeMeasurement(archive, o).isEmpty())
            return false;
    }
    return true;
}

// Builds header text as key;value; lines with CRLF ends. Only these eight fields are written, so
// every other field the reader knows keeps its cleared value.
QByteArray header(const QByteArray &name, const QByteArray &date, const QByteArray &start,
                  const QByteArray &duration)
{
    return "nome_da_medicao;" + name + ";\r\n"
           "empresa_avaliadora;Acustica Ltda;\r\n"
           "responsavel_tecnico;Ana Souza;\r\n"
           "empresa_avaliada;Metalurgica;\r\n"
           "data_medicao;" + date + ";\r\n"
           "inicio_medicao;" + start + ";\r\n"
           "duracao_medicao;" + duration + ";\r\n"
           "observacoes; ;\r\n";
}

} // namespace

// Each slot makes its own temporary folders, so no archive and no cache carries over from one test
// to the next.
class ArchiveListingTest : public QObject
{
    Q_OBJECT

private slots:
    void newestFirstHeadersOnly();
    void rowShowsTheHeader();
    void unreadableHeaderShowsClearedValues();
    void missingFolderListsNothing();
    void resultsOfTheHist();
    void cacheReadsOnlyWhatChanged();
    void cacheIsNeverInTheArchive();
    void damagedCacheIsRebuilt_data();
    void damagedCacheIsRebuilt();
    void timeCell_data();
    void timeCell();
    void cellsReadAsQtParsers();
};

void ArchiveListingTest::newestFirstHeadersOnly()
{
    QTemporaryDir dir;
    // Set a day back, so that every offset used below, up to 300 seconds, still lies in the past.
    const QDateTime t0 = QDateTime::currentDateTime().addDays(-1);
    // The headers are written out of time order, so the expected order can only come from the
    // modification times and not from the order of writing.
    writeFile(dir.filePath("old.head"), header("velha", "01/03/2024", "07:00:00", "08:00:00"), t0);
    writeFile(dir.filePath("new.head"), header("nova", "03/03/2024", "07:00:00", "08:00:00"), t0.addSecs(120));
    writeFile(dir.filePath("mid.head"), header("meio", "02/03/2024", "07:00:00", "08:00:00"), t0.addSecs(60));
    // Equal times: by name.
    writeFile(dir.filePath("b-same.head"), header("b", "01/03/2024", "07:00:00", "08:00:00"), t0.addSecs(30));
    // Written after b-same with the same time. The name tie-break must still put a-same first.
    writeFile(dir.filePath("a-same.head"), header("a", "01/03/2024", "07:00:00", "08:00:00"), t0.addSecs(30));
    // Every entry from here on is newer than any header, so any of them that became a row would
    // head the list: other extensions, a lock file, a hidden header and a folder named like a
    // header.
    writeFile(dir.filePath("new.dat"), "x", t0.addSecs(300));
    writeFile(dir.filePath("notes.txt"), "x", t0.addSecs(300));
    writeFile(dir.filePath("new.lock"), "host;pc;\r\n", t0.addSecs(300));
    writeFile(dir.filePath(".hidden.head"), header("h", "01/03/2024", "07:00:00", "08:00:00"), t0.addSecs(300));
    QVERIFY(QDir(dir.path()).mkdir("folder.head"));

    // Called without options, so no cache takes part and every header is read.
    const QVector<StoredMeasurement> rows = ArchiveListing::list(dir.path());
    QStringList files, names;
    for (const StoredMeasurement &row : rows) {
        files << row.fileName;
        names << name(row);
    }
    // Newest first by time: new (+120 s), mid (+60 s), the two +30 s files by name, then old (+0
    // s).
    QCOMPARE(files, (QStringList{"new.head", "mid.head", "a-same.head", "b-same.head", "old.head"}));
    QCOMPARE(names, (QStringList{"nova", "meio", "a", "b", "velha"}));

    // The order QDir itself gives.
    QDir d(dir.path());
    // Without QDir::Hidden the hidden header stays out, and QDir::Files leaves out the folder. The
    // listing has to match this newest-first time sort entry for entry.
    d.setNameFilters({"*.head"});
    QCOMPARE(files, d.entryList(QDir::Files, QDir::Time));
}

void ArchiveListingTest::rowShowsTheHeader()
{
    QTemporaryDir dir;
    writeFile(dir.filePath("MED00007.head"), header("turno A", "15/03/2024", "07:05:09", "08:30:00"),
              QDateTime::currentDateTime());
    const QVector<StoredMeasurement> rows = ArchiveListing::list(dir.path());
    QCOMPARE(rows.size(), 1);
    const StoredMeasurement &row = rows.first();
    QCOMPARE(name(row), QStringLiteral("turno A"));
    QCOMPARE(row.value(Medicao::H_data_medicao), QStringLiteral("15/03/2024"));
    QCOMPARE(row.value(Medicao::H_empresa_avaliadora), QStringLiteral("Acustica Ltda"));
    QCOMPARE(row.value(Medicao::H_empresa_avaliada), QStringLiteral("Metalurgica"));
    QCOMPARE(row.value(Medicao::H_setor), QStringLiteral(" "));  // not in the file: cleared
    // The row holds a slot for every header field, whether or not the file had it.
    QCOMPARE(row.header.size(), int(Medicao::HeaderFieldCount));
    QVERIFY(!row.results.isRead());  // no .hist
}

void ArchiveListingTest::unreadableHeaderShowsClearedValues()
{
    QTemporaryDir dir;
    // Neither a header nor text: every field keeps its cleared value.
    writeFile(dir.filePath("lixo.head"), QByteArray("\x00\x01\x02;;\r\n\xff\xfe", 8),
              QDateTime::currentDateTime());
    // Bytes that are no header still give a row, keyed by the file name.
    const QVector<StoredMeasurement> rows = ArchiveListing::list(dir.path());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].fileName, QStringLiteral("lixo.head"));
    QCOMPARE(name(rows[0]), QStringLiteral(" "));
    QCOMPARE(rows[0].value(Medicao::H_empresa_avaliadora), QStringLiteral(" "));
    // The work-shift field's cleared value has two parts around a colon, unlike the single space
    // of the other fields.
    QCOMPARE(rows[0].value(Medicao::H_jornada_de_trabalho), QStringLiteral(" : "));
}

void ArchiveListingTest::resultsOfTheHist()
{
    QTemporaryDir dir;
    const QDateTime now = QDateTime::currentDateTime();
    // Gets the current time, so that B, written five seconds earlier, is older and A comes first.
    writeFile(dir.filePath("A.head"), header("a", "15/03/2024", "07:00:00", "08:00:00"), now);
    // A repeated line comes first, as Medicao reads it; a short line fills
    // what it has; the ruido continuation is no "twa" record.
    writeFile(dir.filePath("A.hist"),
              "Resultados;A;\r\ndose;1;2;3;\r\nlavg;80.1;80.2;\r\nfreq;16;31.5;\r\nruido;70;\r\ntwa;99;\r\n"
              "dose;10;20;30;\r\ndose_projetada;5;6;7;\r\n", now);
    writeFile(dir.filePath("B.head"), header("b", "15/03/2024", "07:00:00", "08:00:00"), now.addSecs(-5));
    const QVector<StoredMeasurement> rows = ArchiveListing::list(dir.path());
    QCOMPARE(rows.size(), 2);
    // rows[0] is A, the newer header. Its .hist has results while B has none.
    const ResultsSummary &a = rows[0].results;
    QVERIFY(a.isRead());
    // Both dose lines are in the file, and the second one's values win: 10 and 30, not 1 and 3.
    QCOMPARE(a.value(ResultsSummary::Dose, 0), QStringLiteral("10"));
    QCOMPARE(a.value(ResultsSummary::Dose, 2), QStringLiteral("30"));
    QCOMPARE(a.value(ResultsSummary::DoseProjetada, 1), QStringLiteral("6"));
    QCOMPARE(a.value(ResultsSummary::Lavg, 1), QStringLiteral("80.2"));
    // The lavg line has only two values, so the third profile's cell stays empty.
    QCOMPARE(a.value(ResultsSummary::Lavg, 2), QString());
    // twa;99 follows the ruido line and is not taken, so Twa stays empty for every profile.
    QCOMPARE(a.value(ResultsSummary::Twa, 0), QString());
    QVERIFY(!rows[1].results.isRead());
    // An unread summary gives empty cells, like a missing value in a read one.
    QCOMPARE(rows[1].results.value(ResultsSummary::Dose, 0), QString());
}

void ArchiveListingTest::cacheReadsOnlyWhatChanged()
{
    QTemporaryDir dir, cache;
    const QString archive = dir.filePath("arquivo");
    QVERIFY(makeArchive(archive, 5));
    // The cache lives in a temporary folder of its own, apart from the archive.
    const ArchiveListing::Options options{cache.path(), {}};
    ArchiveListing::Counts counts;
    // Whatever the cache spared, the rows are those of a fresh read.
    bool agrees = true;
    // Every listing through the cache is also checked against an uncached listing of the same
    // folder. agrees turns false at the first difference and is checked only at the end, so the
    // counts below stay those of the cached call.
    const auto listed = [&] {
        const QVector<StoredMeasurement> rows = ArchiveListing::list(archive, options, &counts);
        agrees = agrees && flat(rows) == flat(ArchiveListing::list(archive));
        return rows;
    };

    // First listing: nothing is cached yet, so all five headers and .hist files are read and the
    // cache is written.
    listed();
    QCOMPARE(counts.headersRead, 5);
    QCOMPARE(counts.resultsRead, 5);
    QVERIFY(counts.cacheWritten);
    // Nothing changed, so the cache serves every row, nothing is read and nothing is written back.
    listed();
    QCOMPARE(counts.headersRead, 0);
    QCOMPARE(counts.resultsRead, 0);
    QVERIFY(counts.cacheUsed);
    QVERIFY(!counts.cacheWritten);

    // A header rewritten with the same size and time (a coarse clock) is
    // still read again: a save gives it a new identity.
    const QString head = archive + "/MED00003.head";
    // A fixed time, so that the rewritten file can be given exactly the time it had before.
    const QDateTime modified = QDateTime::currentDateTime().addSecs(-100);
    // Opens the file for writing but writes nothing, only to set the modification time.
    const auto setTime = [&] {
        QFile file(head);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    };
    setTime();
    // Lists once with this time, so that the cache records the header as it stands before the
    // save.
    listed();
    QFile f(head);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    // Both names have the same length, so the file keeps its size of bytes.size().
    bytes.replace("MED00003;", "MED00333;");
    QVERIFY(AtomicFile::save(head, bytes));
    // Puts the old time back, so size and time both match what the cache recorded.
    setTime();
    QCOMPARE(QFileInfo(head).size(), qint64(bytes.size()));
    QStringList names;
    for (const StoredMeasurement &row : listed())
        names << name(row);
    // Only the saved header is read again. Its .hist is untouched, so no results are read.
    QCOMPARE(counts.headersRead, 1);
    QCOMPARE(counts.resultsRead, 0);
    QVERIFY(names.contains("MED00333"));

    // A changed .hist alone is read again; a deleted measurement is gone; a
    // new one is read.
    QVERIFY(QFile::remove(archive + "/MED00001.hist"));
    // Given the current time, so this .hist is newer than what the cache recorded.
    writeFile(archive + "/MED00002.hist", "Resultados;x;\r\ndose;1;1;1;\r\n", QDateTime::currentDateTime());
    for (const char *ext : {".head", ".dat", ".hist"})
        QVERIFY(QFile::remove(archive + "/MED00004" + ext));
    // Seed 9 adds a measurement that the cache has never seen.
    Fixtures::MeasurementOptions o;
    o.seed = 9;
    o.samples = 5;
    QVERIFY(!Fixtures::writeMeasurement(archive, o).isEmpty());
    QStringList files;
    for (const StoredMeasurement &row : listed())
        files << row.fileName;
    // Sorted because the listing orders rows by time and not by name.
    files.sort();
    QCOMPARE(files, (QStringList{"MED00001.head", "MED00002.head", "MED00003.head", "MED00005.head", "MED00009.head"}));
    // One header (MED00009) is read. Two .hist files are read: the rewritten one of MED00002 and
    // the new one of MED00009. MED00001 now has no .hist to read.
    QCOMPARE(counts.headersRead, 1);
    QCOMPARE(counts.resultsRead, 2);
    QVERIFY(agrees);
}

void ArchiveListingTest::cacheIsNeverInTheArchive()
{
    QTemporaryDir dir, cache;
    const QString archive = dir.filePath("arquivo");
    QVERIFY(makeArchive(archive, 1));
    // A snapshot of every entry in the archive, hidden and system entries included, to compare
    // with after the cache has been written.
    const QStringList before = QDir(archive).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);

    // A cache that cannot be written (its folder is a file) costs only speed.
    writeFile(cache.filePath("blocked"), "x", QDateTime::currentDateTime());
    ArchiveListing::Counts counts;
    // The cache folder given here is a plain file. The row still comes back, only no cache is
    // written.
    QCOMPARE(ArchiveListing::list(archive, {cache.filePath("blocked"), {}}, &counts).size(), 1);
    QVERIFY(!counts.cacheWritten);
    QCOMPARE(ArchiveListing::list(archive, {cache.path(), {}}, &counts).size(), 1);
    QVERIFY(counts.cacheWritten);
    // cacheFile names a path inside the cache folder, and the listing wrote its cache there.
    QVERIFY(QFileInfo(ArchiveListing::cacheFile(cache.path(), archive)).isFile());
    // The archive holds exactly the entries it held before either listing.
    QCOMPARE(QDir(archive).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before);
    // One cache per archive, whichever way its path is written.
    QCOMPARE(ArchiveListing::cacheFile(cache.path(), archive + "/../arquivo/"),
             ArchiveListing::cacheFile(cache.path(), archive));
}

void ArchiveListingTest::damagedCacheIsRebuilt_data()
{
    // The damage code picks the case in damagedCacheIsRebuilt's switch. Any value from 3 up falls
    // to its default.
    QTest::addColumn<int>("damage");
    QTest::newRow("empty") << 0;
    QTest::newRow("cut short") << 1;
    QTest::newRow("one byte changed") << 2;
    QTest::newRow("another file") << 3;
}

void ArchiveListingTest::damagedCacheIsRebuilt()
{
    QFETCH(int, damage);
    QTemporaryDir dir, cache;
    const QString archive = dir.filePath("arquivo");
    QVERIFY(makeArchive(archive, 3));
    const ArchiveListing::Options options{cache.path(), {}};
    // This first listing writes the cache that is damaged below, and its rows are the reference.
    const QStringList fresh = flat(ArchiveListing::list(archive, options));
    const QString file = ArchiveListing::cacheFile(cache.path(), archive);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    // Worked cases for a cache of 300 bytes: 0 leaves 0 bytes, 1 drops the last 100, 2 flips bit
    // 0x20 of byte 150, and the default puts 4096 'x' bytes in place of the file.
    switch (damage) {
    case 0: bytes.clear(); break;
    case 1: bytes.chop(bytes.size() / 3); break;
    case 2: bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x20); break;
    default: bytes = QByteArray(4096, 'x'); break;
    }
    // Written in place of the cache, at the path the listing will look for.
    QVERIFY(AtomicFile::save(file, bytes));

    ArchiveListing::Counts counts;
    // A damaged cache is not used: all three headers are read again, the rows equal the fresh ones
    // and a new cache is written.
    QCOMPARE(flat(ArchiveListing::list(archive, options, &counts)), fresh);
    QVERIFY(!counts.cacheUsed);
    QCOMPARE(counts.headersRead, 3);
    QVERIFY(counts.cacheWritten);
    // The rebuilt cache is then taken as it is, with no header read.
    ArchiveListing::list(archive, options, &counts);
    QVERIFY(counts.cacheUsed);
    QCOMPARE(counts.headersRead, 0);
}

void ArchiveListingTest::missingFolderListsNothing()
{
    QTemporaryDir dir;
    // A folder that does not exist gives an empty list and no error.
    QVERIFY(ArchiveListing::list(dir.filePath("nowhere")).isEmpty());
}

void ArchiveListingTest::timeCell_data()
{
    // A cell is the value itself only when it is a valid time in strict two-digit HH:mm:ss form.
    // Anything else gives an empty cell.
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("cell");
    QTest::newRow("time") << "07:05:09" << "07:05:09";
    QTest::newRow("no seconds") << "07:05" << "";
    QTest::newRow("one-digit hour") << "7:05:09" << "";
    QTest::newRow("25 hours") << "25:00:00" << "";
    QTest::newRow("placeholder") << " " << "";
}

void ArchiveListingTest::timeCell()
{
    QFETCH(QString, value);
    QFETCH(QString, cell);
    QCOMPARE(ArchiveListing::timeCell(value), cell);
}

void ArchiveListingTest::cellsReadAsQtParsers()
{
    // Whatever the text, the cells are what the Qt parsers make of it.
    QStringList times{"00:00:00", "23:59:59", "24:00:00", "12:60:00", "12:00:60", "7:05:09", "07:5:09",
                      "07:05:9", "07-05-09", "0a:00:00", " 07:05:09", "07:05:09 ", "+7:05:09", "", "  :  :  "};
    QStringList dates{"15/03/2024", "29/02/2024", "29/02/2023", "31/04/2024", "00/01/2024", "01/00/2024",
                      "01/13/2024", "01/01/0000", "01/01/0001", "31/12/9999", "1/03/2024", "15/3/2024",
                      "15/03/24", "15-03-2024", " 15/03/2024", "15/03/2024 ", "aa/bb/cccc", "", "+1/03/2024"};
    // A fixed seed, so every run checks the same generated texts.
    quint32 state = 7;
    auto digits = [&state](int n) {
        QString t;
        for (int i = 0; i < n; ++i) {
            // One step of a linear congruential generator, wrapping modulo 2^32 in the unsigned
            // arithmetic.
            state = state * 1664525u + 1013904223u;
            // Takes the bits from 16 upward, reduced modulo 10, as one decimal digit.
            t += QChar('0' + int((state >> 16) % 10));
        }
        return t;
    };
    // Two-digit fields run from 00 to 99, so many of the generated times and dates are out of
    // range on purpose, beside valid ones.
    for (int i = 0; i < 3000; ++i) {
        times << digits(2) + ":" + digits(2) + ":" + digits(2);
        dates << digits(2) + "/" + digits(2) + "/" + digits(4);
    }
    for (const QString &t : times)
        QVERIFY2(ArchiveListing::timeCell(t) == QTime::fromString(t, "HH:mm:ss").toString(Qt::TextDate), qPrintable(t));
    for (const QString &d : dates)
        QVERIFY2(ArchiveListing::dateCell(d) == QDate::fromString(d, "dd/MM/yyyy"), qPrintable(d));
}

// Uses a QCoreApplication only, since these tests create no widgets.
QTEST_GUILESS_MAIN(ArchiveListingTest)
#include "tst_archivelisting.moc"
