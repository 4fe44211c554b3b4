// The package files behind dosedesk-cli's fw-pack, fw-unpack and fw-info.
#include "firmware/firmwarecipher.h"
#include "firmware/packagefiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr quint64 kKey = 0xA1B2C3D4E5F60718ULL;
const QByteArray kHex = ":020000040800F2\n:0400000001020304F2\n:02001000AABB89\n"
                        ":0400000508000011DE\n:00000001FF\n";

QByteArray read(const QString &path)
{
    QFile f(path);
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
        for (int check : {0, 2, 4}) {
            for (bool compress : {false, true}) {
                QCOMPARE(PackageFiles::pack(dir.filePath("in.hex"), dir.filePath("p.tervanis"), kKey, check, compress)
                             .exitCode,
                         0);
                const FirmwarePackage p = openFirmwarePackage(read(dir.filePath("p.tervanis")), kKey);
                QCOMPARE(p.flags, check | int(compress));
                QCOMPARE(PackageFiles::unpack(dir.filePath("p.tervanis"), dir.filePath("out.hex"), kKey).exitCode, 0);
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
        QTest::newRow("wrong key") << good << (kKey ^ 0x100) << "integrity check failed";
        QTest::newRow("not base64") << QByteArray("%%%%") << kKey << "not Base64";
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
        write(dir.filePath("out.hex"), "earlier");
        const PackageFiles::Result r = PackageFiles::unpack(dir.filePath("p.tervanis"), dir.filePath("out.hex"), key);
        QCOMPARE(r.exitCode, int(PackageFiles::BadInput));
        QVERIFY2(r.message.contains(cause), qPrintable(r.message));
        QCOMPARE(read(dir.filePath("out.hex")), QByteArray("earlier"));  // left as it was
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);      // no temporary left behind
    }

    void packRefusesWhatTheUpdateWouldRefuse()
    {
        QTemporaryDir dir;
        write(dir.filePath("bad.hex"), ":0400000001020304F3\n:00000001FF\n");
        const PackageFiles::Result r =
            PackageFiles::pack(dir.filePath("bad.hex"), dir.filePath("p.tervanis"), kKey, 2, true);
        QCOMPARE(r.exitCode, int(PackageFiles::BadInput));
        QVERIFY2(r.message.contains("checksum mismatch"), qPrintable(r.message));
        QVERIFY(!QFile::exists(dir.filePath("p.tervanis")));
        QCOMPARE(PackageFiles::pack(dir.filePath("none.hex"), dir.filePath("p.tervanis"), kKey, 2, true).exitCode,
                 int(PackageFiles::BadInput));
        QCOMPARE(PackageFiles::pack(dir.filePath("bad.hex"), dir.filePath("no/such/dir/p"), kKey, 2, true).exitCode,
                 int(PackageFiles::BadInput));
        write(dir.filePath("good.hex"), kHex);
        QCOMPARE(PackageFiles::pack(dir.filePath("good.hex"), dir.filePath("no/such/dir/p"), kKey, 2, true).exitCode,
                 int(PackageFiles::CannotWrite));
    }

    void infoTellsWhatThePackageHolds()
    {
        QTemporaryDir dir;
        write(dir.filePath("p.tervanis"), packFirmware(kHex, kKey, FirmwareCipher::Sha1Digest, true));
        PackageFiles::Result r = PackageFiles::info(dir.filePath("p.tervanis"), kKey);
        QCOMPARE(r.exitCode, 0);
        for (const char *line : {"version:   3", "flags:     0x05 (compressed, SHA-1 digest)", "integrity: passed",
                                 "payload:   84 bytes", "image:     6 bytes in 2 range(s)",
                                 "  0x08000000..0x08000003  4 bytes", "  0x08000010..0x08000011  2 bytes",
                                 "start:     0x08000011"})
            QVERIFY2(r.message.contains(line), qPrintable(r.message + "\nmissing: " + line));

        r = PackageFiles::info(dir.filePath("p.tervanis"), kKey + 1);
        QCOMPARE(r.exitCode, int(PackageFiles::BadInput));
        QVERIFY2(r.message.contains("integrity: FAILED"), qPrintable(r.message));
        QVERIFY(r.message.contains("version:   3"));
    }

    void keysAreOneToSixteenHexDigits()
    {
        quint64 key = 0;
        QVERIFY(PackageFiles::parseKey("6E3A91D4C75B02F8", &key));
        QCOMPARE(key, 0x6E3A91D4C75B02F8ULL);
        QVERIFY(PackageFiles::parseKey("0xff", &key));
        QCOMPARE(key, 0xFFULL);
        for (const char *bad : {"", "0x", "12345678901234567", "xyz", "-1"})
            QVERIFY2(!PackageFiles::parseKey(bad, &key), bad);
    }
};

QTEST_GUILESS_MAIN(PackageFilesTest)
#include "tst_packagefiles.moc"
