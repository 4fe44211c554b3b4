/*
 * Tests AtomicFile on real files. It covers saving and replacing with permissions kept, writing
 * through a symbolic link, and five failures that must leave the earlier file and no temporary
 * file. It also covers long multi-byte names, painted PDFs checked for their trailer, and the
 * device writer with finish() before commit(). Full and read-only disks come from ScratchMounts,
 * whose setup main() enters before any thread starts; a test skips when it cannot mount. filesIn()
 * includes hidden files, so each listing also shows that no temporary file stayed behind.
 */
#include "platform/atomicfile.h"
#include "testsupport/files.h"
#include "testsupport/scratchmounts.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// A PDF of a few pages with a picture on each: some hundred kilobytes.
void paintPdf(const QString &path, int pages)
{
    // Any failure to write shows up only at commit(), because the painter reports success
    // regardless.
    QPdfWriter writer(path);
    QImage noise(400, 400, QImage::Format_RGB32);
    // The pixel values vary across the picture, which gives each page real bulk; a few pages are
    // enough to outgrow a small full disk.
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 251, (x * y) % 253, (x + y * 31) % 255));
    QPainter painter(&writer);
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            writer.newPage();
        painter.drawImage(QRect(0, 0, 4000, 4000), noise);
        painter.drawText(QPoint(100, 5000), QStringLiteral("página %1").arg(p + 1));
    }
    // A QVERIFY in a helper returns only from the helper, and the calling test carries on.
    QVERIFY(painter.end());  // says true even when the disk was full
}

// Qt reports User flags for whoever runs the test, alongside the file's Owner flags. Dropping them
// leaves the Owner, Group and Other flags to compare.
QFileDevice::Permissions ownerGroupOther(QFileDevice::Permissions p)
{
    return p & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

} // namespace

class AtomicFileTest : public QObject
{
    Q_OBJECT

private slots:
    void writesReplacesAndKeepsPermissions();
    void writesThroughALink();
    void failureLeavesTheEarlierFile_data();
    void failureLeavesTheEarlierFile();
    void longMultiByteName();
    void shortenedNameCutsWholeCharacters_data();
    void shortenedNameCutsWholeCharacters();
    void paintedPdf();
    void paintedPdfOnAFullDisk();
    void deviceWriterAndTwoSteps();

private:
    // Shared by the tests that use their own file names; tests that list a folder make a fresh one
    // so the listing stays exact.
    QTemporaryDir m_dir;
};

void AtomicFileTest::writesReplacesAndKeepsPermissions()
{
    const QString path = m_dir.filePath(QStringLiteral("perfil.id"));
    QString why;
    QVERIFY(AtomicFile::save(path, "first", &why));
    QCOMPARE(readFile(path), QByteArray("first"));
    // A new file gets the permissions of any new file here.
    const QString plain = m_dir.filePath(QStringLiteral("plain"));
    QVERIFY(writeFile(plain, "x"));
    // Comparing against a file made the ordinary way checks that the umask was applied, not some
    // fixed mode.
    QCOMPARE(ownerGroupOther(QFile::permissions(path)), ownerGroupOther(QFile::permissions(plain)));
    QVERIFY(QFile::remove(plain));

    // A replaced one keeps its own.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    QVERIFY(AtomicFile::save(path, QByteArray("second, longer"), &why));
    QCOMPARE(readFile(path), QByteArray("second, longer"));
    // A custom mode (owner read-write, group read) must survive a save that replaces the file.
    QCOMPARE(ownerGroupOther(QFile::permissions(path)), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    // Empty content is content too.
    QVERIFY(AtomicFile::save(path, QByteArray(), &why));
    QCOMPARE(QFileInfo(path).size(), 0);
    // Only perfil.id remains, so none of the three saves left a temporary file.
    QCOMPARE(filesIn(m_dir.path()), QStringList{QStringLiteral("perfil.id")});
}

void AtomicFileTest::writesThroughALink()
{
#ifdef Q_OS_UNIX
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("real.cfg"));
    const QString link = dir.filePath(QStringLiteral("link.cfg"));
    QVERIFY(writeFile(target, "old"));
    QVERIFY(QFile::link(target, link));
    QVERIFY(AtomicFile::save(link, "new"));
    // The link must still be a link afterwards, not replaced by a regular file, while its target
    // holds the new bytes.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readFile(target), QByteArray("new"));
    // Neither the link's folder nor the target's holds a leftover temporary file.
    QCOMPARE(filesIn(dir.path()), (QStringList{QStringLiteral("link.cfg"), QStringLiteral("real.cfg")}));
#else
    QSKIP("needs symbolic links");
#endif
}

