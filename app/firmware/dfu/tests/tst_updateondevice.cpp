// The whole update on the model of the boot loader: dosedesk's procedure,
// our DFU programmer, the real libusb, the model behind the umockdev
// testbed, and a package made by dosedesk-cli fw-pack. Run under
// umockdev-wrapper.
#include "cli/tests/clirun.h"
#include "firmware/dfu/dfu_ids.h"
#include "firmware/dfu/dfuprogrammer.h"
#include "firmware/firmwarecipher.h"
#include "firmware/firmwarelog.h"
#include "firmware/firmwareupdate.h"
#include "firmware/intelhex.h"
#include "firmware/tests/logcapture.h"
#include "firmware/tests/hostileinputs.h"
#include "firmware/tests/recordingupdatebox.h"
#include "stand-ins/usb-testbed/dfubootloadermodel.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using Model = DfuBootloaderModel;
using Outcome = FirmwareUpdate::Outcome;
using Icon = UpdateBox::Icon;

// A vector table (stack 0x20020000, reset 0x08000041) and code at the start
// of the flash, a table in the second bank.
intelhex::Image firmwareImage()
{
    intelhex::Image image;
    // Bytes are 0xA0 + i, so after the vectors the word at 0x08000008 reads back little-endian as
    // ABAAA9A8 and the one at 0x08000030 as D3D2D1D0, as the log checks expect.
    std::vector<uint8_t> code(100);
    for (size_t i = 0; i < code.size(); ++i)
        code[i] = uint8_t(0xA0 + i);
    // The stack pointer and reset vector, each little-endian, overwrite the first 8 code bytes.
    const uint8_t vectors[8] = {0x00, 0x00, 0x02, 0x20, 0x41, 0x00, 0x00, 0x08};
    std::copy(vectors, vectors + 8, code.begin());
    image.segments.push_back({0x08000000, code});
    // 0x100000 bytes into the 256 × 8 KiB flash, i.e. at the start of its second megabyte.
    image.segments.push_back({0x08100000, std::vector<uint8_t>(300, 0x3C)});
    image.hasStartAddress = true;
    // The update still leaves DFU at the flash base 0x08000000, as checked below, not at this
    // address.
    image.startAddress = 0x08000041;
    return image;
}

Model::Settings settingsFor(int i)
{
    // Default settings except a 1 ms erase poll and a serial SN-i.
    Model::Settings s;
    s.erasePollMs = 1;
    s.serialNumber = "SN-" + std::to_string(i);
    return s;
}

struct Rig
{
    QTemporaryDir dir;
    usbtestbed::Testbed bed;
    std::vector<std::unique_ptr<Model>> models;
    std::vector<std::string> paths;
    dfu::DfuProgrammer programmer;
    RecordingUpdateBox box;
    QString package;
    QString log;

