// Deletion, import and export of measurement files, on temporary folders
// (the main window's tests keep one click per action).
#include "instrument/measurementfiles.h"
#include "testsupport/files.h"

#include <QTemporaryDir>
#include <QTest>

// Runs without a QApplication; each slot works in its own temporary directory.
class MeasurementFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    // Copying must fail, and leave the target alone, whenever the target already exists or the
    // source is missing.
    void copyNeverReplaces();
    void deleteTakesMeasurementFilesOnly();
    void importNeverReplacesAndTakesFilesAlone();
    void exportCopiesUnderTheirOwnNames();
    void exportWithoutAFolderCopiesNothing();
    void exclusionsGoWithTheirHeader();

private:
    // Resolves a relative name inside the temporary directory; it is also called with an empty
    // name to make that directory current.
    QString path(const QString &relative) const { return m_dir->filePath(relative); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void MeasurementFilesTest::init()
{
    // The previous slot's directory is replaced, and QTemporaryDir removes it on destruction.
    m_dir = std::make_unique<QTemporaryDir>();
}

void MeasurementFilesTest::copyNeverReplaces()
{
    writeFile(path("a/M1.dat"), "new");
    writeFile(path("b/M1.dat"), "old");
    // An existing target makes the copy return false and keeps its old bytes.
    QVERIFY(!MeasurementFiles::copyWithoutReplacing(path("a/M1.dat"), path("b/M1.dat")));
    QCOMPARE(readFile(path("b/M1.dat")), QByteArray("old"));
    QVERIFY(MeasurementFiles::copyWithoutReplacing(path("a/M1.dat"), path("b/M2.dat")));
    QCOMPARE(readFile(path("b/M2.dat")), QByteArray("new"));
    // A missing source also returns false and creates nothing, as the final listing confirms.
    QVERIFY(!MeasurementFiles::copyWithoutReplacing(path("a/none.dat"), path("b/none.dat")));
    QCOMPARE(filesIn(path("b")), (QStringList{"M1.dat", "M2.dat"}));
}

void MeasurementFilesTest::deleteTakesMeasurementFilesOnly()
{
    // Only names whose last suffix is head, dat or hist count ("a.b.hist" does); "M001.head.bak",
    // "Mdat", the text file and the config file must stay.
    for (const char *f : {"M001.head", "M001.dat", "M001.hist", "M002.head", "a.b.hist", "notes.txt",
                          "config_nvx2200.cfg", "M001.head.bak", "Mdat"})
        writeFile(path("NVX2200/") + f, f);
    // A folder whose name ends in a measurement suffix must survive the deletion.
    QDir().mkpath(path("NVX2200/folder.head"));  // a folder stays

    // Returns bare file names in no set order, so they are sorted before comparison.
    QStringList removed = MeasurementFiles::deleteMeasurementFiles(path("NVX2200/"));
    removed.sort();
    QCOMPARE(removed, (QStringList{"M001.dat", "M001.head", "M001.hist", "M002.head", "a.b.hist"}));
    QCOMPARE(filesIn(path("NVX2200")), (QStringList{"M001.head.bak", "Mdat", "config_nvx2200.cfg", "notes.txt"}));
    QVERIFY(QFileInfo(path("NVX2200/folder.head")).isDir());
    // A folder that does not exist gives an empty list, not an error.
    QVERIFY(MeasurementFiles::deleteMeasurementFiles(path("nowhere")).isEmpty());
}

void MeasurementFilesTest::importNeverReplacesAndTakesFilesAlone()
{
    writeFile(path("outside/X.head"), "new header");
    writeFile(path("outside/Y.head"), "new Y");
    // Y.dat sits next to the chosen Y.head but is not chosen, so the import must not bring it
    // along.
    writeFile(path("outside/Y.dat"), "Y samples, not chosen");
    writeFile(path("Z2registros/X.head"), "archived header");
    // X.head already exists in the archive and missing.hist does not exist, so only Y.head gets
    // copied.
    const QStringList created = MeasurementFiles::importInto(
        {path("outside/X.head"), path("outside/Y.head"), path("outside/missing.hist")}, path("Z2registros/"));
    // The result holds the full destination paths of only the files actually written.
    QCOMPARE(created, QStringList{path("Z2registros/Y.head")});
    QCOMPARE(readFile(path("Z2registros/X.head")), QByteArray("archived header"));
    QCOMPARE(readFile(path("Z2registros/Y.head")), QByteArray("new Y"));
    QCOMPARE(filesIn(path("Z2registros")), (QStringList{"X.head", "Y.head"}));
}

void MeasurementFilesTest::exportCopiesUnderTheirOwnNames()
{
    for (const char *f : {"E1.head", "E1.dat", "E1.hist"})
        writeFile(path("Z2registros/") + f, QByteArray("archive ") + f);
    // An E1.hist already on the stick must not be replaced.
    writeFile(path("usb stick/E1.hist"), "already there");
    const QStringList created = MeasurementFiles::exportTo(
        {path("Z2registros/E1.head"), path("Z2registros/E1.dat"), path("Z2registros/E1.hist")}, path("usb stick"));
    // The skipped E1.hist is left out of the result, and the others keep their names.
    QCOMPARE(created, (QStringList{path("usb stick/E1.head"), path("usb stick/E1.dat")}));
    QCOMPARE(readFile(path("usb stick/E1.head")), QByteArray("archive E1.head"));
    QCOMPARE(readFile(path("usb stick/E1.dat")), QByteArray("archive E1.dat"));
    QCOMPARE(readFile(path("usb stick/E1.hist")), QByteArray("already there"));
}

void MeasurementFilesTest::exportWithoutAFolderCopiesNothing()
{
    writeFile(path("Z2registros/E1.head"), "h");
    // A cancelled chooser gives no folder: neither "/" nor the current one.
    const QString cwd = QDir::currentPath();
    // Making the temporary folder current means that an empty folder resolved against the current
    // directory would land where the next checks look.
    QVERIFY(QDir::setCurrent(path("")));
    const QStringList created = MeasurementFiles::exportTo({path("Z2registros/E1.head")}, QString());
    // The working directory is restored before any check, so a failing check cannot leave it
    // changed.
    QDir::setCurrent(cwd);
    QVERIFY(created.isEmpty());
    QVERIFY(!QFile::exists("/E1.head"));
    QVERIFY(!QFile::exists(path("E1.head")));
}

void MeasurementFilesTest::exclusionsGoWithTheirHeader()
{
    // E1 has header, samples and exclusions; E2 has header and exclusions; E3 has samples and
    // exclusions but no header.
    for (const char *f : {"E1.head", "E1.dat", "E1.excl", "E2.head", "E2.excl", "E3.dat", "E3.excl"})
        writeFile(path("Z2registros/") + f, QByteArray("archive ") + f);
    // An E2.head already on the stick blocks E2's header, and with it E2's exclusions.
    writeFile(path("usb/E2.head"), "another E2");
    // E1's header brings its exclusions; E2's header is not copied (one is
    // there), so its exclusions stay home; E3's samples alone bring nothing.
    QStringList created = MeasurementFiles::exportTo(
        {path("Z2registros/E1.head"), path("Z2registros/E1.dat"), path("Z2registros/E2.head"),
         path("Z2registros/E3.dat")}, path("usb"));
    // Each exclusions file follows its header in the result, and the samples come after both.
    QCOMPARE(created, (QStringList{path("usb/E1.head"), path("usb/E1.excl"), path("usb/E1.dat"), path("usb/E3.dat")}));
    QCOMPARE(readFile(path("usb/E1.excl")), QByteArray("archive E1.excl"));
    QVERIFY(!QFile::exists(path("usb/E2.excl")));

    // Imported back into another archive the same way; an archive's own
    // exclusions are never replaced.
    writeFile(path("other/E1.excl"), "the other archive's");
    // other/ already holds E1's exclusions, so only the header is imported and the existing file
    // keeps its bytes.
    created = MeasurementFiles::importInto({path("usb/E1.head")}, path("other/"));
    QCOMPARE(created, QStringList{path("other/E1.head")});
    QCOMPARE(readFile(path("other/E1.excl")), QByteArray("the other archive's"));
    // third/ exists but is empty, so nothing blocks the exclusions.
    QDir().mkpath(path("third"));
    created = MeasurementFiles::importInto({path("usb/E1.head")}, path("third/"));
    // Into an archive the header comes last, so no listing meets it alone.
    QCOMPARE(created, (QStringList{path("third/E1.excl"), path("third/E1.head")}));
}

QTEST_APPLESS_MAIN(MeasurementFilesTest)
#include "tst_measurementfiles.moc"
