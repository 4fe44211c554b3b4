// The update procedure through a scripted programming library: every path,
// its calls, texts and icons, the device list released on each of them, the
// decrypted image removed, and nothing downloaded from a package that does
// not decrypt.
#include "firmware/firmwarecipher.h"
#include "firmware/firmwarelog.h"
#include "firmware/firmwareupdate.h"
#include "logcapture.h"
#include "recordingupdatebox.h"
#include "stand-ins/programming-library/scriptedprogramminglibrary.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>


namespace {

using Outcome = FirmwareUpdate::Outcome;
using Icon = UpdateBox::Icon;

// A firmware the instrument can start: a vector table (stack 0x20010000,
// reset 0x08000009) and code.
const QByteArray kHex = ":020000040800F2\n:0C0000000000012009000008FEE7FEE7F8\n:00000001FF\n";
// Images the update refuses: nothing at the flash start, and data past it.
const QByteArray kNoVectorTable = ":020000040800F2\n:0400000001020304F2\n:00000001FF\n";
// The startable image first, then an extended address record that puts four more bytes at
// 0x08200000, the range the refusal names.
const QByteArray kPastTheFlash = ":020000040800F2\n:0C0000000000012009000008FEE7FEE7F8\n"
                                 ":020000040820D2\n:0400000001020304F2\n:00000001FF\n";

// One update scenario. It holds a temporary folder, a scripted library that lists two devices, a
// box that records what is done to it, and a package encrypted with the build key. run() copies
// the update's results into the members.
struct Run
{
    QTemporaryDir dir;
    ScriptedProgrammingLibrary library;
    RecordingUpdateBox box;
    // The chooser lambda reads this field when the update asks, so a change made before run()
    // takes effect.
    QString package;  // what the user chooses; empty: cancel
    QString log;

    Run()
    {
        // The window takes the first entry, "1-2"; the log prints the third field as the DFU
        // version (0x110, 0x11A).
        library.devices = {{"1-2", "SN-A", 0x0110, {}}, {"1-3", "SN-B", 0x011A, {}}};
        package = dir.filePath("fw.tervanis");
        QFile f(package);
        f.open(QIODevice::WriteOnly);
        // Packed the same way as writePackage does, with check mode 2 and compression on, so a
        // good run decrypts to kHex.
        f.write(packFirmware(kHex, firmwareBuildKey(), 2, true));
    }

    // The window's update, or with options the command line's.
    Outcome run(const FirmwareUpdate::Options &options = FirmwareUpdate::Options())
    {
        // The capture lives only for this call, so the log holds just this update's output; its
        // text is saved before it goes out of scope.
        LogCapture capture;
        FirmwareUpdate update(library, box, [this] { return package; }, options);
        // The update runs in a library folder under the temporary folder. The tests check that the
        // working folder is created and that the current folder is the same after the update
        // returns.
        const Outcome o = update.runInFolder(dir.filePath("bibliotecaFW/lib/"));
        log = capture.text();
        // The update object is gone when run() returns, so these results are copied out of it
        // first.
        flashTouched = update.flashTouched();
        refusal = update.refusal();
        return o;
    }
    // Replaces the package with another image, still under the build key, so only the HEX content
    // differs from the default.
    void writePackage(const QByteArray &hex)
    {
        QFile f(package);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(packFirmware(hex, firmwareBuildKey(), 2, true));
    }
    bool flashTouched = false;
    QString refusal;
    // Returns the calls that follow the first call starting with name, or an empty list if name
    // was never called.
    QStringList callsAfter(const QString &name) const
    {
        // QStringList::indexOf with a regular expression matches the whole entry, so ".*" lets
        // parameters such as "(1-2)" follow the escaped name.
        const int at = library.calls.indexOf(QRegularExpression(QRegularExpression::escape(name) + ".*"));
        return at < 0 ? QStringList() : library.calls.mid(at + 1);
    }
};

// The box text while the update works; a cancelled run leaves it as the last text.
const QString kWait = "Aguarde a atualização do Firmware. Por Favor não retire o cabo USB durante a atualização";

} // namespace