    // Whatever settings are passed, each model gets serial SN-i and is plugged at port 2 + i,
    // address 5 + i, so the USB indexes are 1-2, 1-3 and so on.
    explicit Rig(int devices = 1, const Model::Settings &settings = settingsFor(0))
    {
        for (int i = 0; i < devices; ++i) {
            Model::Settings s = settings;
            s.serialNumber = "SN-" + std::to_string(i);
            models.push_back(std::make_unique<Model>(s));
            // The old firmware everywhere.
            std::fill(models.back()->flash().begin(), models.back()->flash().end(), 0x00);
            paths.push_back(plug(i, 5 + i));
        }
        // In milliseconds: the busy-past-the-timeout case lowers it to 100 and has the model give
        // up at 130.
        programmer.setStatusTimeout(500);
        // The package as the firmware's makers make it: with dosedesk-cli.
        const QString hex = dir.filePath("NVX2200-fw.hex");
        QFile f(hex);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray::fromStdString(intelhex::write(firmwareImage())));
        f.close();
        package = dir.filePath("NVX2200-fw.tervanis");
        QProcess pack;
        // fw-pack must finish within 30 s with exit code 0; otherwise the whole run aborts, since
        // no test can go on without a package.
        pack.start(DOSEDESK_CLI, {"fw-pack", hex, package});
        if (!pack.waitForFinished(30000) || pack.exitCode() != 0)
            qFatal("fw-pack failed: %s", pack.readAllStandardError().constData());
    }
    Model &model(int i = 0) { return *models[size_t(i)]; }
    std::string plug(int i, int address)
    {
        // Returns the testbed's path for the device, which powerCycle needs in order to remove it.
        return bed.addDevice(1, std::to_string(2 + i), address,
                             models[size_t(i)]->description(dfu::kBootloaderVendorId, dfu::kBootloaderProductId),
                             models[size_t(i)].get());
    }
    // Power comes back after a cut: the boot loader is on the bus again, in
    // DFU mode, at a new address.
    void powerCycle(int i = 0)
    {
        // The device comes back on the same port, so its USB index is unchanged, but at address 40
        // + i, which differs from the 5 + i used at first plug.
        bed.removeDevice(paths[size_t(i)]);
        model(i).powerCycle();
        paths[size_t(i)] = plug(i, 40 + i);
    }
    void writePackage(const QByteArray &text)
    {
        // Replaces the package that fw-pack made, keeping its path, so run picks up the new
        // content.
        QFile f(package);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    Outcome run()
    {
        // Everything logged during the update ends up in log for the checks, replacing the text of
        // any earlier run.
        LogCapture capture;
        // A fresh update each run, sharing the programmer and the box; the lambda returns the
        // package path as it is at that moment, so an empty path acts as the user cancelling.
        FirmwareUpdate update(programmer, box, [this] { return package; });
        const Outcome o = update.runInFolder(dir.filePath("bibliotecaFW/lib/"));
        log = capture.text();
        return o;
    }
};

// The whole flash after an update of the old firmware (0x00 everywhere) with
// firmwareImage(): the sectors the image touches erased, then programmed.
std::vector<uint8_t> flashAfterUpdate()
{
    std::vector<uint8_t> flash(Model::kFlashSize, 0x00);
    for (const intelhex::Segment &s : firmwareImage().segments) {
        // For the first segment (100 bytes at offset 0), first is 0 and end rounds 100 up to one
        // sector; the second (300 bytes at 0x100000) likewise erases one sector, hence two erased
        // sectors in all.
        const uint32_t at = s.address - Model::kFlashBase;
        const uint32_t first = at / Model::kSectorSize * Model::kSectorSize;
        const uint32_t end = (at + uint32_t(s.data.size()) + Model::kSectorSize - 1) / Model::kSectorSize
                             * Model::kSectorSize;
        // The erased part beyond the written bytes reads 0xFF; everything outside the touched
        // sectors stays 0x00.
        std::fill(flash.begin() + first, flash.begin() + end, 0xFF);
        std::copy(s.data.begin(), s.data.end(), flash.begin() + at);
    }
    return flash;
}

// dosedesk-cli (cli/tests/clirun.h) runs in a process of its own: it reaches
// the testbed's devices through umockdev as the test does (the environment
// is inherited), and the models answer here meanwhile.
using CliRun = Run;

bool flashHolds(Model &m, const intelhex::Image &image)
{
    for (const intelhex::Segment &s : image.segments) {
        // Checks only the bytes the image gives, each at its offset from the flash base; the rest
        // of the flash is not looked at.
        if (!std::equal(s.data.begin(), s.data.end(), m.flash().begin() + (s.address - Model::kFlashBase)))
            return false;
    }
    return true;
}

} // namespace

class UpdateOnDeviceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!usbtestbed::Testbed::inMockEnvironment())
            QFAIL("run this test under umockdev-wrapper");
    }

    void updatesTheFirstDeviceListed()
    {
        Rig rig(2);
        std::fill(rig.model(0).flash().begin(), rig.model(0).flash().end(), 0x00);
        std::fill(rig.model(1).flash().begin(), rig.model(1).flash().end(), 0x00);
        QCOMPARE(rig.run(), Outcome::Done);
        QCOMPARE(rig.box.text, QString("Atualização concluída! Aguarde a inicialização e reinicie o instrumento "
                                       "para utilizar normalmente"));
        QCOMPARE(int(rig.box.icon), int(Icon::Information));

        // Both listed, one updated: the first of the list.
        QVERIFY(rig.log.contains("USB Port 0 ") && rig.log.contains("USB Port 1 "));
        // The enumeration order of the two devices is not fixed, so the updated one is whichever
        // left DFU.
        const int updated = rig.model(0).leftDfu() ? 0 : 1;
        QVERIFY(rig.model(updated).leftDfu());
        QVERIFY(!rig.model(1 - updated).leftDfu());
        QCOMPARE(rig.model(1 - updated).requestCount(Model::DNLOAD), 0);
        QVERIFY(rig.log.contains(QString("\tUSB SN      : SN-%1 ").arg(updated)));
        // The updated serial appears in the log before the other one, which shows the first device
        // listed was the one chosen.
        const int firstListed = rig.log.indexOf(QString("SN-%1").arg(updated));
        QVERIFY(firstListed < rig.log.indexOf(QString("SN-%1").arg(1 - updated)));

        Model &m = rig.model(updated);
        QVERIFY(flashHolds(m, firmwareImage()));
        QCOMPARE(m.erasedSectors(), 2);        // the two sectors the image touches
        QCOMPARE(int(m.flash()[100]), 0xFF);  // the rest of an erased sector
        // Offset 0x2000 begins the second sector, which the image does not touch, so the old
        // firmware's 0x00 remains.
        QCOMPARE(int(m.flash()[0x2000]), 0x00);
        QCOMPARE(m.startAddress(), 0x08000000u);
        // BOR_LEV is bits 2–3 of the option word at 0x52002020.
        QCOMPARE((m.optionWord(0x52002020) >> 2) & 3u, 1u);  // BOR_LEV=1

        // The read-back as the device holds it, and the option bytes.
        QVERIFY(rig.log.contains("\n0x08000000 : 20020000  08000041  ABAAA9A8  AFAEADAC "));
        QVERIFY(rig.log.contains("\n0x08000030 : D3D2D1D0  D7D6D5D4  DBDAD9D8  DFDEDDDC \n"));
        QVERIFY(rig.log.contains("OPTION BYTES BANK: 0\n\tRead Out Protection\n\t\tRDP: 0xaa\n\tBOR Level\n"
                                 "\t\tBOR_LEV: 0x1\n"));
        QVERIFY(rig.log.contains("OPTION BYTES BANK: 1\n"));
        QVERIFY(!rig.log.contains("OPT_BUSY"));
        // The update leaves no output.hex in its working folder, whether it succeeds or fails.
        QVERIFY(!QFile::exists(rig.dir.filePath("bibliotecaFW/lib/output.hex")));
    }

    void failuresOnTheDevice_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("text");
        QTest::newRow("no answer at connect") << 0 << int(Outcome::ConnectFailed) << int(Icon::Warning)
                                              << "Erro ao conectar com a porta USB.";
        QTest::newRow("errWRITE") << 1 << int(Outcome::DownloadFailed) << int(Icon::Critical)
                                  << "Erro na atualização do Firmware - erro: Download File";
        QTest::newRow("vanishes") << 2 << int(Outcome::DownloadFailed) << int(Icon::Critical)
                                  << "Erro na atualização do Firmware - erro: Download File";
        QTest::newRow("read-back stalls") << 3 << int(Outcome::ReadMemoryFailed) << int(Icon::Warning)
                                          << "Erro na atualização do Firmware - erro: Read Memory";
        QTest::newRow("option read stalls") << 4 << int(Outcome::OptionBytesFailed) << int(Icon::Warning)
                                            << "Erro na atualização do Firmware - erro: Send Option Bytes";
        QTest::newRow("option description stalls")
            << 5 << int(Outcome::OptionBytesInterfaceFailed) << int(Icon::Warning)
            << "Erro na atualização do Firmware - erro: init Option Bytes Interface";
        QTest::newRow("refuses to start") << 6 << int(Outcome::RunFailed) << int(Icon::Critical)
                                          << "Erro na inicialização da aplicação - erro: Run Application";
    }
    void failuresOnTheDevice()
    {
        QFETCH(int, fault);
        QFETCH(int, outcome);
        QFETCH(int, icon);
        QFETCH(QString, text);
        Rig rig;
        Model &m = rig.model();
        // UPLOADs in order: the verification (a block for each of the two
        // ranges), the 64-byte read-back, the option bytes before and after
        // the change, their description.
        switch (fault) {
        // Stalling the first GETSTATUS makes the connection fail before anything is erased or
        // written.
        case 0: m.stallRequest(Model::GETSTATUS, 1); break;
        // Block 2 is the first data block in DfuSe numbering.
        case 1: m.failWriteOnBlock(2); break;
        // The device drops off the bus after one data block, in the middle of programming.
        case 2: m.vanishAfterDataBlocks(1); break;
        // Counting from 1 in the order above, UPLOAD 3 is the 64-byte read-back, 4 the option
        // bytes before the change and 6 their description.
        case 3: m.stallRequest(Model::UPLOAD, 3); break;
        case 4: m.stallRequest(Model::UPLOAD, 4); break;
        case 5: m.stallRequest(Model::UPLOAD, 6); break;
        case 6: m.refuseToLeave(); break;
        }
        QCOMPARE(int(rig.run()), outcome);
        QCOMPARE(int(rig.box.icon), icon);
        QCOMPARE(rig.box.text, text);
        QCOMPARE(rig.box.events.last(), QString("ok"));
        // Whatever fails, the model stays in DFU mode, so a later attempt can still find it.
        QVERIFY(!m.leftDfu());
        QVERIFY(rig.log.contains("Error: "));  // the programmer says why
        QVERIFY(!QFile::exists(rig.dir.filePath("bibliotecaFW/lib/output.hex")));
    }

    void noBootLoaderOnTheBus()
    {
        // With no models plugged, the package is still made, but listing finds nothing.
        Rig rig(0);
        QCOMPARE(rig.run(), Outcome::NoDevice);
        QCOMPARE(rig.box.text, QString("Nenhum instrumento encontrado para atualização. Entre no modo atualização e "
                                       "conecte o cabo usb no computador"));
        QVERIFY(rig.log.contains("No USB DFU available\n"));
    }

    void cancelTouchesNothing()
    {
        Rig rig;
        // An empty package path is the cancelled choice; the box is closed and the device receives
        // no request.
        rig.package.clear();
        QCOMPARE(rig.run(), Outcome::Cancelled);
        QVERIFY(rig.box.closed);
        QCOMPARE(rig.model().requestCount(Model::DNLOAD), 0);
        QCOMPARE(rig.model().requestCount(Model::UPLOAD), 0);
    }

    void anImageOutsideTheFlashIsRefusedBeforeErasing()
    {
        Rig rig;
        intelhex::Image image = firmwareImage();
        // The layout gives 256 × 8 KiB = 2 MiB from 0x08000000, so 0x08200000 is the first address
        // past the flash.
        image.segments.push_back({0x08200000, {1, 2, 3, 4}});
        QFile f(rig.package);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(packFirmware(QByteArray::fromStdString(intelhex::write(image)), firmwareBuildKey(),
                             FirmwareCipher::Checksum16, true));
        f.close();
        QCOMPARE(rig.run(), Outcome::PackageRefused);
        QCOMPARE(rig.model().erasedSectors(), 0);
        QCOMPARE(rig.model().requestCount(Model::DNLOAD), 0);
    }

    // The faults of a device and of a package, and what becomes of them;
    // those that must refuse do so before the first erase command.
    void faultsAndTheirOutcomes_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("erases");  // -1: those of a whole update
        QTest::addColumn<QString>("logged");
        QTest::newRow("layout claims 4 MB") << 0 << int(Outcome::ConnectFailed) << 0 << "is not the instrument's";
        QTest::newRow("wTransferSize 65535") << 1 << int(Outcome::Done) << -1 << "blocks of 4096 bytes";
        QTest::newRow("cannot upload") << 2 << int(Outcome::ConnectFailed) << 0 << "bitCanUpload is clear";
        QTest::newRow("cannot download") << 3 << int(Outcome::ConnectFailed) << 0 << "bitCanDnload is clear";
        QTest::newRow("waits for a reset") << 4 << int(Outcome::Done) << -1 << "Resetting the device";
        QTest::newRow("BOR_LEV already 1") << 5 << int(Outcome::Done) << -1 << "already as asked: nothing written";
        QTest::newRow("busy past the timeout") << 6 << int(Outcome::DownloadFailed) << -1 << "did not finish";
        QTest::newRow("stack outside SRAM") << 7 << int(Outcome::PackageRefused) << 0 << "initial stack pointer 0x70020000";
        QTest::newRow("decompression bomb") << 8 << int(Outcome::PackageRefused) << 0 << "does not uncompress";
        QTest::newRow("option window elsewhere") << 9 << int(Outcome::ConnectFailed) << 0 << "is not the instrument's";
    }
    void faultsAndTheirOutcomes()
    {
        QFETCH(int, fault);
        QFETCH(int, outcome);
        QFETCH(int, erases);
        QFETCH(QString, logged);
        Model::Settings s = settingsFor(0);
        switch (fault) {
        // 512 × 8 KiB is 4 MiB, twice the instrument's flash.
        case 0: s.flashLayout = "@Internal Flash  /0x08000000/512*8Kg"; break;
        // The programmer caps oversized blocks: the log reports 4096 rather than 65535.
        case 1: s.transferSize = 65535; break;
        case 2: s.attributes = Model::CanDownload | Model::WillDetach; break;
        case 3: s.attributes = Model::CanUpload | Model::WillDetach; break;
        // Without WillDetach the programmer resets the device itself, and the update still
        // completes.
        case 4: s.attributes = Model::CanDownload | Model::CanUpload; break;
        case 6: s.writePollMs = s.erasePollMs = 20; break;
        // The option window starts at 0x52002000 rather than 0x52002018, so the device is not
        // taken for the instrument.
        case 9: s.optionLayout = "@Option Bytes  /0x52002000/01*312 e"; break;
        default: break;
        }
        Rig rig(1, s);
        Model &m = rig.model();
        if (fault == 5)
            m.optionBytes()[0x20 - 0x18] |= 0x04;  // BOR_LEV = 1 in 0x52002020
        if (fault == 6) {
            rig.programmer.setStatusTimeout(100);
            m.stayBusyFor(130);  // the erase gives up at 100 ms, the device a little later
        }
        if (fault == 7) {
            intelhex::Image image = firmwareImage();
            // Byte 3 is the high byte of the little-endian stack pointer, turning 0x20020000 into
            // 0x70020000.
            image.segments[0].data[3] = 0x70;  // the stack pointer outside SRAM
            rig.writePackage(packFirmware(QByteArray::fromStdString(intelhex::write(image)), firmwareBuildKey(),
                                          FirmwareCipher::Checksum16, true));
        }
        if (fault == 8) {
            // 64 MiB of "0" compressed to a few dozen kilobytes, declaring 1 byte.
            rig.writePackage(hostile::bombPackage(firmwareBuildKey(), QByteArray(64 << 20, '0'), 1).toBase64());
        }
        // Taken before the run, so the already-set case can show the word is untouched.
        const uint32_t optionBefore = m.optionWord(0x52002020);

        QCOMPARE(int(rig.run()), outcome);
        QVERIFY2(rig.log.contains(logged), qPrintable(rig.log));
        if (erases >= 0)
            QCOMPARE(m.erasedSectors(), erases);
        if (outcome == int(Outcome::Done)) {
            QVERIFY(m.flash() == flashAfterUpdate());
            QVERIFY(m.leftDfu());
        }
        if (fault == 0 || fault == 3)
            QCOMPARE(m.requestCount(Model::DNLOAD), 0);
        if (fault == 5) {
            // Nothing is written when BOR_LEV already has the value asked for; otherwise a
            // completed update writes exactly one option block.
            QCOMPARE(m.optionBlocks(), 0);
            QCOMPARE(m.optionWord(0x52002020), optionBefore);
        } else if (outcome == int(Outcome::Done)) {
            QCOMPARE(m.optionBlocks(), 1);
        }
        if (fault == 6) {
            // The poll timeouts were honoured on every path, and the device
            // was left idle, not in dfuERROR.
            QCOMPARE(m.earlyPolls(), 0);
            QCOMPARE(m.state(), Model::dfuIDLE);
        }
    }

    // Power cut at every stage of an update: the next attempt finds the boot
    // loader in DFU mode again and completes, the flash as it should be.
    void aRetryAfterAPowerCutCompletes_data()
    {
        QTest::addColumn<int>("where");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("failure");
        // A cut at erase 0 comes before the first erase completes, and at 1 in the middle of
        // erasing; the other stages cut likewise at their own step.
        QTest::newRow("before erasing") << int(Model::Cut::Erase) << 0 << int(Outcome::DownloadFailed);
        QTest::newRow("mid-erase") << int(Model::Cut::Erase) << 1 << int(Outcome::DownloadFailed);
        QTest::newRow("mid-program") << int(Model::Cut::Program) << 1 << int(Outcome::DownloadFailed);
        QTest::newRow("mid-verify") << int(Model::Cut::Verify) << 1 << int(Outcome::DownloadFailed);
        QTest::newRow("option bytes") << int(Model::Cut::OptionBytes) << 0 << int(Outcome::OptionBytesFailed);
    }
    void aRetryAfterAPowerCutCompletes()
    {
        QFETCH(int, where);
        QFETCH(int, at);
        QFETCH(int, failure);
        Rig rig;
        rig.model().cutPower(Model::Cut(where), at);
        QCOMPARE(int(rig.run()), failure);
        QVERIFY(!rig.model().leftDfu());

        // The replug brings the boot loader back in DFU mode at a new address, and the second run
        // must redo the whole update from there.
        rig.powerCycle();
        QCOMPARE(rig.run(), Outcome::Done);
        QVERIFY(rig.model().flash() == flashAfterUpdate());
        QCOMPARE((rig.model().optionWord(0x52002020) >> 2) & 3u, 1u);
        QVERIFY(rig.model().leftDfu());
    }

    // The command line's commands on the same code, end to end.
    void devicesListsTheBootLoaders()
    {
        Rig rig(2);
        // cli runs dosedesk-cli as a separate process against the same testbed, while the models
        // answer in this process.
        const CliRun text = cli({"devices"});
        QCOMPARE(text.code, 0);
        QVERIFY2(text.out.contains("1-2  serial SN-0  DFU 0x0110\n    @Internal Flash  /0x08000000/256*8Kg\n"
                                   "    @Option Bytes  /0x52002018/01*312 e\n"),
                 text.out.constData());
        QVERIFY(text.out.contains("1-3  serial SN-1  DFU 0x0110\n"));
        const CliRun json = cli({"devices", "--json"});
        QCOMPARE(json.code, 0);
        QJsonParseError error;
        const QJsonArray list = QJsonDocument::fromJson(json.out, &error).array();
        QVERIFY2(error.error == QJsonParseError::NoError, json.out.constData());
        QCOMPARE(list.size(), 2);
        QJsonObject first = list[0].toObject();
        // The order of the JSON array is not fixed, so the entry for 1-2 is picked out by its
        // index.
        if (first["index"].toString() != "1-2")
            first = list[1].toObject();
        QCOMPARE(first["index"].toString(), QString("1-2"));
        QCOMPARE(first["serial"].toString(), QString("SN-0"));
        QCOMPARE(first["dfu_version"].toString(), QString("0x0110"));
        QCOMPARE(first["layouts"].toArray().size(), 2);
        QCOMPARE(first["layouts"].toArray()[1].toString(), QString("@Option Bytes  /0x52002018/01*312 e"));
        // Listing only reads descriptors: no DNLOAD or GETSTATUS reaches the device.
        QCOMPARE(rig.model(0).requestCount(Model::DNLOAD) + rig.model(0).requestCount(Model::GETSTATUS), 0);
    }

    void fwUpdateUpdatesTheModelFromAPackageOfFwPack()
    {
        Rig rig(2);
        // Port 2 + 1 makes index 1-3 the second model, which alone must be updated.
        const CliRun r = cli({"fw-update", rig.package, "--device", "1-3"});
        QVERIFY2(r.code == 0, r.err.constData());
        Model &updated = rig.model(1);
        QVERIFY(updated.flash() == flashAfterUpdate());
        QVERIFY(updated.leftDfu());
        QCOMPARE(rig.model(0).requestCount(Model::DNLOAD), 0);
        // The Part's console log, plain progress lines off a terminal.
        QVERIFY(r.out.contains("+++ USB Bootloader Example +++"));
        QVERIFY(r.out.contains("progress: 100%\n"));
        // Its output is a pipe rather than a terminal, so no ANSI escape sequences appear.
        QVERIFY(!r.out.contains("\033["));
        QVERIFY(r.out.contains("\n0x08000000 : 20020000  08000041 "));
    }

    void fwUpdateExitCodes_data()
    {
        QTest::addColumn<int>("devices");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // Exit code 6 is device selection, 2 a refused package, 7 a failure on the device and 1
        // bad usage.
        QTest::newRow("no device") << 0 << "" << QStringList() << 6 << "no DFU device found";
        QTest::newRow("two, none named") << 2 << "" << QStringList() << 6 << "more than one DFU device";
        QTest::newRow("none at the index") << 1 << "" << QStringList({"--device", "7-7"}) << 6 << "no DFU device at USB index 7-7";
        QTest::newRow("wrong key") << 1 << "" << QStringList({"--key", "1"}) << 2 << "integrity check failed";
        QTest::newRow("not a package") << 1 << "garbage" << QStringList() << 2 << "package refused";
        QTest::newRow("a fifo") << 1 << "fifo" << QStringList() << 2 << "not a regular file";
        QTest::newRow("a device") << 1 << "/dev/zero" << QStringList() << 2 << "not a regular file: /dev/zero";
        QTest::newRow("a bomb") << 1 << "bomb" << QStringList() << 2 << "does not uncompress within its declared size";
        QTest::newRow("refused device") << 1 << "no-upload" << QStringList() << 7 << "nothing was erased";
        QTest::newRow("fails mid-program") << 1 << "cut" << QStringList() << 7 << "has no working firmware";
        QTest::newRow("usage") << 1 << "" << QStringList({"--device", ""}) << 1 << "--device needs";
    }
    void fwUpdateExitCodes()
    {
        QFETCH(int, devices);
        QFETCH(QString, setup);
        QFETCH(QStringList, extra);
        QFETCH(int, code);
        QFETCH(QString, message);
        Model::Settings s = settingsFor(0);
        if (setup == "no-upload")
            s.attributes = Model::CanDownload | Model::WillDetach;
        Rig rig(devices, s);
        QString package = rig.package;
        if (setup == "garbage")
            rig.writePackage("this is not a firmware package\n");
        if (setup == "fifo") {
            // Creates the special files in the rig's folder, among them the fifo passed as the
            // package.
            QVERIFY(hostile::makeSpecialFiles(rig.dir.path(), 1));
            package = rig.dir.filePath("fifo");
        }
        if (setup == "/dev/zero")
            package = setup;
        if (setup == "bomb")
            rig.writePackage(hostile::bombPackage(firmwareBuildKey(), QByteArray(64 << 20, '0'), 1).toBase64());
        if (setup == "cut")
            rig.model().vanishAfterDataBlocks(1);
        const CliRun r = cli(QStringList({"fw-update", package}) + extra);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message.toUtf8()), r.err.constData());
        // A refused package, a device-selection error or a device that cannot upload must stop
        // before any erase on any model.
        if (code == 2 || code == 6 || setup == "no-upload") {
            for (auto &m : rig.models)
                QCOMPARE(m->erasedSectors(), 0);
        }
    }
};

QTEST_GUILESS_MAIN(UpdateOnDeviceTest)
#include "tst_updateondevice.moc"
