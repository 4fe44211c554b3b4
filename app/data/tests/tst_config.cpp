/*
 * Tests how Medicao reads and writes the instrument's 28-line configuration file: which inputs it
 * takes and which it refuses in favour of the defaults, the accessor for each line, and the exact
 * CRLF bytes that saveConfig writes. Each test runs in a fresh temporary directory that init
 * creates. init also points the installed LocalPathsAt at that directory, so
 * LocalPaths::profileDir and localConfigFile resolve inside it. cleanup resets any installed
 * seams. A save writes both the given instrument file and the local copy, and the failure tests
 * check that a failed write on either side leaves both files as they were.
 */
#include "platform/localpaths.h"
#include "platform/seam.h"
#include "data/medicao.h"
#include "testsupport/files.h"
#include "testsupport/scratchmounts.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// The 28 lines a Medicao holds before any configuration is read. defaults() compares configLines
// with them, and every refused read must leave them untouched.
const QStringList kDefaults = {
    "nvx2200_01_00000", "0", "5", "s", "a", "80", "90", "115", "0", "8:0", "6", "00/00/00",
    "00:00:00", "94.0", "0", "114.0", "2948056.5", "2951434.5", "1", "00:00:00", "00/00/0000",
    "00:00:00", "00:00:00", "1", "00/00/00", "00:00:00", "00:00:00", "0",
};

// The content of the hand-written configuration fixtures.
const QStringList kFixture = {
    "nvx2200_01_04711", "0", "3", "f", "c", "85", "85", "120", "0", "12:30", "5", "02/09/2024",
    "16:45:10", "94.0", "0", "114.0", "2948056.5", "2951434.5", "1", "00:00:00", "00/00/0000",
    "12:00:00", "01:00:00", "1", "10/09/2024", "07:00:00", "15:30:00", "0",
};

// Joins the lines with CRLF and ends the last line with CRLF too, so crlfFile(kFixture) has
// exactly the byte form that saveConfig writes.
QByteArray crlfFile(const QStringList &lines)
{
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

} // namespace

class TestConfig : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void defaults();
    void read_data();
    void read();
    void accessors();
    void saveIsByteExact();
    void saveKeepsUninterpretedLines();
    void saveCreatesMissingLocalCopy();
    void saveCreatesMissingInstrumentFile();
    void failedLocalWriteLeavesInstrumentFile();
    void failedInstrumentWriteLeavesBothFiles();

private:
    // The instrument's file inside the temporary folder made by init; tests write their input
    // bytes here before reading.
    QString instrumentFile() const { return m_dir->filePath(QStringLiteral("NVX2200/config_nvx2200.cfg")); }
    // Recreated by init for each test, so every test starts with empty folders; resetting the
    // pointer removes the previous directory.
    QScopedPointer<QTemporaryDir> m_dir;
    // Installed as the LocalPaths in use; init repoints its folder at each new temporary
    // directory.
    LocalPathsAt m_paths;
};

void TestConfig::init()
{
    m_dir.reset(new QTemporaryDir);
    // LocalPaths must point at the temporary folder before profileDir is asked for, or the profile
    // folder would be made outside the test's directory.
    m_paths.setFolder(m_dir->filePath(QStringLiteral("app")));
    LocalPaths::install(&m_paths);
    QVERIFY(QDir().mkpath(LocalPaths::profileDir()));
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("NVX2200"))));
}

void TestConfig::cleanup()
{
    // Undoes every seam a test installed, so none carries into the next test.
    Seams::resetAll();
}

void TestConfig::defaults()
{
    QCOMPARE(Medicao().configLines(), kDefaults);
}