enum class Trouble { FullDisk, ReadOnlyFolder, SizeLimit, MissingFolder, FolderInTheWay };
Q_DECLARE_METATYPE(Trouble)

void AtomicFileTest::failureLeavesTheEarlierFile_data()
{
    QTest::addColumn<Trouble>("trouble");
    QTest::addColumn<QString>("reason");
    QTest::newRow("full disk") << Trouble::FullDisk << "No space left on device";
    QTest::newRow("read-only folder") << Trouble::ReadOnlyFolder << "Read-only file system";
    QTest::newRow("file size limit") << Trouble::SizeLimit << "File too large";
    QTest::newRow("no such folder") << Trouble::MissingFolder << "No such file or directory";
    QTest::newRow("a folder in the way") << Trouble::FolderInTheWay << "Is a directory";
}

void AtomicFileTest::failureLeavesTheEarlierFile()
{
    QFETCH(Trouble, trouble);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("disk"));
    QVERIFY(QDir().mkpath(folder));
    // Only the full-disk and read-only rows need a file system the test controls; 256 KiB is small
    // enough to fill.
    const bool mounted = trouble == Trouble::FullDisk || trouble == Trouble::ReadOnlyFolder;
    if (mounted && !ScratchMounts::mountTmpfs(folder, 256 * 1024))
        QSKIP("cannot mount a file system of the test's own here");
    // Unmounts on every exit from the test, including the early return of a failed QVERIFY.
    struct Unmount {
        QString dir;
        ~Unmount()
        {
            if (!dir.isEmpty())
                ScratchMounts::unmount(dir);
        }
    } unmount{mounted ? folder : QString()};

    QString path = folder + QStringLiteral("/report.csv");
    // The earlier file is written before the trouble starts, so its bytes can be compared
    // afterwards.
    const QByteArray earlier("sample;level\r\n1;85.3\r\n");
    QVERIFY(writeFile(path, earlier));
    QStringList expectedFiles{QStringLiteral("report.csv")};
    const QByteArray content(64 * 1024, 'n');

    QString why;
    bool saved = true;
    switch (trouble) {
    case Trouble::FullDisk:
        QVERIFY(ScratchMounts::fill(folder));
        // fill() leaves a file named filler, which sorts before report.csv in the expected
        // listing.
        expectedFiles.prepend(QStringLiteral("filler"));
        saved = AtomicFile::save(path, content, &why);
        break;
    case Trouble::ReadOnlyFolder:
        // The folder becomes read-only after report.csv exists, so the earlier file is there but
        // nothing new can be made.
        QVERIFY(ScratchMounts::makeReadOnly(folder));
        saved = AtomicFile::save(path, content, &why);
        break;
    case Trouble::SizeLimit: {
#ifdef Q_OS_UNIX
        FileSizeLimit limit(4096);
        QVERIFY(limit.active());
        saved = AtomicFile::save(path, content, &why);
#else
        QSKIP("needs a per-process file size limit");
#endif
        break;
    }
    case Trouble::MissingFolder:
        // Two folders on the way are missing: open() must fail rather than create them.
        path = folder + QStringLiteral("/no/such/report.csv");
        saved = AtomicFile::save(path, content, &why);
        break;
    case Trouble::FolderInTheWay:
        path = folder + QStringLiteral("/sub.csv");
        // A folder sits at the destination path itself, and the save must be refused.
        QVERIFY(QDir().mkpath(path));
        saved = AtomicFile::save(path, content, &why);
        break;
    }
    QVERIFY(!saved);
    // Only a substring is matched, so extra context around the system's message does not matter.
    QVERIFY2(why.contains(reason), qPrintable(why));
    // The fixed path is read here because two rows save elsewhere, yet report.csv must stay intact
    // in every row.
    QCOMPARE(readFile(folder + QStringLiteral("/report.csv")), earlier);
    QCOMPARE(filesIn(folder), expectedFiles);  // hidden files included: no temporary file left
}

