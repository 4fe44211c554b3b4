// Our DFU programmer with the real libusb against the model of the boot
// loader, served by the umockdev USB testbed. Run under umockdev-wrapper.
#include "firmware/dfu/dfu_ids.h"
#include "firmware/dfu/dfuprogrammer.h"
#include "firmware/intelhex.h"
#include "stand-ins/usb-testbed/dfubootloadermodel.h"

#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <memory>

namespace {

using Model = DfuBootloaderModel;

// Bench holds one testbed with a single boot-loader model registered under the boot loader's IDs,
// and a programmer that finds that model through libusb.
struct Bench
{
    usbtestbed::Testbed bed;
    Model model;
    dfu::DfuProgrammer programmer;

    // The model is declared before the programmer, and bed.addDevice takes the model's address, so
    // the model must outlive every USB request the bed serves.
    explicit Bench(Model::Settings settings = {}) : model(settings)
    {
        bed.addDevice(1, "2", 5, model.description(dfu::kBootloaderVendorId, dfu::kBootloaderProductId), &model);
    }
    bool connect()
    {
        DfuDeviceRecord *list = nullptr;
        // Connect succeeds only if exactly one DFU device is listed and connecting to its index
        // returns 0.
        return programmer.getDfuDeviceList(&list) == 1 && programmer.connectDfuBootloader(list[0].usbIndex.c_str()) == 0;
    }
};

std::wstring widePath(const QString &path)
{
    return path.toStdWString();
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const std::string &content)
{
    const QString path = dir.filePath(name);
    std::ofstream(path.toStdString(), std::ios::binary) << content;
    return path;
}

// Each byte is seed + 7i + (i >> 8), truncated to 8 bits. The i >> 8 term shifts every 256-byte
// block by one (i = 256 gives seed + 1 rather than seed), so a block written at the wrong offset
// reads back differently.
std::vector<uint8_t> pattern(size_t n, uint8_t seed)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(seed + i * 7 + (i >> 8));
    return v;
}

intelhex::Image threeSegmentImage()
{
    intelhex::Image image;
    // 5000 bytes stay inside the first 8 K sector.
    image.segments.push_back({0x08000000, pattern(5000, 1)});    // sector 0
    // 0x4100 lies in sector 2 (0x4000..0x5FFF), so sector 1 sits between two touched sectors.
    image.segments.push_back({0x08004100, pattern(100, 2)});     // sector 2
    // The last 16 bytes before 0x08200000 fall in the final 8 K sector.
    image.segments.push_back({0x081FFFF0, pattern(16, 3)});      // the last sector
    return image;
}

} // namespace

class DfuProgrammerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // libusb reaches the modelled devices only through umockdev's preloaded environment, so
        // running outside it cannot mean anything.
        if (!usbtestbed::Testbed::inMockEnvironment())
            QFAIL("run this test under umockdev-wrapper");
    }

    void listsDevicesWithIndexSerialAndVersion()
    {
        usbtestbed::Testbed bed;
        Model first(Model::Settings{2048, 0, 0, "SN-FIRST"}), second(Model::Settings{2048, 0, 0, "SN-SECOND"});
        Model other;
        bed.addDevice(1, "2", 5, first.description(dfu::kBootloaderVendorId, dfu::kBootloaderProductId), &first);
        bed.addDevice(1, "3", 7, second.description(dfu::kBootloaderVendorId, dfu::kBootloaderProductId), &second);
        // Another product of the same vendor is not listed.
        bed.addDevice(2, "1", 2, other.description(dfu::kBootloaderVendorId, uint16_t(dfu::kBootloaderProductId + 1)),
                      &other);
        dfu::DfuProgrammer programmer;
        DfuDeviceRecord *list = nullptr;
        // Only the boot loader's vendor and product pair is counted, which gives 2 of the 3
        // devices on the bed.
        QCOMPARE(programmer.getDfuDeviceList(&list), 2);
        QStringList seen;
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(list[i].dfuVersion, uint16_t(0x0110));
            // Indexes are formed as "bus-port", for example "1-2" for the device added on bus 1,
            // port "2".
            seen << QString::fromStdString(list[i].usbIndex + " " + list[i].serialNumber);
        }
        seen.sort();
        QCOMPARE(seen, QStringList({"1-2 SN-FIRST", "1-3 SN-SECOND"}));

        // Connecting by index reaches that device only.
        const int k = list[0].serialNumber == "SN-SECOND" ? 0 : 1;
        QCOMPARE(programmer.connectDfuBootloader(list[k].usbIndex.c_str()), 0);
        uint8_t *data = nullptr;
        QCOMPARE(programmer.readMemory(0x08000000, &data, 4), 0);
        QVERIFY(second.requestCount(Model::UPLOAD) > 0);
        QCOMPARE(first.requestCount(Model::UPLOAD), 0);
        // Connecting to an index with no device returns 1.
        QCOMPARE(programmer.connectDfuBootloader("9-9"), 1);
        programmer.disconnect();
        programmer.deleteInterfaceList();
    }

    void programsErasingOnlyTouchedSectorsAndVerifies()
    {
        // Poll timeouts above zero: the programmer must wait them out.
        Bench b(Model::Settings{2048, 3, 1, "SN"});
        // Filling the flash with 0x5A tells erased (0xFF), programmed and untouched bytes apart.
        std::fill(b.model.flash().begin(), b.model.flash().end(), 0x5A);
        QVERIFY(b.connect());
        QTemporaryDir dir;
        const intelhex::Image image = threeSegmentImage();
        const QString hex = writeFile(dir, "image.hex", intelhex::write(image));
        QCOMPARE(b.programmer.downloadFile(widePath(hex).c_str(), 0x08000000, 0, 1, L""), 0);

        const auto &flash = b.model.flash();
        for (const intelhex::Segment &s : image.segments)
            QVERIFY(std::equal(s.data.begin(), s.data.end(), flash.begin() + (s.address - Model::kFlashBase)));
        // Exactly sector 0, sector 2 and the last sector are erased, one per segment, and sector 1
        // between them is not.
        QCOMPARE(b.model.erasedSectors(), 3);
        // Offsets are from Model::kFlashBase, so 5000 is the first byte of sector 0 past the
        // segment's data.
        QCOMPARE(int(flash[5000]), 0xFF);            // erased, not programmed: sector 0 after the data
        QCOMPARE(int(flash[0x2000]), 0x5A);          // sector 1, untouched
        QCOMPARE(int(flash[0x4000]), 0xFF);          // sector 2 before its data
        QCOMPARE(int(flash[0x1FDFFF]), 0x5A);        // sector 254, untouched
        QVERIFY(b.model.requestCount(Model::UPLOAD) >= 4);  // the read-back
        // earlyPolls counts status requests sent before the previous poll timeout had run out, and
        // it must stay at zero.
        QCOMPARE(b.model.earlyPolls(), 0);

        // Programming again without erasing fails the flash's own check.
        intelhex::Image changed;
        // Writing 0xFF over bytes already programmed differs from what the flash then holds, so
        // the model's own check reports errVERIFY.
        changed.segments.push_back({0x08000000, std::vector<uint8_t>(16, 0xFF)});
        const QString again = writeFile(dir, "again.hex", intelhex::write(changed));
        QCOMPARE(b.programmer.downloadFile(widePath(again).c_str(), 0x08000000, 1, 1, L""), 1);
        QVERIFY2(b.programmer.lastError().find("errVERIFY") != std::string::npos, b.programmer.lastError().c_str());
        // After the error status, the programmer must return the device to dfuIDLE instead of
        // leaving it in dfuERROR.
        QCOMPARE(b.model.state(), Model::dfuIDLE);
    }

    void rawBinaryGoesToTheGivenAddress()
    {
        Bench b;
        QVERIFY(b.connect());
        QTemporaryDir dir;
        const std::vector<uint8_t> data = pattern(3000, 9);
        const QString bin = writeFile(dir, "image.BIN", std::string(data.begin(), data.end()));
        // A raw binary carries no addresses, so 0x08010000 places it at flash offset 0x10000.
        QCOMPARE(b.programmer.downloadFile(widePath(bin).c_str(), 0x08010000, 0, 1, L""), 0);
        QVERIFY(std::equal(data.begin(), data.end(), b.model.flash().begin() + 0x10000));
    }

    void invalidImagesNeverTouchTheDevice_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("cause");
        QTest::newRow("empty file") << QString() << "no end-of-file record";
        QTest::newRow("not hex") << "hello\n" << "must start with ':'";
        QTest::newRow("bad checksum") << ":0400000001020304F1\n:00000001FF\n" << "checksum";
        QTest::newRow("cut short") << ":020000040800F2\n:0400000001020304F2\n" << "no end-of-file";
        QTest::newRow("beyond the flash") << ":020000040820D2\n:0400000001020304F2\n:00000001FF\n"
                                          << "outside the Internal Flash";
        // The second data record runs from 0x081FFFF8 to 0x081FFFFF. The third record, which
        // begins at 0x08200000, lies entirely outside the flash; the error names the merged range
        // 0x081FFFF8..0x08200007.
        QTest::newRow("across the end") << ":02000004081FD3\n:08FFF8000001020304050607E5\n:020000040820D2\n"
                                           ":0800000008090A0B0C0D0E0F9C\n:00000001FF\n"
                                        << "0x081FFFF8..0x08200007, outside";
        QTest::newRow("no data") << ":020000040800F2\n:00000001FF\n" << "holds no data";
    }
    void invalidImagesNeverTouchTheDevice()
    {
        QFETCH(QString, content);
        QFETCH(QString, cause);
        Bench b;
        QVERIFY(b.connect());
        const int dnloadsBefore = b.model.requestCount(Model::DNLOAD);
        QTemporaryDir dir;
        const QString hex = writeFile(dir, "bad.hex", content.toStdString());
        QCOMPARE(b.programmer.downloadFile(widePath(hex).c_str(), 0x08000000, 0, 1, L""), 1);
        QVERIFY2(QString::fromStdString(b.programmer.lastError()).contains(cause), b.programmer.lastError().c_str());
        // The image is checked completely before the first download request, so no DNLOAD is sent
        // and no sector is erased for a bad file.
        QCOMPARE(b.model.requestCount(Model::DNLOAD), dnloadsBefore);
        QCOMPARE(b.model.erasedSectors(), 0);
    }

    void deviceFaultsFailTheDownload_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<bool>("clearedToIdle");
        QTest::newRow("stalled DNLOAD") << 0 << "LIBUSB_ERROR_PIPE" << true;
        QTest::newRow("errWRITE on block 3") << 1 << "errWRITE" << true;
        // A device that has vanished cannot be brought back to idle, so this row skips the state
        // check.
        QTest::newRow("vanishes mid-download") << 2 << "LIBUSB_ERROR_NO_DEVICE" << false;
        // The timeout in the message is the value set by setStatusTimeout below.
        QTest::newRow("never idle") << 3 << "did not finish within 300 ms" << false;
    }
    void deviceFaultsFailTheDownload()
    {
        QFETCH(int, fault);
        QFETCH(QString, cause);
        QFETCH(bool, clearedToIdle);
        Bench b;
        QVERIFY(b.connect());
        b.programmer.setStatusTimeout(300);
        switch (fault) {
        // The stall is placed at the sixth DNLOAD after those already counted, which lands in the
        // middle of this download.
        case 0: b.model.stallRequest(Model::DNLOAD, b.model.requestCount(Model::DNLOAD) + 6); break;
        case 1: b.model.failWriteOnBlock(3); break;
        case 2: b.model.vanishAfterDataBlocks(2); break;
        case 3: b.model.neverReachIdle(); break;
        }
        QTemporaryDir dir;
        intelhex::Image image;
        // Five 2048-byte blocks give the block and vanish faults a data block to strike.
        image.segments.push_back({0x08000000, pattern(5 * 2048, 4)});
        const QString hex = writeFile(dir, "image.hex", intelhex::write(image));
        QCOMPARE(b.programmer.downloadFile(widePath(hex).c_str(), 0x08000000, 0, 1, L""), 1);
        QVERIFY2(QString::fromStdString(b.programmer.lastError()).contains(cause), b.programmer.lastError().c_str());
        if (clearedToIdle)
            QCOMPARE(b.model.state(), Model::dfuIDLE);
        // Disconnect runs in every row, including the one whose device has vanished.
        b.programmer.disconnect();
    }

    void optionBytesChangeOnlyTheNamedField()
    {
        Bench b;
        QVERIFY(b.connect());
        // Only the model's option window is read here, not the programmer's, so this is the value
        // the device actually holds.
        const uint32_t before = b.model.optionWord(0x52002020);
        QCOMPARE(b.programmer.sendOptionBytesCmd("-ob BOR_LEV=1"), 0);
        const uint32_t after = b.model.optionWord(0x52002020);
        QCOMPARE((after >> 2) & 3u, 1u);
        // Masking out bits 2-3 shows that every other bit of the user word, including RDP, is
        // written back as read.
        QCOMPARE(after & ~0xCu, before & ~0xCu);

        const OptionBytesDescription *ob = b.programmer.initOptionBytesInterface();
        QVERIFY(ob);
        QCOMPARE(int(ob->banks.size()), 2);
        bool found = false;
        for (const OptionCategory &c : ob->banks[0].categories) {
            for (const OptionBitField &f : c.fields) {
                if (f.name == "BOR_LEV") {
                    QCOMPARE(f.value, 1u);
                    found = true;
                }
                if (f.name == "RDP")
                    QCOMPARE(f.value, 0xAAu);
            }
        }
        QVERIFY(found);

        // Refused commands change nothing.
        const std::vector<uint8_t> window = b.model.optionBytes();
        // These commands are an out-of-range value, an unknown field, a read-only field, an empty
        // list, a different command and a value that is not a number. Each is refused before
        // anything is sent, so the device window stays byte for byte the same.
        for (const char *bad : {"-ob BOR_LEV=4", "-ob NO_SUCH=1", "-ob OPT_CHANGE_ERR=1", "-ob", "-xy BOR_LEV=1",
                                "-ob BOR_LEV=x"}) {
            QVERIFY2(b.programmer.sendOptionBytesCmd(bad) != 0, bad);
        }
        QVERIFY(b.model.optionBytes() == window);
        // Several at once.
        QCOMPARE(b.programmer.sendOptionBytesCmd("-ob BOR_LEV=3 USER_DATA_2=0xBEEF"), 0);
        QCOMPARE((b.model.optionWord(0x52002020) >> 2) & 3u, 3u);
        QCOMPARE(b.model.optionWord(0x5200214C), 0xBEEFu);
    }

    // A device that stays busy past the programmer's patience: every poll
    // waits its bwPollTimeout, the failed download leaves the device idle
    // (not in dfuERROR), and the next call goes through.
    void waitingMeansWaiting()
    {
        Bench b(Model::Settings{2048, 20, 20, "SN"});
        QVERIFY(b.connect());
        b.programmer.setStatusTimeout(100);
        // Busy for 130 ms outlasts the 100 ms status timeout, so the programmer gives up while the
        // device still reports dfuDNBUSY.
        b.model.stayBusyFor(130);  // dfuDNBUSY from the first command on
        QTemporaryDir dir;
        intelhex::Image image;
        image.segments.push_back({0x08000000, pattern(100, 4)});
        const QString hex = writeFile(dir, "image.hex", intelhex::write(image));
        QCOMPARE(b.programmer.downloadFile(widePath(hex).c_str(), 0x08000000, 0, 1, L""), 1);
        QVERIFY2(b.programmer.lastError().find("did not finish within 100 ms") != std::string::npos,
                 b.programmer.lastError().c_str());
        QCOMPARE(b.model.state(), Model::dfuIDLE);
        // A download that timed out must not leave the device unusable for the next request.
        QCOMPARE(b.programmer.execute(0x08000000), 0);
        QVERIFY(b.model.leftDfu());
        QCOMPARE(b.model.earlyPolls(), 0);
    }

    // wTransferSize beyond what a control transfer carries: blocks of 4096,
    // each at a pointer of its own, settled at connection.
    void blocksTheHostCanSend()
    {
        Bench b(Model::Settings{65535, 0, 0, "SN"});
        QVERIFY(b.connect());
        // A 65535-byte wTransferSize is capped to a 4096-byte block when the connection is made.
        QCOMPARE(int(b.programmer.blockSize()), 4096);
        QTemporaryDir dir;
        intelhex::Image image;
        image.segments.push_back({0x08002000, pattern(10000, 5)});
        const QString hex = writeFile(dir, "image.hex", intelhex::write(image));
        QCOMPARE(b.programmer.downloadFile(widePath(hex).c_str(), 0x08000000, 0, 1, L""), 0);
        QVERIFY(std::equal(image.segments[0].data.begin(), image.segments[0].data.end(),
                           b.model.flash().begin() + 0x2000));
        // 10000 bytes in 4096-byte blocks are 4096 + 4096 + 1808, which makes three data blocks.
        QCOMPARE(b.model.dataBlocks(), 3);
    }

    void readsMemoryAndStartsTheApplication()
    {
        Bench b;
        std::vector<uint8_t> &flash = b.model.flash();
        // i × 13 truncated to a byte gives a pattern that repeats every 256 bytes, and it fills
        // the first 4096 bytes.
        for (int i = 0; i < 4096; ++i)
            flash[size_t(i)] = uint8_t(i * 13);
        QVERIFY(b.connect());
        uint8_t *data = nullptr;
        // 3000 bytes from offset 0x10 need more than one upload block.
        QCOMPARE(b.programmer.readMemory(0x08000010, &data, 3000), 0);
        QVERIFY(std::equal(data, data + 3000, flash.begin() + 0x10));
        // 0x08200000 is the first address past the 2 MiB flash.
        QCOMPARE(b.programmer.readMemory(0x08200000, &data, 4), 1);  // not in any layout
        QCOMPARE(b.programmer.execute(0x08000000), 0);
        QVERIFY(b.model.leftDfu());
        // The model records the address from the execute request as the application start.
        QCOMPARE(b.model.startAddress(), 0x08000000u);
        b.programmer.disconnect();  // the device is gone: must not fail
    }
};

QTEST_GUILESS_MAIN(DfuProgrammerTest)
#include "tst_dfuprogrammer.moc"
