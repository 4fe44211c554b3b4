// perfil.id read and written without the dialog (the window's tests keep
// the dialog's clicks).
#include "instrument/evaluatorprofile.h"
#include "testsupport/files.h"
#include "testsupport/filesizelimit.h"

#include <QTemporaryDir>
#include <QTest>

class EvaluatorProfileTest : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void missingFileIsNoProfile();
    void save_data();
    void save();
    void unchangedValuesSaveTheSameBytes_data();
    void unchangedValuesSaveTheSameBytes();
    void failedSaveKeepsTheFile();
    void valuesThatWouldShiftTheFieldsAreNotSaved_data();
    void valuesThatWouldShiftTheFieldsAreNotSaved();
    void chosenProfile_data();
    void chosenProfile();

private:
    // The QTemporaryDir is a member, so this path and its file persist across the data rows and
    // tests; each test writes its starting content before using it.
    QString profile() const { return m_dir.filePath("Perfil/perfil.id"); }
    QTemporaryDir m_dir;
};

void EvaluatorProfileTest::read_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("as saved") << QByteArray("Acme ;Ana ;Rui ") << QStringList{"Acme ", "Ana ", "Rui "};
    QTest::newRow("company only") << QByteArray("OnlyCompany") << QStringList{"OnlyCompany"};
    // Empty parts between separators are dropped rather than kept as empty strings.
    QTest::newRow("empty parts skipped") << QByteArray(";;A;;B;") << QStringList{"A", "B"};
    // A value containing ';' splits into extra parts, giving four parts here instead of three.
    QTest::newRow("a ';' inside a value splits it") << QByteArray("A;B ;T1 ;T2 ") << QStringList{"A", "B ", "T1 ", "T2 "};
    // Only the first line is read, so the following line's values never appear.
    QTest::newRow("first line only") << QByteArray("A ;B ;C \r\nD ;E ;F \r\n") << QStringList{"A ", "B ", "C "};
    QTest::newRow("Windows-1252") << QByteArray("S\xe3o Jo\xe3o ;Jos\xe9 ; ")
                                  << QStringList{QString::fromUtf8("São João "), QString::fromUtf8("José "), " "};
    // An empty file still reads successfully, and the parts come back as an empty list.
    QTest::newRow("empty file") << QByteArray() << QStringList();
}

void EvaluatorProfileTest::read()
{
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, parts);
    QVERIFY(writeFile(profile(), stored));
    // Filled beforehand, so the comparison shows that read replaces the list rather than appending
    // to it.
    QStringList got{"left over"};
    QVERIFY(EvaluatorProfile::read(profile(), &got));
    QCOMPARE(got, parts);
}

void EvaluatorProfileTest::missingFileIsNoProfile()
{
    QStringList got{"kept"};
    QVERIFY(!EvaluatorProfile::read(m_dir.filePath("none/perfil.id"), &got));
    // A failed read leaves the output list as it was.
    QCOMPARE(got, QStringList{"kept"});
}

void EvaluatorProfileTest::save_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QByteArray>("bytes");
    // Each value gets one trailing space, an empty one becomes a single space, and the parts are
    // joined by ';' with no separator after the last.
    QTest::newRow("plain") << QStringList{"Acme Ruido", "Ana Souza", ""} << QByteArray("Acme Ruido ;Ana Souza ; ");
    // A value that is already one space gains a second.
    QTest::newRow("fresh") << QStringList{" ", " ", " "} << QByteArray("  ;  ;  ");
    QTest::newRow("accents as Windows-1252")
        << QStringList{QString::fromUtf8("Higiene Ocupacional São João"), QString::fromUtf8("José Conceição"), " "}
        << QByteArray("Higiene Ocupacional S\xe3o Jo\xe3o ;Jos\xe9 Concei\xe7\xe3o ;  ");
}

void EvaluatorProfileTest::save()
{
    QFETCH(QStringList, values);
    QFETCH(QByteArray, bytes);
    QVERIFY(QDir().mkpath(QFileInfo(profile()).path()));
    QVERIFY(EvaluatorProfile::save(profile(), values[0], values[1], values[2]));
    QCOMPARE(readFile(profile()), bytes);
}