void TestConfig::read_data()
{
    // content is written as the instrument file, taken is what readConfig must return, and
    // expected is configLines afterwards: the fixture when the file is taken, the untouched
    // defaults when it is not.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("lf line ends") << readFile(fixturePath("config-lf.cfg")) << true << kFixture;
    QTest::newRow("crlf line ends") << crlfFile(kFixture) << true << kFixture;
    // A file with 30 lines is still taken, and only its first 28 lines count.
    QTest::newRow("30 lines: the first 28") << readFile(fixturePath("config-30-lines.cfg")) << true << kFixture;
    // Empty lines are dropped before the values are counted, so a file whose fifth line is empty
    // has only 27 values left and is refused as a whole, not partly read.
    QTest::newRow("an empty fifth line: 27 parts, ignored")
        << readFile(fixturePath("config-empty-line.cfg")) << false << kDefaults;
    // One value short: the read fails and nothing from the file is kept.
    QTest::newRow("27 lines ignored") << crlfFile(kFixture.mid(0, 27)) << false << kDefaults;
    // Doubling each CRLF puts an empty line after every value; those lines are dropped, so all 28
    // values still read.
    QTest::newRow("blank lines between are dropped")
        << crlfFile(kFixture).replace("\r\n", "\r\n\r\n") << true << kFixture;
    // The lines are joined with LF only and have no trailing break, yet the last value is still
    // read.
    QTest::newRow("no final line break") << kFixture.join(QLatin1Char('\n')).toLatin1() << true << kFixture;
    QTest::newRow("empty file") << QByteArray() << false << kDefaults;
    // A few bytes that make far fewer than 28 values, so the read is refused.
    QTest::newRow("binary junk") << QByteArray("\0\xff\n\n\x81", 5) << false << kDefaults;
}

void TestConfig::read()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, taken);
    QFETCH(QStringList, expected);
    QVERIFY(writeFile(instrumentFile(), content));
    Medicao m;
    // A refused read must leave configLines as it was, not partly overwritten, which is what the
    // next comparison checks.
    QCOMPARE(m.readConfig(instrumentFile()), taken);
    QCOMPARE(m.configLines(), expected);
}

void TestConfig::accessors()
{
    Medicao m;
    QVERIFY(!m.readConfig(m_dir->filePath(QStringLiteral("missing.cfg"))));
    QCOMPARE(m.configLines(), kDefaults);
    QVERIFY(m.readConfig(fixturePath(QStringLiteral("config-lf.cfg"))));
    QCOMPARE(m.cfg_id(), QStringLiteral("nvx2200_01_04711"));
    QCOMPARE(m.cfg_linha_2(), QStringLiteral("0"));
    QCOMPARE(m.cfg_taxa_troca(), QStringLiteral("3"));
    QCOMPARE(m.cfg_ponderacao_tempo(), QStringLiteral("f"));
    QCOMPARE(m.cfg_ponderacao_frequencia(), QStringLiteral("c"));
    QCOMPARE(m.cfg_limiar_nivel(), QStringLiteral("85"));
    QCOMPARE(m.cfg_nivel_criterio(), QStringLiteral("85"));
    QCOMPARE(m.cfg_exceedance(), QStringLiteral("120"));
    QCOMPARE(m.cfg_jornada(), QStringLiteral("12:30"));
    QCOMPARE(m.cfg_periodo_amostragem(), QStringLiteral("5"));
    QCOMPARE(m.cfg_data(), QStringLiteral("02/09/2024"));
    QCOMPARE(m.cfg_hora(), QStringLiteral("16:45:10"));
    QCOMPARE(m.cfg_almoco_inicio(), QStringLiteral("12:00:00"));
    QCOMPARE(m.cfg_almoco_duracao(), QStringLiteral("01:00:00"));
    QCOMPARE(m.cfg_programa_data(), QStringLiteral("10/09/2024"));
    QCOMPARE(m.cfg_programa_inicio(), QStringLiteral("07:00:00"));
    QCOMPARE(m.cfg_programa_fim(), QStringLiteral("15:30:00"));
}

