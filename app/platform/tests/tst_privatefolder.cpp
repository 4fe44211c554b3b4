/*
 * Checks PrivateFolder::ensure on Unix. Every folder it creates must be mode 0700 whatever the
 * umask. A folder that already exists keeps its mode and gets a single info message when other
 * users can reach it. Paths that are not folders, or cannot become folders, are refused. Modes are
 * read back with stat; on other systems the test only reports a skip.
 */
#include "platform/privatefolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>

class PrivateFolderTest : public QObject
{
    Q_OBJECT

private slots:
    void newFoldersAreOwnerOnly_data();
    void newFoldersAreOwnerOnly();
    void existingFolderIsLeftWithANote();
    void whatIsNoFolder();

private:
    // Returns the permission bits, including setuid, setgid and sticky, or -1 when the path cannot
    // be stat'ed, so a missing folder fails the comparison with 0700 instead of matching it.
    static int mode(const QString &path)
    {
        struct stat st;
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    }
};

void PrivateFolderTest::newFoldersAreOwnerOnly_data()
{
    QTest::addColumn<int>("umask");
    QTest::newRow("usual umask 022") << 0022;
    QTest::newRow("umask 0") << 0;
    // 0277 also removes the owner's write and search bits, so a 0700 result cannot have come from
    // the umask.
    QTest::newRow("umask taking the owner's bits") << 0277;
}

void PrivateFolderTest::newFoldersAreOwnerOnly()
{
    QFETCH(int, umask);
    QTemporaryDir top;
    const QString leaf = top.path() + "/a/b/c";
    const mode_t before = ::umask(mode_t(umask));
    const bool made = PrivateFolder::ensure(leaf + "/");
    ::umask(before);
    QVERIFY(made);
    // The intermediate folders created along the way are checked as well as the leaf.
    for (const QString &dir : {top.path() + "/a", top.path() + "/a/b", leaf})
        QCOMPARE(mode(dir), 0700);
    // Usable by its owner.
    QFile file(leaf + "/x");
    QVERIFY(file.open(QIODevice::WriteOnly));
}

void PrivateFolderTest::existingFolderIsLeftWithANote()
{
    QTemporaryDir top;
    const QString open = top.path() + "/open";
    const QString closed = top.path() + "/closed";
    // mkdir's mode passes through the umask, so chmod is what sets exactly 0750.
    QVERIFY(::mkdir(QFile::encodeName(open).constData(), 0700) == 0 && ::chmod(QFile::encodeName(open).constData(), 0750) == 0);
    QVERIFY(::mkdir(QFile::encodeName(closed).constData(), 0700) == 0);

    // One line, once a run; a private folder needs none (an unexpected
    // message would show in the log, an expected one missing fails).
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QString("^data folder %1 is open to other users \\(mode 0750\\); left as it is$")
                                                           .arg(QRegularExpression::escape(open))));
    QVERIFY(PrivateFolder::ensure(open));
    // The second call on the same folder must not repeat the message, or the single ignored
    // message would not cover it.
    QVERIFY(PrivateFolder::ensure(open));
    QVERIFY(PrivateFolder::ensure(closed));
    QCOMPARE(mode(open), 0750);
    QCOMPARE(mode(closed), 0700);
    // Inside it, new folders are private all the same.
    QVERIFY(PrivateFolder::ensure(open + "/inner"));
    QCOMPARE(mode(open + "/inner"), 0700);
}

void PrivateFolderTest::whatIsNoFolder()
{
    QTemporaryDir top;
    const QString file = top.path() + "/file";
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(!PrivateFolder::ensure(QString()));
    QVERIFY(!PrivateFolder::ensure(file));
    QVERIFY(!PrivateFolder::ensure(file + "/below"));
    QVERIFY(QFile::link(top.path() + "/nowhere", top.path() + "/dangling"));
    // A link that points to nothing counts as no folder.
    QVERIFY(!PrivateFolder::ensure(top.path() + "/dangling"));
}

QTEST_GUILESS_MAIN(PrivateFolderTest)
#else
class PrivateFolderTest : public QObject
{
    Q_OBJECT
private slots:
    void unix() { QSKIP("folder modes are a Unix matter"); }
};
QTEST_GUILESS_MAIN(PrivateFolderTest)
#endif
#include "tst_privatefolder.moc"
