// The whole update on the model of the boot loader: dosedesk's procedure,
// our DFU programmer, the real libusb, the model behind the umockdev
// testbed, and a package made by dosedesk-cli fw-pack. Run under
// umockdev-wrapper.
#include "firmware/dfu/dfu_ids.h"
#include "firmware/dfu/dfuprogrammer.h"
#include "firmware/firmwarecipher.h"
#include "firmware/firmwarelog.h"
#include "firmware/firmwareupdate.h"
#include "firmware/intelhex.h"
#include "firmware/tests/logcapture.h"
#include "firmware/tests/recordingupdatebox.h"
#include "stand-ins/usb-testbed/dfubootloadermodel.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using Model = DfuBootloaderModel;
using Outcome = FirmwareUpdate::Outcome;
using Icon = UpdateBox::Icon;

// Code at the start of the flash, a table in the second bank.
intelhex::Image firmwareImage()
{
    intelhex::Image image;
    std::vector<uint8_t> code(100);
    for (size_t i = 0; i < code.size(); ++i)
        code[i] = uint8_t(0xA0 + i);
    image.segments.push_back({0x08000000, code});
    image.segments.push_back({0x08100000, std::vector<uint8_t>(300, 0x3C)});
    image.hasStartAddress = true;
    image.startAddress = 0x08000041;
    return image;
}

struct Rig
{
    QTemporaryDir dir;
    usbtestbed::Testbed bed;
    std::vector<std::unique_ptr<Model>> models;
    dfu::DfuProgrammer programmer;
    RecordingUpdateBox box;
    QString package;
    QString log;

    explicit Rig(int devices = 1)
    {
        for (int i = 0; i < devices; ++i) {
            models.push_back(std::make_unique<Model>(Model::Settings{2048, 1, 0, "SN-" + std::to_string(i)}));
            bed.addDevice(1, std::to_string(2 + i), 5 + i,
                          models.back()->description(dfu::kBootloaderVendorId, dfu::kBootloaderProductId),
                          models.back().get());
        }
        programmer.setStatusTimeout(500);
        // The package as the firmware's makers make it: with dosedesk-cli.
        const QString hex = dir.filePath("NVX2200-fw.hex");
        QFile f(hex);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray::fromStdString(intelhex::write(firmwareImage())));
        f.close();
        package = dir.filePath("NVX2200-fw.tervanis");
        QProcess pack;
        pack.start(DOSEDESK_CLI, {"fw-pack", hex, package});
        if (!pack.waitForFinished(30000) || pack.exitCode() != 0)
            qFatal("fw-pack failed: %s", pack.readAllStandardError().constData());
    }
    Model &model(int i = 0) { return *models[size_t(i)]; }

    Outcome run()
    {
        LogCapture capture;
        FirmwareUpdate update(programmer, box, [this] { return package; });
        const Outcome o = update.runInFolder(dir.filePath("bibliotecaFW/lib/"));
        log = capture.text();
        return o;
    }
};

bool flashHolds(Model &m, const intelhex::Image &image)
{
    for (const intelhex::Segment &s : image.segments) {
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
        const int updated = rig.model(0).leftDfu() ? 0 : 1;
        QVERIFY(rig.model(updated).leftDfu());
        QVERIFY(!rig.model(1 - updated).leftDfu());
        QCOMPARE(rig.model(1 - updated).requestCount(Model::DNLOAD), 0);
        QVERIFY(rig.log.contains(QString("\tUSB SN      : SN-%1 ").arg(updated)));
        const int firstListed = rig.log.indexOf(QString("SN-%1").arg(updated));
        QVERIFY(firstListed < rig.log.indexOf(QString("SN-%1").arg(1 - updated)));

        Model &m = rig.model(updated);
        QVERIFY(flashHolds(m, firmwareImage()));
        QCOMPARE(m.erasedSectors(), 2);        // the two sectors the image touches
        QCOMPARE(int(m.flash()[100]), 0xFF);  // the rest of an erased sector
        QCOMPARE(int(m.flash()[0x2000]), 0x00);
        QCOMPARE(m.startAddress(), 0x08000000u);
        QCOMPARE((m.optionWord(0x52002020) >> 2) & 3u, 1u);  // BOR_LEV=1

        // The read-back as the device holds it, and the option bytes.
        QVERIFY(rig.log.contains("\n0x08000000 : A3A2A1A0  A7A6A5A4  ABAAA9A8  AFAEADAC "));
        QVERIFY(rig.log.contains("\n0x08000030 : D3D2D1D0  D7D6D5D4  DBDAD9D8  DFDEDDDC \n"));
        QVERIFY(rig.log.contains("OPTION BYTES BANK: 0\n\tRead Out Protection\n\t\tRDP: 0xaa\n\tBOR Level\n"
                                 "\t\tBOR_LEV: 0x1\n"));
        QVERIFY(rig.log.contains("OPTION BYTES BANK: 1\n"));
        QVERIFY(!rig.log.contains("OPT_BUSY"));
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
        case 0: m.stallRequest(Model::GETSTATUS, 1); break;
        case 1: m.failWriteOnBlock(2); break;
        case 2: m.vanishAfterDataBlocks(1); break;
        case 3: m.stallRequest(Model::UPLOAD, 3); break;
        case 4: m.stallRequest(Model::UPLOAD, 4); break;
        case 5: m.stallRequest(Model::UPLOAD, 6); break;
        case 6: m.refuseToLeave(); break;
        }
        QCOMPARE(int(rig.run()), outcome);
        QCOMPARE(int(rig.box.icon), icon);
        QCOMPARE(rig.box.text, text);
        QCOMPARE(rig.box.events.last(), QString("ok"));
        QVERIFY(!m.leftDfu());
        QVERIFY(rig.log.contains("Error: "));  // the programmer says why
        QVERIFY(!QFile::exists(rig.dir.filePath("bibliotecaFW/lib/output.hex")));
    }

    void noBootLoaderOnTheBus()
    {
        Rig rig(0);
        QCOMPARE(rig.run(), Outcome::NoDevice);
        QCOMPARE(rig.box.text, QString("Nenhum instrumento encontrado para atualização. Entre no modo atualização e "
                                       "conecte o cabo usb no computador"));
        QVERIFY(rig.log.contains("No USB DFU available\n"));
    }

    void cancelTouchesNothing()
    {
        Rig rig;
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
        image.segments.push_back({0x08200000, {1, 2, 3, 4}});
        QFile f(rig.package);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(packFirmware(QByteArray::fromStdString(intelhex::write(image)), firmwareBuildKey(),
                             FirmwareCipher::Checksum16, true));
        f.close();
        QCOMPARE(rig.run(), Outcome::DownloadFailed);
        QCOMPARE(rig.model().erasedSectors(), 0);
        QCOMPARE(rig.model().requestCount(Model::DNLOAD), 0);
    }
};

QTEST_GUILESS_MAIN(UpdateOnDeviceTest)
#include "tst_updateondevice.moc"