// Each setter's value lands on its own line in CRLF form. The lines no setter touches (1, 2, 9, 14
// to 21, 24 and 28) keep what was read. The same bytes go to the instrument file, to the local
// copy and to configBytes.
void TestConfig::saveIsByteExact()
{
    QVERIFY(writeFile(instrumentFile(), readFile(fixturePath("config-lf.cfg"))));
    // The stale content shows that the local copy is rewritten, not kept.
    QVERIFY(writeFile(LocalPaths::localConfigFile(), "stale\r\n"));
    Medicao m;
    QVERIFY(m.readConfig(instrumentFile()));
    // What the configuration dialog sets.
    m.setCfg_taxa_troca(QStringLiteral("4"));
    m.setCfg_ponderacao_tempo(QStringLiteral("i"));
    m.setCfg_ponderacao_frequencia(QStringLiteral("z"));
    m.setCfg_limiar_nivel(QStringLiteral("60"));
    m.setCfg_nivel_criterio(QStringLiteral("70"));
    m.setCfg_exceedance(QStringLiteral("140"));
    m.setCfg_jornada(QStringLiteral("14:55"));
    m.setCfg_periodo_amostragem(QStringLiteral("10"));
    m.setCfg_data(QStringLiteral("11/12/2025"));
    m.setCfg_hora(QStringLiteral("09:08:07"));
    m.setCfg_almoco_inicio(QStringLiteral("11:30:00"));
    m.setCfg_almoco_duracao(QStringLiteral("00:00:00"));
    m.setCfg_programa_data(QStringLiteral("00/00/0000"));
    m.setCfg_programa_inicio(QStringLiteral("06:00:00"));
    m.setCfg_programa_fim(QStringLiteral("18:00:00"));
    QVERIFY(m.saveConfig(instrumentFile()));

    const QByteArray expected =
        "nvx2200_01_04711\r\n0\r\n4\r\ni\r\nz\r\n60\r\n70\r\n140\r\n0\r\n14:55\r\n10\r\n"
        "11/12/2025\r\n09:08:07\r\n94.0\r\n0\r\n114.0\r\n2948056.5\r\n2951434.5\r\n1\r\n"
        "00:00:00\r\n00/00/0000\r\n11:30:00\r\n00:00:00\r\n1\r\n00/00/0000\r\n06:00:00\r\n"
        "18:00:00\r\n0\r\n";
    QCOMPARE(readFile(instrumentFile()), expected);
    QCOMPARE(readFile(LocalPaths::localConfigFile()), expected);
    QCOMPARE(m.configBytes(), expected);
    // Only the configuration file remains in the instrument folder, so the save leaves no
    // temporary or extra file behind.
    QCOMPARE(filesIn(m_dir->filePath(QStringLiteral("NVX2200"))), QStringList{"config_nvx2200.cfg"});
}

void TestConfig::saveKeepsUninterpretedLines()
{
    // Never read: the defaults go out, "94.0" on line 14 among them.
    Medicao fresh;
    QVERIFY(fresh.saveConfig(instrumentFile()));
    QCOMPARE(readFile(instrumentFile()), crlfFile(kDefaults));

    // Read from a file whose uninterpreted lines differ from the defaults.
    QStringList odd = kFixture;
    // These twelve lines are the ones that no setter here writes. Each gets a marker such as x14,
    // so that any line regenerated from a default would show up in the comparison.
    for (int line : {2, 9, 14, 15, 16, 17, 18, 19, 20, 21, 24, 28})
        odd[line - 1] = QStringLiteral("x%1").arg(line);
    QVERIFY(writeFile(instrumentFile(), crlfFile(odd)));
    Medicao m;
    QVERIFY(m.readConfig(instrumentFile()));
    QVERIFY(m.saveConfig(instrumentFile()));
    // When a file is read and then saved with no change, it comes back byte for byte.
    QCOMPARE(readFile(instrumentFile()), crlfFile(odd));
}