void AtomicFileTest::longMultiByteName()
{
    // 82 three-byte characters and ".pdf": a name of 250 bytes.
    const QString name = QString(82, QChar(0x20AC)) + QStringLiteral(".pdf");
    // This checks the premise: 82 × 3 + 4 = 250 bytes, above kNameBytes (200), so the temporary
    // name must be shortened.
    QCOMPARE(QFile::encodeName(name).size(), 250);
    const QString path = m_dir.filePath(name);
    QString why;
    QVERIFY2(AtomicFile::save(path, "long", &why), qPrintable(why));
    // The second save replaces the first under the same long name.
    QVERIFY2(AtomicFile::save(path, "longer", &why), qPrintable(why));
    QCOMPARE(readFile(path), QByteArray("longer"));
    QVERIFY(QFile::remove(path));

    // And for writers by name.
    AtomicFile file(path);
    QVERIFY(file.open());
    // The temporary file stays hidden (leading dot) even with the shortened name.
    QVERIFY(QFileInfo(file.temporaryPath()).fileName().startsWith(QLatin1Char('.')));
    paintPdf(file.temporaryPath(), 1);
    QVERIFY2(file.commit(AtomicFile::Ending::PdfTrailer), qPrintable(file.errorString()));
    QVERIFY(readFile(path).startsWith("%PDF-"));
    QVERIFY(QFile::remove(path));
}

void AtomicFileTest::shortenedNameCutsWholeCharacters_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("bytes");
    // At 13 bytes, well under 200, the name comes back unchanged.
    QTest::newRow("short stays") << QStringLiteral("MED00001.head") << 13;
    // 250 one-byte letters are cut to exactly 200.
    QTest::newRow("plain letters") << QString(250, QLatin1Char('a')) << 200;
    // 125 × 2 = 250 bytes; 100 whole letters make 200.
    QTest::newRow("two-byte letters") << QString(125, QChar(0xE9)) << 200;
    // 83 × 3 = 249 bytes; 66 whole characters make 198, and a 67th would reach 201.
    QTest::newRow("three-byte characters") << QString(83, QChar(0x20AC)) << 198;
    // Four bytes each, two UTF-16 units: never half a character.
    QString faces = QStringLiteral("a");
    for (int i = 0; i < 62; ++i)
        faces += QString::fromUcs4(U"\U0001F600");
    // 1 + 62 × 4 = 249 bytes; "a" plus 49 faces makes 197, and a 50th would make 201.
    QTest::newRow("four-byte characters") << faces << 197;
}

void AtomicFileTest::shortenedNameCutsWholeCharacters()
{
    QFETCH(QString, name);
    QFETCH(int, bytes);
    const QString cut = AtomicFile::shortenedName(name);
    QCOMPARE(QFile::encodeName(cut).size(), bytes);
    // The cut must be a prefix of the name, not a rewritten one.
    QVERIFY(name.startsWith(cut));
    // Only whole characters survive an encode and decode round trip unchanged, so a split
    // surrogate pair or a partial multi-byte sequence would fail here.
    QCOMPARE(QFile::decodeName(QFile::encodeName(cut)), cut);  // whole characters only
}

