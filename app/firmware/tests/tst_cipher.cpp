// Firmware packages: the cipher against hand-made packages, the packer
// against the cipher, and the command line's view of broken packages.
#include "firmware/firmwarecipher.h"
#include "firmware/tests/hostileinputs.h"
#include "firmware/firmwarelog.h"
#include "logcapture.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>


namespace {

// Its key parts come out least significant byte first, 88 77 … 11, as
// `keyIsSplitLeastSignificantByteFirst` checks.
constexpr quint64 kKey = 0x1122334455667788ULL;
// 17 bytes: two full rounds of the 8 key parts plus one byte, which makes the key parts wrap
// around.
const QByteArray kPlain = "Hello, NVX-2200!\n";

// Warnings the cipher writes, caught for the checks.
QStringList g_warnings;
// Collects only `QtWarningMsg` text; `init` installs it before every test and `cleanup` restores
// the default handler, so warnings never leak between tests.
void catchWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        g_warnings << text;
}

QByteArray decoded(const char *base64)
{
    return QByteArray::fromBase64(base64);
}

} // namespace

class CipherTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        g_warnings.clear();
        qInstallMessageHandler(catchWarnings);
    }
    void cleanup() { qInstallMessageHandler(nullptr); }

    void keyIsSplitLeastSignificantByteFirst()
    {
        FirmwareCipher c(kKey);
        QCOMPARE(c.keyParts(), QByteArray::fromHex("8877665544332211"));
        // A default-constructed cipher has no key parts; `failuresSetLastErrorAndWarn` shows
        // decryption then fails with `NoKeySet`.
        QVERIFY(FirmwareCipher().keyParts().isEmpty());
        // The CRC-16 of ISO 3309, which the check flag 0x02 relies on.
        QCOMPARE(qChecksum("123456789", 9), quint16(0x906E));
    }

    // Packages made by hand (outside this code) for each flag combination,
    // 17 payload bytes so that the key parts wrap around.
    void decryptsHandMadePackages_data()
    {
        QTest::addColumn<QByteArray>("package");
        QTest::newRow("no flags") << QByteArray("AwDU6+jR+aWrmlx9QztNTF5/1qs=");
        QTest::newRow("compressed") << QByteArray("AwHUo8WQxY4w0hKoB5sIariioQZVMkRHNcBKPXVnJ00=");
        QTest::newRow("checksum") << QByteArray("AwLUoiY7GkULddGGrq2xr7+cJGMkew==");
        QTest::newRow("checksum, compressed") << QByteArray("AwPUGrThpZalzNhccupnnWgoUCzBRDU0JAXdTip/FWFHDw==");
        QTest::newRow("sha1") << QByteArray("AwTU6mDT1yuhKM/QHxhkgTag+IP49rvAh/oeBkw5M1YsEKrvudy5gA==");
        QTest::newRow("sha1, compressed")
            << QByteArray("AwXUZBQzloYVQVwt+GQgnMSiQr7Cag49Hw6XmGLEyDbdBVp86rR7mI+sFlFn1pCjr/l1Ww==");
        // Its text equals the checksum row's except for one character near the start, and it must
        // still decrypt to the same plain text.
        QTest::newRow("checksum wins over sha1") << QByteArray("AwbUoiY7GkULddGGrq2xr7+cJGMkew==");
    }
    void decryptsHandMadePackages()
    {
        QFETCH(QByteArray, package);
        FirmwareCipher c(kKey);
        QCOMPARE(c.decryptToString(QString::fromLatin1(package)), QString::fromUtf8(kPlain));
        QCOMPARE(c.lastError(), int(FirmwareCipher::NoError));
        QVERIFY(g_warnings.isEmpty());
    }

    void failuresSetLastErrorAndWarn()
    {
        FirmwareCipher none;
        // The keyless cipher is given a well-formed "no flags" package, so the only thing that can
        // fail is the missing key.
        QVERIFY(none.decryptToByteArray(decoded("AwDU6+jR+aWrmlx9QztNTF5/1qs=")).isEmpty());
        QCOMPARE(none.lastError(), int(FirmwareCipher::NoKeySet));
        QCOMPARE(g_warnings, QStringList("No key set."));

        g_warnings.clear();
        FirmwareCipher c(kKey);
        QByteArray v4 = decoded("AwDU6+jR+aWrmlx9QztNTF5/1qs=");
        // Changes only the first byte, the version, to 4; the rest stays a valid package.
        v4[0] = 4;
        QVERIFY(c.decryptToByteArray(v4).isEmpty());
        QCOMPARE(c.lastError(), int(FirmwareCipher::UnknownVersion));
        QCOMPARE(g_warnings, QStringList("Invalid version or not a cyphertext."));

        // Under 3 bytes: empty, no warning, lastError as it was.
        g_warnings.clear();
        QVERIFY(c.decryptToByteArray(QByteArray("\x03\x00", 2)).isEmpty());
        QCOMPARE(c.lastError(), int(FirmwareCipher::UnknownVersion));
        QVERIFY(g_warnings.isEmpty());

        // A check flag with too few bytes left for the check.
        QVERIFY(c.decryptToByteArray(QByteArray("\x03\x02\x00\x00", 4)).isEmpty());
        QCOMPARE(c.lastError(), int(FirmwareCipher::IntegrityCheckFailed));
        // With no flags and nothing after the three bytes, the result is empty without any error,
        // in contrast with the checked case above.
        QVERIFY(c.decryptToByteArray(QByteArray("\x03\x00\x00", 3)).isEmpty());
        QCOMPARE(c.lastError(), int(FirmwareCipher::NoError));
        // The flag byte is 0x04 with 19 zero bytes after the first three, one short of a 20-byte
        // SHA-1 digest.
        QVERIFY(c.decryptToByteArray(QByteArray(3 + 19, '\0').replace(0, 2, "\x03\x04")).isEmpty());
        QCOMPARE(c.lastError(), int(FirmwareCipher::IntegrityCheckFailed));
    }

    void everyFlippedBitFailsTheCheck()
    {
        FirmwareCipher c(kKey);
        const QByteArray good = decoded("AwLUoiY7GkULddGGrq2xr7+cJGMkew==");
        // Starts at byte 2 so the version and flag bytes are not flipped; flipping those would
        // lead to other causes, such as `UnknownVersion`, rather than to the check. Every bit of
        // every later byte is flipped in turn, and each must fail the check.
        for (int i = 2; i < good.size(); ++i) {
            for (int bit = 0; bit < 8; ++bit) {
                QByteArray bad = good;
                bad[i] = char(bad[i] ^ (1 << bit));
                QVERIFY(c.decryptToByteArray(bad).isEmpty());
                QCOMPARE(c.lastError(), int(FirmwareCipher::IntegrityCheckFailed));
            }
        }
        // The untouched package still decrypts, which shows the loop only ever altered copies.
        QCOMPARE(c.decryptToByteArray(good), kPlain);
    }

    void packerIsTheInverse_data()
    {
        QTest::addColumn<int>("check");
        QTest::addColumn<bool>("compress");
        for (int check : {0, int(FirmwareCipher::Checksum16), int(FirmwareCipher::Sha1Digest)}) {
            for (bool compress : {false, true})
                QTest::addRow("check %d%s", check, compress ? ", compressed" : "") << check << compress;
        }
    }
    void packerIsTheInverse()
    {
        QFETCH(int, check);
        QFETCH(bool, compress);
        QByteArray plain;
        // Builds 3000 HEX-like lines of about 19 bytes each (roughly 57 KB), with counting
        // addresses, giving compression real work.
        for (int i = 0; i < 3000; ++i)
            plain += ":10" + QByteArray::number(i, 16).rightJustified(4, '0') + "00DEADBEEF\n";
        const QByteArray package = packFirmware(plain, kKey, check, compress);
        QVERIFY(package.endsWith('\n'));
        const QByteArray bytes = QByteArray::fromBase64(package);
        QCOMPARE(int(quint8(bytes[0])), 3);
        // The flag byte is the check value ORed with 1 when compressing; for example, `Checksum16`
        // (0x02) compressed gives 0x03.
        QCOMPARE(int(quint8(bytes[1])), check | (compress ? 1 : 0));
        FirmwareCipher c(kKey);
        QCOMPARE(c.decryptToString(QString::fromLatin1(package)), QString::fromUtf8(plain));
        QCOMPARE(c.lastError(), 0);
        // The same package must also open through the command line's reader, so the two readers
        // agree on packer output.
        const FirmwarePackage opened = openFirmwarePackage(package, kKey);
        QCOMPARE(int(opened.cause), int(FirmwarePackage::Ok));
        QCOMPARE(opened.payload, plain);
        // Another key never gives the text back.
        QVERIFY(FirmwareCipher(kKey ^ 1).decryptToByteArray(bytes) != plain);
    }

    void commandLineViewNamesTheCause_data()
    {
        QTest::addColumn<QByteArray>("package");
        QTest::addColumn<quint64>("key");
        QTest::addColumn<int>("cause");
        QTest::newRow("too short") << QByteArray("AwA=") << kKey << int(FirmwarePackage::TooShort);
        QTest::newRow("version") << QByteArray("BADU6+jR+aWrmlx9QztNTF5/1qs=") << kKey << int(FirmwarePackage::UnknownVersion);
        QTest::newRow("wrong key") << QByteArray("AwLUoiY7GkULddGGrq2xr7+cJGMkew==") << (kKey + 1)
                                   << int(FirmwarePackage::IntegrityCheckFailed);
        // Embedded CR LF and a trailing LF in the Base64 text must not stop the package from
        // opening.
        QTest::newRow("ok across lines") << QByteArray("AwLUoiY7GkULdd\r\nGGrq2xr7+cJGMkew==\n") << kKey
                                         << int(FirmwarePackage::Ok);
        // Compressed but unchecked, with a body that does not inflate.
        QTest::newRow("does not inflate") << packFirmware("x", kKey, 0, false).replace(0, 4, "AwH/") << kKey
                                          << int(FirmwarePackage::NotUncompressible);
    }
    void commandLineViewNamesTheCause()
    {
        QFETCH(QByteArray, package);
        QFETCH(quint64, key);
        QFETCH(int, cause);
        const FirmwarePackage p = openFirmwarePackage(package, key);
        QCOMPARE(int(p.cause), cause);
        // The payload is empty exactly when the cause is not `Ok`.
        QCOMPARE(p.payload.isEmpty(), cause != FirmwarePackage::Ok);
        QVERIFY(!FirmwarePackage::causeText(p.cause).isEmpty());
    }

    // The command line reads a package as the update does: what one takes,
    // so does the other; stray characters only earn a warning.
    void strayCharactersAreSkippedAsTheUpdateDoes()
    {
        const QByteArray clean = packFirmware(kPlain, kKey, FirmwareCipher::Checksum16, true);
        QByteArray stray = clean;
        // Inserts "!*" inside the Base64 text and appends "~"; none of these characters is Base64.
        stray.insert(7, "!*");
        stray.append("~");
        const FirmwarePackage p = openFirmwarePackage(stray, kKey);
        QCOMPARE(int(p.cause), int(FirmwarePackage::Ok));
        QCOMPARE(p.payload, kPlain);
        QVERIFY(!p.strictBase64);
        // The unaltered package reads as strict, so only the inserted characters clear
        // `strictBase64`.
        QVERIFY(openFirmwarePackage(clean, kKey).strictBase64);
        FirmwareCipher c(kKey);
        QCOMPARE(c.decryptToString(QString::fromLatin1(stray)), QString::fromUtf8(kPlain));
    }

    // Inflating stops at the declared size and at 64 MiB, whatever the
    // stream holds: a package declaring 1 byte of a gigabyte of "0"s, or
    // declaring more than 64 MiB, is refused without inflating it.
    void decompressionBombsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<int>("declared");  // -1: as qCompress wrote it
        QTest::addColumn<bool>("accepted");
        // 8 MiB of '0' characters, which compress to a small stream, so a wrong declared size
        // would be costly to inflate.
        const QByteArray zeros(8 << 20, '0');
        QTest::newRow("as declared") << zeros << -1 << true;
        QTest::newRow("declares 1") << zeros << 1 << false;
        // Even one byte short of the true size is refused, because the stream holds more than was
        // declared.
        QTest::newRow("declares one byte less") << zeros << (zeros.size() - 1) << false;
        // Declaring more than the stream holds is accepted; the payload is just the true 8 MiB.
        QTest::newRow("declares more") << zeros << (zeros.size() + 10) << true;
        // 64 MiB + 1 is one past the limit, refused for a one-byte text without inflating
        // anything.
        QTest::newRow("declares over 64 MiB") << QByteArray("x") << (64 << 20) + 1 << false;
        QTest::newRow("declares 0") << zeros << 0 << true;  // an empty text, as qUncompress gives
    }
    void decompressionBombsAreRefused()
    {
        QFETCH(QByteArray, plain);
        QFETCH(int, declared);
        QFETCH(bool, accepted);
        const QByteArray bytes = hostile::bombPackage(kKey, plain, declared);
        const FirmwarePackage p = openFirmwarePackage(bytes.toBase64(), kKey);
        QCOMPARE(p.cause == FirmwarePackage::Ok, accepted);
        if (accepted)
            QCOMPARE(p.payload, declared == 0 ? QByteArray() : plain);
        else
            QVERIFY(p.payload.isEmpty());
        FirmwareCipher c(kKey);
        // The update's cipher must agree with the command-line reader: the full plain size when
        // accepted with a nonzero declaration, otherwise nothing.
        QCOMPARE(c.decryptToByteArray(bytes).size(), accepted && declared != 0 ? plain.size() : 0);
    }

    void decryptingAPackageWritesOutputHexInTheCurrentDirectory()
    {
        QTemporaryDir dir;
        const QString previous = QDir::currentPath();
        // `decryptFirmwarePackage` writes output.hex into the current directory, so the test moves
        // into the temporary folder.
        QDir::setCurrent(dir.path());
        LogCapture log;

        const QString good = dir.filePath("good.tervanis");
        QFile f(good);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Packed with `firmwareBuildKey()`, since `decryptFirmwarePackage` takes no key argument.
        f.write(packFirmware(kPlain, firmwareBuildKey(), FirmwareCipher::Checksum16, true));
        f.close();
        bool decrypted = false;
        const QString path = decryptFirmwarePackage(good, &decrypted);
        QCOMPARE(path, QDir::currentPath() + "/output.hex");
        QVERIFY(decrypted);
        QFile hex(path);
        QVERIFY(hex.open(QIODevice::ReadOnly));
        QCOMPARE(hex.readAll(), kPlain);
        hex.close();

        // A package that cannot be read, or decrypted, leaves it empty.
        for (const QString &bad : {dir.filePath("missing.tervanis"), dir.filePath("good.tervanis.corrupt")}) {
            QFile::copy(good, dir.filePath("good.tervanis.corrupt"));
            QFile c(dir.filePath("good.tervanis.corrupt"));
            QVERIFY(c.open(QIODevice::ReadWrite));
            // Overwrites four Base64 characters at offset 10 with "AAAA", which damages the
            // checked body.
            c.seek(10);
            c.write("AAAA");
            c.close();
            QVERIFY(!decryptFirmwarePackage(bad, &decrypted).isEmpty());
            QVERIFY(!decrypted);
            // After each failure the output.hex left by the earlier success must be empty, not
            // still hold the old text.
            QCOMPARE(QFileInfo(path).size(), 0);
        }
        // The directory is restored before `dir` is removed at the end of the function, so later
        // tests do not run in a deleted folder.
        QDir::setCurrent(previous);
        const QString logged = log.text();
        // One log entry for each of the three calls: the good package, the missing one and the
        // corrupt one.
        QCOMPARE(logged.count("foi DESCRIPTOGRAFIA O ARQUIVO "), 3);
        // The first entry is the good package's path followed directly by the next entry's prefix,
        // with nothing between them.
        QVERIFY(logged.startsWith("foi DESCRIPTOGRAFIA O ARQUIVO " + good + "foi"));
    }
};

QTEST_GUILESS_MAIN(CipherTest)
#include "tst_cipher.moc"