void TestConfig::saveCreatesMissingLocalCopy()
{
    QVERIFY(QDir(LocalPaths::archiveDir()).removeRecursively());
    QVERIFY(writeFile(instrumentFile(), crlfFile(kFixture)));
    Medicao m;
    QVERIFY(m.readConfig(instrumentFile()));
    m.setCfg_taxa_troca(QStringLiteral("5"));
    QVERIFY(m.saveConfig(instrumentFile()));
    QStringList expected = kFixture;
    expected[2] = QStringLiteral("5");
    QCOMPARE(readFile(LocalPaths::localConfigFile()), crlfFile(expected));
    QCOMPARE(readFile(instrumentFile()), crlfFile(expected));
}

// Saving where no instrument file exists creates one from the defaults. Saving to an empty path
// fails and leaves the local copy that the first save wrote.
void TestConfig::saveCreatesMissingInstrumentFile()
{
    Medicao m;
    QVERIFY(m.saveConfig(instrumentFile()));
    QCOMPARE(readFile(instrumentFile()), crlfFile(kDefaults));
    QVERIFY(!m.saveConfig(QString()));
    QCOMPARE(readFile(LocalPaths::localConfigFile()), crlfFile(kDefaults));
}

void TestConfig::failedLocalWriteLeavesInstrumentFile()
{
#ifdef Q_OS_UNIX
    const QByteArray old = crlfFile(kFixture);
    QVERIFY(writeFile(instrumentFile(), old));
    QVERIFY(writeFile(LocalPaths::localConfigFile(), old));
    Medicao m;
    // The 500-character value makes the output far longer than the 64-byte file size limit set
    // below, so the save must fail.
    m.setCfg_jornada(QString(500, QLatin1Char('9')));
    {
        // The limit lasts only for this scope, so it is lifted before the files are read back and
        // before later tests run.
        FileSizeLimit limit(64);
        QVERIFY(limit.active());
        QVERIFY(!m.saveConfig(instrumentFile()));
    }
    QCOMPARE(readFile(instrumentFile()), old);
    QCOMPARE(readFile(LocalPaths::localConfigFile()), old);
    QCOMPARE(filesIn(m_dir->filePath(QStringLiteral("NVX2200"))), QStringList{"config_nvx2200.cfg"});
    // Neither folder may hold a partial or temporary file after the failure.
    QCOMPARE(filesIn(LocalPaths::profileDir()), QStringList{"config_nvx2200.cfg"});
#else
    QSKIP("needs a per-process file size limit");
#endif
}

void TestConfig::failedInstrumentWriteLeavesBothFiles()
{
    // A write-protected instrument: its file can be neither written nor
    // replaced. The local copy says what the instrument holds, so it must not
    // change either.
    const QString drive = m_dir->filePath(QStringLiteral("protected"));
    QVERIFY(QDir().mkpath(drive));
    // A 64 KiB tmpfs gives a drive that can be made read-only as a whole. On it the file can be
    // neither written in place nor replaced through a new file.
    if (!ScratchMounts::mountTmpfs(drive, 64 * 1024))
        QSKIP("cannot mount a file system of the test's own here");
    const QString file = drive + QStringLiteral("/config_nvx2200.cfg");
    const QByteArray old = crlfFile(kFixture);
    QVERIFY(writeFile(file, old));
    QVERIFY(writeFile(LocalPaths::localConfigFile(), old));
    QVERIFY(ScratchMounts::makeReadOnly(drive));
    Medicao m;
    // Both files must keep their old bytes, whichever of the two writes fails.
    QVERIFY(!m.saveConfig(file));
    QCOMPARE(readFile(file), old);
    QCOMPARE(readFile(LocalPaths::localConfigFile()), old);
    ScratchMounts::unmount(drive);
}

int main(int argc, char **argv)
{
    ScratchMounts::enter();  // before any thread starts
    TestConfig test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_config.moc"