class FirmwareUpdateTest : public QObject
{
    Q_OBJECT

private slots:
    void successRunsEveryStepInOrder()
    {
        Run r;
        // Bytes 0..63 make the memory dump easy to check: bytes 00 01 02 03, read little-endian,
        // print as the word 03020100.
        for (int i = 0; i < 64; ++i)
            r.library.memory[size_t(i)] = uint8_t(i);
        // Of these three fields only BOR_LEV is read-write, and only it is sent back in the
        // option-bytes command. OPT_BUSY is hidden and must not show in the log; OPT_CHANGE_ERR is
        // read-only but still printed.
        OptionBitField bor{"BOR_LEV", "", OptionBitField::ReadWrite, 0x52002020, 2, 2, 1};
        OptionBitField busy{"OPT_BUSY", "", OptionBitField::Hidden | OptionBitField::ReadOnly, 0x52002020, 0, 1, 0};
        OptionBitField err{"OPT_CHANGE_ERR", "", OptionBitField::ReadOnly, 0x52002020, 30, 1, 0};
        // A second bank whose only category has no fields is logged by its name alone.
        r.library.optionBytes.banks = {{{{"BOR Level", {bor, busy, err}}}}, {{{"User Data Bank 2", {}}}}};
        // The current folder before the update, compared afterwards.
        const QString previous = QDir::currentPath();

        QCOMPARE(r.run(), Outcome::Done);
        QCOMPARE(QDir::currentPath(), previous);
        const QString work = QDir(r.dir.filePath("bibliotecaFW/lib")).absolutePath();
        // Every step once and in this order. The device is connected before the package is used.
        // The image is downloaded to the flash start with verification 1 (0 when verify is off).
        // 64 bytes are read back. The option bytes are written and the interface opened. The
        // application is started at the flash start. Then the device is disconnected and the list
        // released.
        QCOMPARE(r.library.calls,
                 QStringList({"setLoadersPath(./.)", "setDisplayCallbacks", "setVerbosityLevel(1)",
                              "getDfuDeviceList", "connectDfuBootloader(1-2)", "getDeviceGeneralInf",
                              "downloadFile(" + work + "/output.hex,0x08000000,0,1,\"\")",
                              "readMemory(0x08000000,64)", "sendOptionBytesCmd(-ob BOR_LEV=1)",
                              "initOptionBytesInterface", "execute(0x08000000)", "disconnect",
                              "deleteInterfaceList"}));
        // What the library received is the decrypted text, byte for byte the HEX that was packed.
        QCOMPARE(r.library.downloadedText, QString::fromLatin1(kHex));
        QVERIFY(!QFile::exists(work + "/output.hex"));  // the plain image does not stay
        // The box is shown as information, its text set once, and it ends with OK, not closed.
        QCOMPARE(r.box.events, QStringList({"show(information)", "text", "ok"}));
        QCOMPARE(r.box.title, QString("Atualização Firmware"));
        QCOMPARE(r.box.text, QString("Atualização concluída! Aguarde a inicialização e reinicie o instrumento "
                                     "para utilizar normalmente"));

        // The log: all devices, the device, 16 words four to a line, the
        // option bytes shown (access 0 and 2), the hidden one not.
        const QString &log = r.log;
        QVERIFY(log.startsWith("\n+++ USB Bootloader Example +++\n\n"));
        // The DFU version prints in hex without leading zeros, 0x0110 becoming 0x110.
        QVERIFY(log.contains("USB Port 0 \n\tUSB index   : 1-2 \n\tUSB SN      : SN-A \n\tDFU version : 0x110 "));
        QVERIFY(log.contains("USB Port 1 \n\tUSB index   : 1-3 \n\tUSB SN      : SN-B \n\tDFU version : 0x11A "));
        QVERIFY(log.contains("\nDevice name : Halvex32 \nDevice type : MCU \nDevice CPU  : Cortex-M7 \n"));
        // 64 bytes give 16 words, four to a line, and each line's address steps by 0x10.
        QVERIFY(log.contains("  Size          : 64 Bytes\n  Address:      : 0x08000000\n"
                             "\n0x08000000 : 03020100  07060504  0B0A0908  0F0E0D0C "
                             "\n0x08000010 : 13121110 "));
        QVERIFY(log.contains("\n0x08000030 : 33323130  37363534  3B3A3938  3F3E3D3C \n"));
        QVERIFY(log.contains("OPTION BYTES BANK: 0\n\tBOR Level\n\t\tBOR_LEV: 0x1\n\t\tOPT_CHANGE_ERR: 0x0\n"
                             "OPTION BYTES BANK: 1\n\tUser Data Bank 2\n"));
        QVERIFY(!log.contains("OPT_BUSY"));
    }

