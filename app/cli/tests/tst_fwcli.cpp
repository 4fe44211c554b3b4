// dosedesk-cli's firmware commands as a user runs them: defaults, options,
// exit codes and messages (the package files themselves are tested with the
// firmware library).
#include "cli/tests/clirun.h"
#include "firmware/firmwarecipher.h"
#include "firmware/tests/hostileinputs.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <sys/stat.h>

namespace {

// Returns an empty array when the file cannot be opened, so a missing output file compares like an
// empty one and the QCOMPARE against kHex fails instead of the test crashing.
QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A firmware the instrument's update accepts: a vector table (stack
// 0x20010000, reset 0x08000009) and code.
const QByteArray kHex = ":020000040800F2\n:0C0000000000012009000008FEE7FEE7F8\n:00000001FF\n";

} // namespace

// Every slot shares the one QTemporaryDir member, so files one slot writes stay in the folder for
// later slots; each slot uses its own output names, and p.tervanis is only ever overwritten.
class FirmwareCliTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init before every test function and before each data row, so in.hex is written
    // afresh each time; the QFile closes when it goes out of scope, which flushes the bytes before
    // any command reads them.
    void init()
    {
        QFile f(dir.filePath("in.hex"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kHex);
    }

    // A pack without options must open with firmwareBuildKey() and carry exactly Compressed and
    // Checksum16. The same file then goes through fw-unpack and fw-info, so a change to any
    // default shows up here.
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
        // The address range line is compared with its exact spacing, so changing fw-info's column
        // layout breaks this check.
        QVERIFY(info.out.contains("  0x08000000..0x0800000B  12 bytes"));
        QVERIFY(info.out.contains("update:    accepted"));
    }

    void keyAndCheckOptions()
    {
        // The lower-case "0123abcd" must give the same key as the literal 0x0123ABCD used to open
        // the package below, so the option is read as hexadecimal regardless of case.
        QCOMPARE(cli({"fw-pack", dir.filePath("in.hex"), dir.filePath("p.tervanis"), "--key", "0123abcd", "--check",
                      "sha1", "--no-compress"})
                     .code,
                 0);
        const FirmwarePackage p = openFirmwarePackage(read(dir.filePath("p.tervanis")), 0x0123ABCD);
        // With --check sha1 and --no-compress only Sha1Digest is set; Checksum16 must not be added
        // alongside it.
        QCOMPARE(p.flags, int(FirmwareCipher::Sha1Digest));
        QCOMPARE(p.payload, kHex);

        // The wrong key: exit code 2, the cause named, nothing written.
        const Run wrong = cli({"fw-unpack", dir.filePath("p.tervanis"), dir.filePath("wrong-key.hex")});
        QCOMPARE(wrong.code, 2);
        QVERIFY2(wrong.err.contains("integrity check failed"), wrong.err.constData());
        QVERIFY(!QFile::exists(dir.filePath("wrong-key.hex")));
        // A one-digit key is valid usage, so this is not exit code 1: fw-info still prints its
        // report on stdout, and the failed integrity check gives exit code 2.
        const Run info = cli({"fw-info", dir.filePath("p.tervanis"), "--key", "1"});
        QCOMPARE(info.code, 2);
        QVERIFY(info.out.contains("integrity: FAILED"));
    }

    // Each row gives the arguments, the expected exit code (1 usage, 2 input, 3 output) and a part
    // of the text expected on stderr.
    void exitCodes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("one argument") << QStringList{"fw-pack", "in.hex"} << 1 << "expects IN.hex and OUT.tervanis";
        QTest::newRow("bad key") << QStringList{"fw-unpack", "a", "b", "--key", "xyz"} << 1 << "--key takes";
        QTest::newRow("bad check") << QStringList{"fw-pack", "in.hex", "o", "--check", "md5"} << 1 << "--check is";
        QTest::newRow("missing input") << QStringList{"fw-info", "missing.tervanis"} << 2 << "missing file";
        // in.hex holds Intel HEX text rather than a package, so fw-unpack stops at the package
        // version.
        QTest::newRow("not a package") << QStringList{"fw-unpack", "in.hex", "out.hex"} << 2 << "unknown package version";
        // The folder no/such/dir does not exist under dir, so opening the output fails and the
        // exit code is 3.
        QTest::newRow("output not writable") << QStringList{"fw-pack", "in.hex", "no/such/dir/p.tervanis"} << 3
                                             << "cannot write";
    }
    void exitCodes()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        // Makes every plain file argument a path inside dir, but leaves options and the value
        // after a "--" option untouched. For example {"fw-unpack", "a", "b", "--key", "xyz"}
        // becomes {"fw-unpack", dir/a, dir/b, "--key", "xyz"}. Index 0, the command name, is
        // skipped.
        for (int i = 1; i < args.size(); ++i) {
            if (!args[i].startsWith("-") && !args[i - 1].startsWith("--"))
                args[i] = dir.filePath(args[i]);
        }
        const Run r = cli(args);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message.toUtf8()), r.err.constData());
    }

    // Special files, files too large and decompression bombs: every firmware
    // command refuses them with exit code 2 and the reason, at once and
    // without the memory they would cost.
    void specialFilesAndBombs_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("reason");
        QTest::newRow("device") << "/dev/zero" << "not a regular file: /dev/zero";
        QTest::newRow("fifo") << "fifo" << "not a regular file";
        QTest::newRow("too large") << "huge" << "file too large";
        QTest::newRow("bomb") << "bomb.tervanis" << "does not uncompress within its declared size";
    }
    void specialFilesAndBombs()
    {
        QFETCH(QString, input);
        QFETCH(QString, reason);
        // The rows' "fifo" and "huge" are looked up inside dir, so this helper must create them
        // there; 300 << 20 is 314,572,800 bytes.
        QVERIFY(hostile::makeSpecialFiles(dir.path(), 300 << 20));
        // 256 MiB of "0" compressed to a quarter of a megabyte, declaring one byte.
        QFile b(dir.filePath("bomb.tervanis"));
        QVERIFY(b.open(QIODevice::WriteOnly));
        // 256 << 20 is 268,435,456 bytes of '0' with a declared size of 1. The package is written
        // as Base64 text.
        b.write(hostile::bombPackage(firmwareBuildKey(), QByteArray(256 << 20, '0'), 1).toBase64());
        b.close();

        // Absolute inputs such as /dev/zero are used as they are; every other input is a name
        // inside dir.
        const QString path = input.startsWith('/') ? input : dir.filePath(input);
        QList<QStringList> commands = {{"fw-unpack", path, dir.filePath("refused.hex")}, {"fw-info", path}};
        // The bomb is only tried with fw-unpack and fw-info, because its reason appears only when
        // a package is uncompressed.
        if (input != "bomb.tervanis")
            commands << QStringList{"fw-pack", path, dir.filePath("refused.tervanis")};
        for (const QStringList &args : commands) {
            const Run r = cli(args);
            QCOMPARE(r.code, 2);
            // fw-info reports on stdout and the other commands report on stderr, so either stream
            // may hold the reason.
            QVERIFY2(r.err.contains(reason.toUtf8()) || r.out.contains(reason.toUtf8()),
                     (args.join(' ') + ": " + r.err + r.out).toUtf8().constData());
        }
        // No refused command may leave an output file behind, not even a partial one.
        QVERIFY(!QFile::exists(dir.filePath("refused.hex")));
        QVERIFY(!QFile::exists(dir.filePath("refused.tervanis")));
    }

    // What the update refuses, fw-info calls bad and fw-pack packs with a
    // warning; what it takes despite stray characters, fw-unpack unpacks.
    void theCommandsSayWhatTheUpdateTakes()
    {
        // An image the update refuses because it has no vector table at 0x08000000, as the fw-info
        // line below expects. fw-pack still packs it with exit code 0.
        QFile f(dir.filePath("nostart.hex"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(":020000040800F2\n:0400000001020304F2\n:00000001FF\n");
        f.close();
        const Run pack = cli({"fw-pack", dir.filePath("nostart.hex"), dir.filePath("n.tervanis")});
        QCOMPARE(pack.code, 0);
        QVERIFY2(pack.err.contains("warning: the instrument's update will refuse this image"), pack.err.constData());
        const Run info = cli({"fw-info", dir.filePath("n.tervanis")});
        QCOMPARE(info.code, 2);
        QVERIFY(info.out.contains("update:    REFUSED: the image has no vector table at 0x08000000"));

        // Packs kHex through the library, then inserts a '#' at offset 10 of the package text.
        // That character is outside Base64, so fw-unpack must warn and still write kHex exactly.
        QByteArray stray = packFirmware(kHex, firmwareBuildKey(), FirmwareCipher::Checksum16, true);
        stray.insert(10, "#");
        QFile s(dir.filePath("stray.tervanis"));
        QVERIFY(s.open(QIODevice::WriteOnly));
        s.write(stray);
        s.close();
        const Run unpack = cli({"fw-unpack", dir.filePath("stray.tervanis"), dir.filePath("stray.hex")});
        QCOMPARE(unpack.code, 0);
        QVERIFY2(unpack.err.contains("warning: characters outside Base64"), unpack.err.constData());
        QCOMPARE(read(dir.filePath("stray.hex")), kHex);
    }

private:
    // Created once with the test object and removed with everything in it when the object is
    // destroyed.
    QTemporaryDir dir;
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(FirmwareCliTest)
#include "tst_fwcli.moc"