void EvaluatorProfileTest::unchangedValuesSaveTheSameBytes_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("afterSave");
    QTest::newRow("as saved") << QByteArray("Acme ;Ana ;Rui ") << QByteArray("Acme ;Ana ;Rui ");
    QTest::newRow("fresh") << QByteArray("  ;  ;  ") << QByteArray("  ;  ;  ");
    // Written by something else, without the trailing spaces: they come once.
    QTest::newRow("no trailing spaces") << QByteArray("X;Y;Z") << QByteArray("X ;Y ;Z ");
}

void EvaluatorProfileTest::unchangedValuesSaveTheSameBytes()
{
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, afterSave);
    QVERIFY(writeFile(profile(), stored));
    // What the dialog does with unchanged values, twice: nothing grows.
    for (int round = 0; round < 2; ++round) {
        QStringList parts;
        QVERIFY(EvaluatorProfile::read(profile(), &parts));
        QVERIFY(EvaluatorProfile::save(profile(), EvaluatorProfile::editableValue(parts.value(0)),
                                       EvaluatorProfile::editableValue(parts.value(1)),
                                       EvaluatorProfile::editableValue(parts.value(2))));
        // After the first round, the second must reproduce these bytes exactly: reading,
        // editableValue and save form a fixed point.
        QCOMPARE(readFile(profile()), afterSave);
    }
}

void EvaluatorProfileTest::failedSaveKeepsTheFile()
{
    QVERIFY(writeFile(profile(), "Acme ;Ana ;Rui "));
#ifdef Q_OS_UNIX
    {
        // The process may write files of at most four bytes, so the new profile cannot be written.
        FileSizeLimit disk(4);
        QVERIFY(disk.active());
        QVERIFY(!EvaluatorProfile::save(profile(), "Outra Empresa", "Bia", "Caio"));
    }
    QCOMPARE(readFile(profile()), QByteArray("Acme ;Ana ;Rui "));
    // The failed save leaves no temporary or partial file beside the profile.
    QCOMPARE(filesIn(QFileInfo(profile()).path()), QStringList{"perfil.id"});
#endif
    // A folder where the file should be, or no folder at all.
    QVERIFY(QDir().mkpath(m_dir.filePath("taken/perfil.id")));
    QVERIFY(!EvaluatorProfile::save(m_dir.filePath("taken/perfil.id"), "A", "B", "C"));
    QVERIFY(!EvaluatorProfile::save(m_dir.filePath("none/perfil.id"), "A", "B", "C"));
    // save does not create a missing folder.
    QVERIFY(!QFileInfo::exists(m_dir.filePath("none")));
}

void EvaluatorProfileTest::valuesThatWouldShiftTheFieldsAreNotSaved_data()
{
    QTest::addColumn<QStringList>("values");
    // "Silva; Souza Higiene" as company would read back as company "Silva"
    // and technician 1 " Souza Higiene".
    QTest::newRow("';' in the company") << QStringList{"Silva; Souza Higiene", "Ana", "Rui"};
    QTest::newRow("';' in technician 2") << QStringList{"Acme", "Ana", "Rui;"};
    // Read takes only the first line, so a line break would cut the later fields off; such values
    // are refused and the stored bytes stay.
    QTest::newRow("line feed") << QStringList{"Acme", "Ana\nSouza", "Rui"};
    QTest::newRow("carriage return") << QStringList{"Acme\r", "Ana", "Rui"};
}

void EvaluatorProfileTest::valuesThatWouldShiftTheFieldsAreNotSaved()
{
    QFETCH(QStringList, values);
    QVERIFY(writeFile(profile(), "Acme ;Ana ;Rui "));
    QVERIFY(!EvaluatorProfile::save(profile(), values[0], values[1], values[2]));
    QCOMPARE(readFile(profile()), QByteArray("Acme ;Ana ;Rui "));
}

void EvaluatorProfileTest::chosenProfile_data()
{
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<bool>("chosen");
    QTest::newRow("as saved") << QStringList{"Acme ", "Ana ", "Rui "} << true;
    // In these rows, a profile counts as chosen when any part holds more than spaces.
    QTest::newRow("technician only") << QStringList{"  ", "  ", "Rui "} << true;
    QTest::newRow("fresh install's save") << QStringList{"  ", "  ", "  "} << false;
    QTest::newRow("empty file") << QStringList{} << false;
}

void EvaluatorProfileTest::chosenProfile()
{
    QFETCH(QStringList, parts);
    QFETCH(bool, chosen);
    QCOMPARE(EvaluatorProfile::isChosen(parts), chosen);
}

QTEST_APPLESS_MAIN(EvaluatorProfileTest)
#include "tst_evaluatorprofile.moc"
