/*
 * Checks MeasurementFileSet, which maps a measurement's base path to its .head, .dat, .hist and
 * .excl files, derives that base from any file name, and lists or removes only the files of one
 * set.
 */
#include "data/measurementfileset.h"
#include "testsupport/files.h"

#include <QTemporaryDir>
#include <QtTest>

class TestMeasurementFileSet : public QObject
{
    Q_OBJECT

private slots:
    void baseName_data();
    void baseName();
    void namesAndFilters();
    void existingAndRemoveTouchOnlyTheSet();
};

// The base is the name after leading dots and up to the next dot; a name counts as a header only
// when it ends in ".head".
void TestMeasurementFileSet::baseName_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("header");
    QTest::newRow("plain") << "MED00001.head" << "MED00001" << true;
    QTest::newRow("samples") << "MED00001.dat" << "MED00001" << false;
    QTest::newRow("second dot") << "a.b.head" << "a" << true;
    QTest::newRow("doubled dot") << "a..b.hist" << "a" << false;
    QTest::newRow("leading dot") << ".x.head" << "x" << true;
    QTest::newRow("no extension") << "MED7" << "MED7" << false;
    QTest::newRow("header in the middle") << "MED7.head.bak" << "MED7" << false;
}

void TestMeasurementFileSet::baseName()
{
    QFETCH(QString, file);
    QFETCH(QString, base);
    QFETCH(bool, header);
    QCOMPARE(MeasurementFileSet::baseName(file), base);
    QCOMPARE(MeasurementFileSet::isHeaderName(file), header);
    // Derived from the same file, the base path is the same whether or not the folder ends in a
    // slash.
    QCOMPARE(MeasurementFileSet::inFolder("/arquivo", file).basePath(), "/arquivo/" + base);
    QCOMPARE(MeasurementFileSet::inFolder("/arquivo/", file).basePath(), "/arquivo/" + base);
}

void TestMeasurementFileSet::namesAndFilters()
{
    const MeasurementFileSet set(QStringLiteral("/a/MED1"));
    QCOMPARE(set.header(), QString("/a/MED1.head"));
    QCOMPARE(set.samples(), QString("/a/MED1.dat"));
    QCOMPARE(set.results(), QString("/a/MED1.hist"));
    QCOMPARE(set.exclusions(), QString("/a/MED1.excl"));
    // The exclusions the viewer writes go with the measurement too.
    QCOMPARE(set.paths(), (QStringList{"/a/MED1.head", "/a/MED1.dat", "/a/MED1.hist", "/a/MED1.excl"}));
    // ... but never on an instrument, and not offered by the choosers.
    QCOMPARE(MeasurementFileSet::nameFilters(), (QStringList{"*.head", "*.dat", "*.hist"}));
    QCOMPARE(MeasurementFileSet::headerNameFilters(), QStringList{"*.head"});
    // The choosers' filter, exactly as users have always seen it.
    QCOMPARE(MeasurementFileSet::chooserFilter(),
             QString("Todos Arquivos (*.dat *.head *.hist) ;; Arquivos da Medida (*.head) ;; "
                     "Dados da Medida (*dat) ;; Dados da Resultante (*hist)"));
}

// The folder mixes the set's files with near misses: a longer base, a backup suffix, an unrelated
// config and a directory named like the samples file.
void TestMeasurementFileSet::existingAndRemoveTouchOnlyTheSet()
{
    QTemporaryDir dir;
    for (const char *name : {"M1.head", "M1.hist", "M1.excl", "M10.head", "M1.head.bak", "config_nvx2200.cfg"})
        QVERIFY(writeFile(dir.filePath(name), name));
    QVERIFY(QDir().mkpath(dir.filePath("M1.dat")));  // a folder is no file of the set
    const MeasurementFileSet set = MeasurementFileSet::inFolder(dir.path(), "M1.head");
    // existing lists only regular files of the set, in head, dat, hist, excl order, so the M1.dat
    // directory is skipped.
    QCOMPARE(set.existing(), (QStringList{dir.filePath("M1.head"), dir.filePath("M1.hist"), dir.filePath("M1.excl")}));
    // A chosen header's companions; a header of another base's name has none.
    QCOMPARE(MeasurementFileSet::companionsOf(dir.filePath("M1.head")), QStringList{dir.filePath("M1.excl")});
    QVERIFY(MeasurementFileSet::companionsOf(dir.filePath("M10.head")).isEmpty());
    QVERIFY(MeasurementFileSet::companionsOf(dir.filePath("M1.hist")).isEmpty());
    QVERIFY(writeFile(dir.filePath("M1.b.head"), "x"));
    // By baseName this header's base is "M1", yet it has no companions, so a companion needs the
    // header to be named exactly base plus ".head".
    QVERIFY(MeasurementFileSet::companionsOf(dir.filePath("M1.b.head")).isEmpty());
    QVERIFY(QFile::remove(dir.filePath("M1.b.head")));

    // remove returns the paths it deleted; a second call finds nothing and returns empty.
    QCOMPARE(set.remove(), (QStringList{dir.filePath("M1.head"), dir.filePath("M1.hist"), dir.filePath("M1.excl")}));
    QCOMPARE(filesIn(dir.path()), (QStringList{"M1.head.bak", "M10.head", "config_nvx2200.cfg"}));
    QVERIFY(QFileInfo(dir.filePath("M1.dat")).isDir());
    QVERIFY(set.remove().isEmpty());
}

QTEST_APPLESS_MAIN(TestMeasurementFileSet)
#include "tst_measurementfileset.moc"