void AtomicFileTest::paintedPdf()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("relatorio.pdf"));
    QVERIFY(writeFile(path, "an earlier report"));
    {
        AtomicFile file(path);
        QVERIFY(file.open());
        // The PDF is written by name into the temporary file, then checked for its trailer at
        // commit.
        paintPdf(file.temporaryPath(), 2);
        QVERIFY2(file.commit(AtomicFile::Ending::PdfTrailer), qPrintable(file.errorString()));
    }
    QVERIFY(readFile(path).startsWith("%PDF-"));
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("relatorio.pdf")});
    const QByteArray good = readFile(path);

    // A writer that stopped before its trailer, and one that wrote nothing.
    for (const QByteArray &partial : {good.left(good.size() / 2), QByteArray()}) {
        AtomicFile file(path);
        QVERIFY(file.open());
        // Overwrites the temporary file by name, as a writer that stopped early would leave it.
        QVERIFY(writeFile(file.temporaryPath(), partial));
        QVERIFY(!file.commit(AtomicFile::Ending::PdfTrailer));
        // This reason is AtomicFile's own, not a system message.
        QCOMPARE(file.errorString(), QStringLiteral("the file was not finished"));
        QCOMPARE(readFile(path), good);
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("relatorio.pdf")});
    }
}

void AtomicFileTest::paintedPdfOnAFullDisk()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("disk"));
    QVERIFY(QDir().mkpath(folder));
    if (!ScratchMounts::mountTmpfs(folder, 512 * 1024))
        QSKIP("cannot mount a file system of the test's own here");
    const QString path = folder + QStringLiteral("/relatorio.pdf");
    QVERIFY(writeFile(path, "an earlier report"));
    // The disk is filled before painting, so the painter's writes fail while painter.end() still
    // returns true.
    QVERIFY(ScratchMounts::fill(folder));

    AtomicFile file(path);
    QVERIFY(file.open());
    paintPdf(file.temporaryPath(), 3);
    QVERIFY(!file.commit(AtomicFile::Ending::PdfTrailer));
    // The expected reason is the system's own message, not the unfinished-file one.
    QCOMPARE(file.errorString(), QStringLiteral("No space left on device"));
    QCOMPARE(readFile(path), QByteArray("an earlier report"));
    QCOMPARE(filesIn(folder), (QStringList{QStringLiteral("filler"), QStringLiteral("relatorio.pdf")}));
    ScratchMounts::unmount(folder);
}

void AtomicFileTest::deviceWriterAndTwoSteps()
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("chart.png"));
    AtomicFile picture(png);
    QVERIFY(picture.open());
    QImage image(55, 20, QImage::Format_RGB32);
    image.fill(Qt::green);
    // Written through device(), the way QImage::save writes to any QIODevice.
    QVERIFY(image.save(picture.device(), "PNG"));
    // Finished, checked, but not in place until committed.
    QVERIFY(picture.finish());
    // The destination does not exist until commit(), although the content is already checked.
    QVERIFY(!QFile::exists(png));
    QVERIFY(picture.commit());
    QCOMPARE(QImage(png).pixelColor(3, 3), QColor(Qt::green));
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("chart.png")});

    // Dropped before its commit: nothing stays behind.
    {
        AtomicFile dropped(dir.filePath(QStringLiteral("other.png")));
        QVERIFY(dropped.open());
        // Content is written but never committed.
        QVERIFY(dropped.write("half"));
    }
    // The destructor removed the temporary file, and other.png was never created.
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("chart.png")});
}

int main(int argc, char **argv)
{
    ScratchMounts::enter();  // before any thread starts
    // The offscreen platform lets QGuiApplication start without a display, and a platform set by
    // the caller is kept. QGuiApplication itself is needed to paint images, text and PDFs.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    AtomicFileTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_atomicfile.moc"
