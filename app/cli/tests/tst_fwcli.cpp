// dosedesk-cli's firmware commands as a user runs them: defaults, options,
// exit codes and messages (the package files themselves are tested with the
// firmware library).
#include "cli/tests/clirun.h"
#include "firmware/firmwarecipher.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QByteArray kHex = ":020000040800F2\n:0400000001020304F2\n:00000001FF\n";

} // namespace

class FirmwareCliTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QFile f(dir.filePath("in.hex"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kHex);
    }

    void packDefaultsToTheBuildKeyChecksumAndCompression()
    {
        const Run pack = cli({"fw-pack", dir.filePath("in.hex"), dir.filePath("p.tervanis")});
        QCOMPARE(pack.code, 0);
        const FirmwarePackage p = openFirmwarePackage(read(dir.filePath("p.tervanis")), firmwareBuildKey());
        QCOMPARE(int(p.cause), int(FirmwarePackage::Ok));
        QCOMPARE(p.flags, FirmwareCipher::Compressed | FirmwareCipher::Checksum16);
        QCOMPARE(p.payload, kHex);

        const Run unpack = cli({"fw-unpack", dir.filePath("p.tervanis"), dir.filePath("out.hex")});
        QCOMPARE(unpack.code, 0);
        QCOMPARE(read(dir.filePath("out.hex")), kHex);
        const Run info = cli({"fw-info", dir.filePath("p.tervanis")});
        QCOMPARE(info.code, 0);
        QVERIFY(info.out.contains("integrity: passed"));
        QVERIFY(info.out.contains("  0x08000000..0x08000003  4 bytes"));
    }

    void keyAndCheckOptions()
    {
        QCOMPARE(cli({"fw-pack", dir.filePath("in.hex"), dir.filePath("p.tervanis"), "--key", "0123abcd", "--check",
                      "sha1", "--no-compress"})
                     .code,
                 0);
        const FirmwarePackage p = openFirmwarePackage(read(dir.filePath("p.tervanis")), 0x0123ABCD);
        QCOMPARE(p.flags, int(FirmwareCipher::Sha1Digest));
        QCOMPARE(p.payload, kHex);

        // The wrong key: exit code 2, the cause named, nothing written.
        const Run wrong = cli({"fw-unpack", dir.filePath("p.tervanis"), dir.filePath("wrong-key.hex")});
        QCOMPARE(wrong.code, 2);
        QVERIFY2(wrong.err.contains("integrity check failed"), wrong.err.constData());
        QVERIFY(!QFile::exists(dir.filePath("wrong-key.hex")));
        const Run info = cli({"fw-info", dir.filePath("p.tervanis"), "--key", "1"});
        QCOMPARE(info.code, 2);
        QVERIFY(info.out.contains("integrity: FAILED"));
    }

    void exitCodes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("one argument") << QStringList{"fw-pack", "in.hex"} << 1 << "expects IN.hex and OUT.tervanis";
        QTest::newRow("bad key") << QStringList{"fw-unpack", "a", "b", "--key", "xyz"} << 1 << "--key takes";
        QTest::newRow("bad check") << QStringList{"fw-pack", "in.hex", "o", "--check", "md5"} << 1 << "--check is";
        QTest::newRow("missing input") << QStringList{"fw-info", "missing.tervanis"} << 2 << "cannot read";
        QTest::newRow("not a package") << QStringList{"fw-unpack", "in.hex", "out.hex"} << 2 << "not Base64";
        QTest::newRow("output not writable") << QStringList{"fw-pack", "in.hex", "no/such/dir/p.tervanis"} << 3
                                             << "cannot write";
    }
    void exitCodes()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        for (int i = 1; i < args.size(); ++i) {
            if (!args[i].startsWith("-") && !args[i - 1].startsWith("--"))
                args[i] = dir.filePath(args[i]);
        }
        const Run r = cli(args);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message.toUtf8()), r.err.constData());
    }

private:
    QTemporaryDir dir;
};

QTEST_GUILESS_MAIN(FirmwareCliTest)
#include "tst_fwcli.moc"