    // Each failure: its text and icon, disconnect and the list released,
    // and nothing after the failing call.
    void failuresEndWithTheirMessage_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("text");
        // Connect, read-back and option-byte failures show a warning; download and start failures
        // show a critical icon.
        QTest::newRow("connect") << "connectDfuBootloader" << int(Outcome::ConnectFailed) << int(Icon::Warning)
                                 << "Erro ao conectar com a porta USB.";
        QTest::newRow("download") << "downloadFile" << int(Outcome::DownloadFailed) << int(Icon::Critical)
                                  << "Erro na atualização do Firmware - erro: Download File";
        QTest::newRow("read memory") << "readMemory" << int(Outcome::ReadMemoryFailed) << int(Icon::Warning)
                                     << "Erro na atualização do Firmware - erro: Read Memory";
        QTest::newRow("option bytes") << "sendOptionBytesCmd" << int(Outcome::OptionBytesFailed)
                                      << int(Icon::Warning)
                                      << "Erro na atualização do Firmware - erro: Send Option Bytes";
        QTest::newRow("option interface") << "initOptionBytesInterface" << int(Outcome::OptionBytesInterfaceFailed)
                                          << int(Icon::Warning)
                                          << "Erro na atualização do Firmware - erro: init Option Bytes Interface";
        QTest::newRow("execute") << "execute" << int(Outcome::RunFailed) << int(Icon::Critical)
                                 << "Erro na inicialização da aplicação - erro: Run Application";
    }
    void failuresEndWithTheirMessage()
    {
        QFETCH(QString, failing);
        QFETCH(int, outcome);
        QFETCH(int, icon);
        QFETCH(QString, text);
        Run r;
        // Exactly one scripted step is set to fail, the one the row names; all others succeed.
        r.library.connectResult = failing == "connectDfuBootloader";
        r.library.downloadResult = failing == "downloadFile";
        r.library.readResult = failing == "readMemory";
        r.library.optionBytesResult = failing == "sendOptionBytesCmd";
        r.library.optionInterfaceFails = failing == "initOptionBytesInterface";
        r.library.executeResult = failing == "execute";
        QCOMPARE(int(r.run()), outcome);
        // Even a failed connect is followed by disconnect, and the list is always released last.
        QCOMPARE(r.callsAfter(failing), QStringList({"disconnect", "deleteInterfaceList"}));
        QCOMPARE(int(r.box.icon), icon);
        QCOMPARE(r.box.text, text);
        QCOMPARE(r.box.events.last(), QString("ok"));
        // A failure leaves the box open with its message until the user presses OK.
        QVERIFY(!r.box.closed);
        // The decrypted image is removed on every failure path too.
        QVERIFY(!QFile::exists(r.dir.filePath("bibliotecaFW/lib/output.hex")));
    }

    void noDeviceReleasesTheListAndSaysSo()
    {
        Run r;
        r.library.devices.clear();
        QCOMPARE(r.run(), Outcome::NoDevice);
        // With nothing connected there is no disconnect; the device list is still released.
        QCOMPARE(r.callsAfter("getDfuDeviceList"), QStringList("deleteInterfaceList"));
        QCOMPARE(r.box.events, QStringList({"show(information)", "text", "ok"}));
        QCOMPARE(int(r.box.icon), int(Icon::Information));
        QCOMPARE(r.box.text, QString("Nenhum instrumento encontrado para atualização. Entre no modo atualização e "
                                     "conecte o cabo usb no computador"));
        QVERIFY(r.log.contains("No USB DFU available\n"));
        // The working folder was made, and left again.
        QVERIFY(QFileInfo(r.dir.filePath("bibliotecaFW/lib")).isDir());
    }

    void cancelClosesTheBoxWithoutAMessage()
    {
        Run r;
        r.package.clear();
        QCOMPARE(r.run(), Outcome::Cancelled);
        // The package is asked for only after the device is connected and its info read, so
        // cancelling still disconnects.
        QCOMPARE(r.callsAfter("getDeviceGeneralInf"), QStringList({"disconnect", "deleteInterfaceList"}));
        // On cancel the box is closed without a message, keeping the waiting text.
        QCOMPARE(r.box.events, QStringList({"show(information)", "close"}));
        QCOMPARE(r.box.text, kWait);
        QVERIFY(!QFile::exists(r.dir.filePath("bibliotecaFW/lib/output.hex")));
    }

    void aPackageThatDoesNotDecryptNeverReachesTheDevice_data()
    {
        QTest::addColumn<QByteArray>("package");
        // A key differing from the build key, bytes that are no package at all, and a path to a
        // file that does not exist.
        QTest::newRow("other key") << packFirmware(kHex, firmwareBuildKey() ^ 0x5A, 2, true);
        QTest::newRow("not a package") << QByteArray("hello");
        QTest::newRow("missing") << QByteArray();
    }
    void aPackageThatDoesNotDecryptNeverReachesTheDevice()
    {
        QFETCH(QByteArray, package);
        Run r;
        if (package.isEmpty()) {
            // The empty row stands for the missing file, so the chooser is pointed at a path that
            // is never written.
            r.package = r.dir.filePath("missing.tervanis");
        } else {
            QFile f(r.package);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(package);
        }
        // Each of the three rows gives PackageRefused, with no download and a reason kept in
        // refusal.
        QCOMPARE(r.run(), Outcome::PackageRefused);
        QVERIFY(!r.library.calls.join(' ').contains("downloadFile"));
        QVERIFY(!r.refusal.isEmpty());
        QCOMPARE(r.callsAfter("getDeviceGeneralInf"), QStringList({"disconnect", "deleteInterfaceList"}));
        // The user sees the same text as a failed download, with a critical icon, while refusal
        // holds the detailed reason.
        QCOMPARE(r.box.text, QString("Erro na atualização do Firmware - erro: Download File"));
        QCOMPARE(int(r.box.icon), int(Icon::Critical));
    }

    // The instrument's own knowledge goes to the programmer before it
    // connects: its memory map, and that the device must upload too.
    void theDeviceMapIsTheInstruments()
    {
        Run r;
        QCOMPARE(r.run(), Outcome::Done);
        // The memory map handed to the library before connecting: the flash and the option-byte
        // area, each with its layout text.
        QCOMPARE(r.library.deviceMap.layouts, std::vector<std::string>({"@Internal Flash  /0x08000000/256*8Kg",
                                                                        "@Option Bytes  /0x52002018/01*312 e"}));
        QVERIFY(r.library.deviceMap.needsUpload);
        // A successful run reports that the flash was written.
        QVERIFY(r.flashTouched);
    }

    // An image the instrument could not start, or that does not fit its
    // flash, is refused before anything reaches the device, in the window
    // (after connecting, as the Part's sequence has it) and on the command
    // line (before the bus is looked at).
    void imagesTheInstrumentCannotStartAreRefused_data()
    {
        QTest::addColumn<QByteArray>("hex");
        QTest::addColumn<bool>("commandLine");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal");
        const QString noStart = "O pacote não traz um firmware que o instrumento possa iniciar (tabela de vetores "
                                "inválida no início da flash). Nada foi apagado.";
        const QString outside = "O pacote traz dados fora da memória flash do instrumento. Nada foi apagado.";
        QTest::newRow("window, no vector table") << kNoVectorTable << false << noStart << "no vector table";
        QTest::newRow("window, past the flash") << kPastTheFlash << false << outside << "0x08200000..0x08200003";
        QTest::newRow("command line, no vector table") << kNoVectorTable << true << noStart << "no vector table";
        // An empty hex here means a package under a key one bit off the build key, so it fails its
        // integrity check.
        QTest::newRow("command line, not a package") << QByteArray() << true
                                                     << "Erro na atualização do Firmware - erro: Download File"
                                                     << "integrity check failed";
    }
    void imagesTheInstrumentCannotStartAreRefused()
    {
        QFETCH(QByteArray, hex);
        QFETCH(bool, commandLine);
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        Run r;
        if (hex.isEmpty()) {
            QFile f(r.package);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(packFirmware(kHex, firmwareBuildKey() ^ 1, 2, true));
        } else {
            r.writePackage(hex);
        }
        FirmwareUpdate::Options options;
        // Giving the package in the options makes this the command-line run; otherwise the
        // window's chooser supplies it.
        if (commandLine)
            options.package = r.package;
        QCOMPARE(r.run(options), Outcome::PackageRefused);
        QCOMPARE(r.box.text, text);
        QVERIFY2(r.refusal.contains(refusal), qPrintable(r.refusal));
        // A refused image never reports a touched flash.
        QVERIFY(!r.flashTouched);
        const QString calls = r.library.calls.join(' ');
        QVERIFY(!calls.contains("downloadFile"));
        // On the command line the package is checked before the device list is asked for; in the
        // window, after connecting, and then disconnected.
        if (commandLine)
            QVERIFY(!calls.contains("getDfuDeviceList"));
        else
            QCOMPARE(r.callsAfter("getDeviceGeneralInf"), QStringList({"disconnect", "deleteInterfaceList"}));
        QVERIFY(!QFile::exists(r.dir.filePath("bibliotecaFW/lib/output.hex")));
        // Every refusal ends with the box waiting for OK.
        QCOMPARE(r.box.events.last(), QString("ok"));
    }

    // The command line names the device, or there must be just one; the
    // window takes the first listed.
    void choosingTheDevice_data()
    {
        QTest::addColumn<QString>("index");
        QTest::addColumn<bool>("onlyDevice");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("connected");
        QTest::newRow("first listed") << "" << false << int(Outcome::Done) << "1-2";
        QTest::newRow("by index") << "1-3" << true << int(Outcome::Done) << "1-3";
        QTest::newRow("no such index") << "9-9" << true << int(Outcome::NoSuchDevice) << "";
        QTest::newRow("two, none named") << "" << true << int(Outcome::SeveralDevices) << "";
    }
    void choosingTheDevice()
    {
        QFETCH(QString, index);
        QFETCH(bool, onlyDevice);
        QFETCH(int, outcome);
        QFETCH(QString, connected);
        Run r;
        FirmwareUpdate::Options options;
        // Every row is a command-line run because the package is given in the options.
        options.package = r.package;
        options.deviceIndex = index;
        // onlyDevice set demands a named device or a single one on the bus; with it unset the
        // first listed is taken.
        options.onlyDevice = onlyDevice;
        QCOMPARE(int(r.run(options)), outcome);
        const QString calls = r.library.calls.join(' ');
        if (connected.isEmpty()) {
            QVERIFY(!calls.contains("connectDfuBootloader"));
            // When no device is chosen nothing is connected, and the list is still released.
            QCOMPARE(r.callsAfter("getDfuDeviceList"), QStringList("deleteInterfaceList"));
        } else {
            QVERIFY2(calls.contains("connectDfuBootloader(" + connected + ")"), qPrintable(calls));
        }
    }

    void verificationCanBeLeftOut()
    {
        Run r;
        FirmwareUpdate::Options options;
        options.verify = false;
        QCOMPARE(r.run(options), Outcome::Done);
        // The fourth downloadFile argument becomes 0 when verification is turned off.
        QVERIFY(r.library.calls.join(' ').contains("/output.hex,0x08000000,0,0,"));
    }
};

QTEST_GUILESS_MAIN(FirmwareUpdateTest)
#include "tst_firmwareupdate.moc"
