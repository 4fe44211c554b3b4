// The package files behind dosedesk-cli's fw-pack, fw-unpack and fw-info.
#include "firmware/firmwarecipher.h"
#include "firmware/packagefiles.h"
#include "firmware/tests/hostileinputs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// A fixed key for these tests, separate from the build key.
constexpr quint64 kKey = 0xA1B2C3D4E5F60718ULL;
// Four bytes at 0x08000000, two at 0x08000010, and a start address of 0x08000011. This image has
// no startable vector table, which fw-info reports as refused.
const QByteArray kHex = ":020000040800F2\n:0400000001020304F2\n:02001000AABB89\n"
                        ":0400000508000011DE\n:00000001FF\n";
// A vector table the instrument can start: stack 0x20010000, reset 0x08000009.
const QByteArray kStartable = ":020000040800F2\n:0C0000000000012009000008FEE7FEE7F8\n:00000001FF\n";

QByteArray read(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as "<missing>", so a comparison with real content fails
    // visibly instead of matching an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

class PackageFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void packThenUnpackGivesTheFileBack()
    {
        QTemporaryDir dir;
        write(dir.filePath("in.hex"), kHex);
        // Each check mode with and without compression; the flags come out as the check mode with
        // bit 0 set when compressed.
        for (int check : {0, 2, 4}) {
            for (bool compress : {false, true}) {
                QCOMPARE(PackageFiles::pack(dir.filePath("in.hex"), dir.filePath("p.tervanis"), kKey, check, compress)
                             .failure,
                         PackageFiles::Ok);
                const FirmwarePackage p = openFirmwarePackage(read(dir.filePath("p.tervanis")), kKey);
                QCOMPARE(p.flags, check | int(compress));
                QCOMPARE(PackageFiles::unpack(dir.filePath("p.tervanis"), dir.filePath("out.hex"), kKey).failure, PackageFiles::Ok);
                // Unpacking returns the HEX text byte for byte, not a rewritten image.
                QCOMPARE(read(dir.filePath("out.hex")), kHex);
            }
        }
    }

    void unpackNamesTheCauseAndWritesNothing_data()
    {
        QTest::addColumn<QByteArray>("package");
        QTest::addColumn<quint64>("key");
        QTest::addColumn<QString>("cause");
        const QByteArray good = packFirmware(kHex, kKey, FirmwareCipher::Checksum16, true);
        // One bit of the key differs.
        QTest::newRow("wrong key") << good << (kKey ^ 0x100) << "integrity check failed";
        // No Base64 characters at all decode to nothing, which is reported as too short.
        QTest::newRow("nothing Base64") << QByteArray("%%%%") << kKey << "too short";
        // A package whose text is not Intel HEX is not unpacked as if it were.
        QTest::newRow("not hex") << packFirmware("hello\n", kKey, FirmwareCipher::Checksum16, true) << kKey
                                 << "not a valid Intel HEX image";
        QTest::newRow("too short") << QByteArray("AwA=") << kKey << "too short";
        QTest::newRow("version") << QByteArray("AgAAAAAA") << kKey << "unknown package version";
    }
    void unpackNamesTheCauseAndWritesNothing()
    {
        QFETCH(QByteArray, package);
        QFETCH(quint64, key);
        QFETCH(QString, cause);
        QTemporaryDir dir;
        write(dir.filePath("p.tervanis"), package);
        // A prior output file shows that a failed unpack leaves the destination as it was.
        write(dir.filePath("out.hex"), "earlier");
        const PackageFiles::Result r = PackageFiles::unpack(dir.filePath("p.tervanis"), dir.filePath("out.hex"), key);
        QCOMPARE(r.failure, PackageFiles::BadInput);
        QVERIFY2(r.message.contains(cause), qPrintable(r.message));
        QCOMPARE(read(dir.filePath("out.hex")), QByteArray("earlier"));  // left as it was
        // Only the package and the prior output remain in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);      // no temporary left behind
    }

    void packRefusesWhatTheUpdateWouldRefuse()
    {
        QTemporaryDir dir;
        // A record whose checksum does not match.
        write(dir.filePath("bad.hex"), ":0400000001020304F3\n:00000001FF\n");
        const PackageFiles::Result r =
            PackageFiles::pack(dir.filePath("bad.hex"), dir.filePath("p.tervanis"), kKey, 2, true);
        QCOMPARE(r.failure, PackageFiles::BadInput);
        QVERIFY2(r.message.contains("checksum mismatch"), qPrintable(r.message));
        QVERIFY(!QFile::exists(dir.filePath("p.tervanis")));
        QCOMPARE(PackageFiles::pack(dir.filePath("none.hex"), dir.filePath("p.tervanis"), kKey, 2, true).failure,
                 PackageFiles::BadInput);
        // A bad input is reported as BadInput even when the destination folder does not exist, so
        // the input is checked first.
        QCOMPARE(PackageFiles::pack(dir.filePath("bad.hex"), dir.filePath("no/such/dir/p"), kKey, 2, true).failure,
                 PackageFiles::BadInput);
        write(dir.filePath("good.hex"), kHex);
        // With a good input, the missing destination folder gives CannotWrite.
        QCOMPARE(PackageFiles::pack(dir.filePath("good.hex"), dir.filePath("no/such/dir/p"), kKey, 2, true).failure,
                 PackageFiles::CannotWrite);
    }

    void infoTellsWhatThePackageHolds()
    {
        QTemporaryDir dir;
        // Packed with SHA-1 and compression, so the flags show 0x05, SHA-1 being 4 plus the
        // compressed bit.
        write(dir.filePath("p.tervanis"), packFirmware(kHex, kKey, FirmwareCipher::Sha1Digest, true));
        PackageFiles::Result r = PackageFiles::info(dir.filePath("p.tervanis"), kKey);
        for (const char *line : {"version:   3", "flags:     0x05 (compressed, SHA-1 digest)", "integrity: passed",
                                 "payload:   84 bytes", "image:     6 bytes in 2 range(s)",
                                 "  0x08000000..0x08000003  4 bytes", "  0x08000010..0x08000011  2 bytes",
                                 "start:     0x08000011", "update:    REFUSED: the image has no vector table at 0x08000000"})
            QVERIFY2(r.message.contains(line), qPrintable(r.message + "\nmissing: " + line));
        // What the update would refuse is a bad package to fw-info too.
        QCOMPARE(r.failure, PackageFiles::BadInput);
        // The same packing of a startable image is accepted by fw-info.
        write(dir.filePath("good.tervanis"), packFirmware(kStartable, kKey, FirmwareCipher::Sha1Digest, true));
        r = PackageFiles::info(dir.filePath("good.tervanis"), kKey);
        QCOMPARE(r.failure, PackageFiles::Ok);
        QVERIFY2(r.message.contains("update:    accepted"), qPrintable(r.message));

        // With the wrong key the integrity check fails, yet the version is still reported.
        r = PackageFiles::info(dir.filePath("p.tervanis"), kKey + 1);
        QCOMPARE(r.failure, PackageFiles::BadInput);
        QVERIFY2(r.message.contains("integrity: FAILED"), qPrintable(r.message));
        QVERIFY(r.message.contains("version:   3"));
    }

    // Every firmware command reads its input as the others: a regular file of
    // at most 64 MiB, refused with the reason before anything is read.
    void specialAndHugeFilesAreRefused_data()
    {
        // "%1" is replaced by the temporary folder's path before use.
        QTest::addColumn<QString>("path");  // %1: the temporary folder
        QTest::addColumn<QString>("reason");
        QTest::newRow("device") << "/dev/zero" << "not a regular file: /dev/zero";
        QTest::newRow("fifo") << "%1/fifo" << "not a regular file";
        QTest::newRow("folder") << "%1" << "not a regular file";
        QTest::newRow("too large") << "%1/huge" << "file too large";
        QTest::newRow("missing") << "%1/none" << "missing file";
    }
    void specialAndHugeFilesAreRefused()
    {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        // Makes the special files, with the huge one just over the limit: 64 × 2^20 + 1 = 67108865
        // bytes.
        QVERIFY(hostile::makeSpecialFiles(dir.path(), (64 << 20) + 1));
        if (path.contains("%1"))
            path = path.arg(dir.path());
        const QString out = dir.filePath("out");
        // pack, unpack and info each refuse the same path with the same reason.
        for (const PackageFiles::Result &r : {PackageFiles::pack(path, out, kKey, 2, true),
                                               PackageFiles::unpack(path, out, kKey), PackageFiles::info(path, kKey)}) {
            QCOMPARE(r.failure, PackageFiles::BadInput);
            QVERIFY2(r.message.contains(reason), qPrintable(r.message));
        }
        // No refused command creates the output.
        QVERIFY(!QFile::exists(out));
        // The update's own reading of the package follows the same rules.
        bool decrypted = true;
        QString why;
        const QString previous = QDir::currentPath();
        // The current folder is the temporary one during the call and is restored right after, so
        // later tests see the original.
        QDir::setCurrent(dir.path());
        decryptFirmwarePackage(path, &decrypted, kKey, &why);
        QDir::setCurrent(previous);
        QVERIFY(!decrypted);
        QVERIFY2(why.contains(reason), qPrintable(why));
    }

    void keysAreOneToSixteenHexDigits()
    {
        quint64 key = 0;
        QVERIFY(PackageFiles::parseKey("6E3A91D4C75B02F8", &key));
        QCOMPARE(key, 0x6E3A91D4C75B02F8ULL);
        QVERIFY(PackageFiles::parseKey("0xff", &key));
        QCOMPARE(key, 0xFFULL);
        // Refused: an empty key, a bare 0x prefix, 17 digits, digits that are not hex, and a minus
        // sign.
        for (const char *bad : {"", "0x", "12345678901234567", "xyz", "-1"})
            QVERIFY2(!PackageFiles::parseKey(bad, &key), bad);
    }
};

QTEST_GUILESS_MAIN(PackageFilesTest)
#include "tst_packagefiles.moc"
