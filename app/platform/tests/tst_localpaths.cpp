/*
 * Checks how LocalPaths chooses the data folder: beside the program when the program's folder is
 * writable and not one of the given system program folders, otherwise the user's folder. The
 * table-driven case gives chooseFolder explicit inputs, so its result does not depend on the
 * machine. The last case checks the real choice for the test program, which runs from a writable
 * build tree.
 */
#include "platform/localpaths.h"

#include <QCoreApplication>
#include <QTest>

class LocalPathsTest : public QObject
{
    Q_OBJECT

private slots:
    void chooseFolder_data();
    void chooseFolder();
    void portableCopyKeepsDataBesideIt();
};

void LocalPathsTest::chooseFolder_data()
{
    QTest::addColumn<QString>("exeDir");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("expected");

    const QString user = QStringLiteral("/home/ana/.local/share/dosedesk");
    QTest::newRow("portable copy") << "/home/ana/dosedesk" << true << "/home/ana/dosedesk";
    // The trailing slash is dropped from the result, as it is from the user folder, which is
    // passed with one.
    QTest::newRow("portable copy, trailing /") << "/home/ana/dosedesk/" << true << "/home/ana/dosedesk";
    QTest::newRow("installed, read-only") << "/opt/dosedesk/bin" << false << user;
    // Being writable is not enough: a folder listed in systemDirs still leads to the user folder,
    // as when root runs the installed program.
    QTest::newRow("installed, run by root") << "/usr/bin" << true << user;
    QTest::newRow("other system folder, root") << "/usr/local/bin" << true << user;
    QTest::newRow("system folder, read-only") << "/usr/bin" << false << user;
}

void LocalPathsTest::chooseFolder()
{
    QFETCH(QString, exeDir);
    QFETCH(bool, writable);
    QFETCH(QString, expected);
    const QStringList systemDirs{QStringLiteral("/usr/bin"), QStringLiteral("/usr/local/bin")};
    QCOMPARE(LocalPaths::chooseFolder(exeDir, writable, systemDirs, QStringLiteral("/home/ana/.local/share/dosedesk/")),
             expected);
}

void LocalPathsTest::portableCopyKeepsDataBesideIt()
{
    // The test program lives in the build tree, which is writable.
    QCOMPARE(LocalPaths::system().folder(), QCoreApplication::applicationDirPath());
    QCOMPARE(LocalPaths::archiveDir(), QCoreApplication::applicationDirPath() + "/Z2registros/");
    QVERIFY(LocalPaths::systemProgramDirs().contains(QStringLiteral("/usr/bin")));
}

QTEST_MAIN(LocalPathsTest)
#include "tst_localpaths.moc"
