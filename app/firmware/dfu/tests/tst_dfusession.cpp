// The USB side of the DFU programmer and its DFU state machine, each alone,
// with the real libusb against the model of the boot loader on the umockdev
// testbed. Run under umockdev-wrapper.
#include "firmware/dfu/dfu_ids.h"
#include "firmware/dfu/dfusession.h"
#include "firmware/dfu/usbdfudevice.h"
#include "stand-ins/usb-testbed/dfubootloadermodel.h"

#include <QTest>

namespace {

using Model = DfuBootloaderModel;

// A model on the bus, opened through the USB side.
struct Opened
{
    // Members are built in declaration order and destroyed in reverse, so the opened device is
    // released first, before the bus and the model behind it.
    usbtestbed::Testbed bed;
    Model model;
    dfu::UsbDfuBus bus{dfu::kBootloaderVendorId, dfu::kBootloaderProductId};
    std::unique_ptr<dfu::UsbDfuDevice> device;

    explicit Opened(Model::Settings settings = {}) : model(settings)
    {
        bed.addDevice(1, "4", 9, model.description(dfu::kBootloaderVendorId, dfu::kBootloaderProductId), &model);
        std::vector<dfu::FoundDevice> found;
        std::string error;
        // The device stays null unless listing succeeds and finds exactly one boot loader, so each
        // test checks it before use; alternate 0 is the internal flash, the first of the two
        // layout strings.
        if (bus.list(found, &error) && found.size() == 1)
            device = bus.open(found[0].usbIndex, &error);
        if (device)
            device->selectAlternate(0);
    }
};

} // namespace

class DfuSessionTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!usbtestbed::Testbed::inMockEnvironment())
            QFAIL("run this test under umockdev-wrapper");
    }

    void theUsbSideListsAndOpensDfuInterfaces()
    {
        usbtestbed::Testbed bed;
        Model model(Model::Settings{1024, 0, 0, "SN-7"});
        // Bus 1 and port "3" make the USB index "1-3" checked below; the first setting is the
        // transfer size (1024) and the last the serial number.
        bed.addDevice(1, "3", 6, model.description(dfu::kBootloaderVendorId, dfu::kBootloaderProductId), &model);
        dfu::UsbDfuBus bus(dfu::kBootloaderVendorId, dfu::kBootloaderProductId);
        std::vector<dfu::FoundDevice> found;
        std::string error;
        QVERIFY2(bus.list(found, &error), error.c_str());
        QCOMPARE(int(found.size()), 1);
        const dfu::FoundDevice &f = found[0];
        QCOMPARE(f.usbIndex, std::string("1-3"));
        QCOMPARE(f.serialNumber, std::string("SN-7"));
        QCOMPARE(f.functional.transferSize, uint16_t(1024));
        QCOMPARE(f.functional.dfuVersion, uint16_t(0x0110));
        // In DFU bmAttributes, 0x0B is can download (0x01), can upload (0x02) and will detach
        // (0x08), with manifestation tolerance clear.
        QCOMPARE(int(f.functional.attributes), 0x0B);
        QCOMPARE(f.layouts, std::vector<std::string>({"@Internal Flash  /0x08000000/256*8Kg",
                                                      "@Option Bytes  /0x52002018/01*312 e"}));
        // Listing sends no DFU request.
        QCOMPARE(model.requestCount(Model::GETSTATUS), 0);

        // Opening an index that was not listed fails, and the error names the index.
        QVERIFY(!bus.open("1-9", &error));
        QCOMPARE(error, std::string("no DFU device at USB index 1-9"));
        std::unique_ptr<dfu::UsbDfuDevice> device = bus.open("1-3", &error);
        QVERIFY2(device, error.c_str());
        QCOMPARE(device->layoutStrings(), f.layouts);
        QCOMPARE(device->selectAlternate(1), 0);
        QCOMPARE(model.interfaceSelected(), 1);
        uint8_t state = 0;
        // GETSTATE is a one-byte device-to-host request, so the transfer returns 1 byte, and a
        // freshly opened device reports idle.
        QCOMPARE(device->control(dfu::Session::GETSTATE, true, 0, &state, 1), 1);
        QCOMPARE(int(state), int(Model::dfuIDLE));
    }

    void theSessionErasesWritesAndReadsWaitingAsAsked()
    {
        Opened o(Model::Settings{2048, 4, 2, "SN"});
        QVERIFY(o.device);
        dfu::Session session(*o.device, 2048, 2048);
        // 5000 bytes in 2048-byte blocks are two full blocks and one of 904, hence the three
        // progress calls ending at the total.
        std::vector<uint8_t> data(5000);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = uint8_t(i * 31 + 7);
        std::vector<uint32_t> progress;
        QVERIFY2(session.erase(0x08002000), session.error().c_str());
        // Zeroed here so the counts below cover only the write, not the erase before it.
        session.resetCounts();
        QVERIFY(session.write(0x08002000, data.data(), uint32_t(data.size()),
                              [&](uint32_t done) { progress.push_back(done); }));
        QCOMPARE(progress, std::vector<uint32_t>({2048, 4096, 5000}));
        // One DNLOAD and two GETSTATUS a block, and the same for the pointer.
        QCOMPARE(session.counts().dnload, 4);
        // Three data blocks plus the address pointer give 4 DNLOADs, and two GETSTATUS each give
        // 8.
        QCOMPARE(session.counts().getStatus, 8);
        QVERIFY(session.toIdle());
        std::vector<uint8_t> back(data.size());
        QVERIFY2(session.read(0x08002000, back.data(), uint32_t(back.size())), session.error().c_str());
        QVERIFY(back == data);
        // 0x08002000 is offset 0x2000, the start of the second 8 KiB sector, and 5000 bytes stay
        // inside it, so a single erase is enough.
        QCOMPARE(o.model.erasedSectors(), 1);
        // No status poll came before the wait that the previous status asked for.
        QCOMPARE(o.model.earlyPolls(), 0);
        QCOMPARE(o.model.state(), Model::dfuIDLE);
    }

    void aFailedStepLeavesTheDeviceIdleAndSaysWhy()
    {
        Opened o;
        QVERIFY(o.device);
        dfu::Session session(*o.device, 2048, 2048);
        // Blocks are counted as in DfuSe, data starting at block 2, so block 3 is the second
        // 2048-byte block, at 0x08000800.
        o.model.failWriteOnBlock(3);
        const std::vector<uint8_t> data(3000, 0x11);
        QVERIFY(session.erase(0x08000000));
        QVERIFY(!session.write(0x08000000, data.data(), uint32_t(data.size())));
        // State 10 is dfuERROR; the message gives the address of the failing block and the
        // device's status.
        QCOMPARE(session.error(), std::string("writing 0x08000800: the device reports errWRITE (state 10)"));
        // After the failure the session cleared the error, so the model is back in dfuIDLE, ready
        // for the next step.
        QCOMPARE(o.model.state(), Model::dfuIDLE);

        QVERIFY(!session.erase(0x08000001));  // not a sector start
        // The address is not a sector start, so the model answers with errTARGET, and the session
        // passes that name on in its error.
        QVERIFY2(session.error().find("errTARGET") != std::string::npos, session.error().c_str());
        QCOMPARE(o.model.state(), Model::dfuIDLE);
    }

    void leavingStartsTheApplication()
    {
        Opened o;
        QVERIFY(o.device);
        dfu::Session session(*o.device, 2048, 2048);
        // The model records the address it was told to jump to when leaving DFU.
        QVERIFY2(session.leave(0x08000000), session.error().c_str());
        QVERIFY(o.model.leftDfu());
        QCOMPARE(o.model.startAddress(), 0x08000000u);
    }
};

QTEST_GUILESS_MAIN(DfuSessionTest)
#include "tst_dfusession.moc"
