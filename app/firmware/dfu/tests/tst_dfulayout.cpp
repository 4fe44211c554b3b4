// The parts of the DFU programmer that need no device: the layout strings of
// the boot loader's alternate settings, the functional descriptor, the
// option-byte map and its commands, and the image read from a file and laid
// on the flash.
#include "firmware/dfu/dfudescriptors.h"
#include "firmware/dfu/dfulayout.h"
#include "firmware/dfu/firmwareimage.h"
#include "firmware/dfu/optionbytes.h"

#include <QTemporaryDir>
#include <fstream>

#include <QTest>

using dfu::MemoryLayout;

class DfuLayoutTest : public QObject
{
    Q_OBJECT

private slots:
    // Parses a layout with two regions and checks the absolute start, size and access that each
    // group gets, then uses the parsed layout for range checks and sector lookup.
    void parsesRegionsGroupsUnitsAndAccess()
    {
        std::string error;
        // The second region restarts the address count at 0x1FFF0000. Units K and M multiply by
        // 1024 and 1024×1024, and a size with no unit, as in "3*512 e", is in bytes. The type
        // letter may follow a space.
        const auto l = dfu::parseLayout("@Internal Flash  /0x08000000/4*016Kg,1*064Kg,7*128Kg/0x1FFF0000/2*1Ma,3*512 e",
                                        &error);
        QVERIFY2(l, error.c_str());
        QCOMPARE(QString::fromStdString(l->name), QString("Internal Flash"));
        QCOMPARE(int(l->groups.size()), 5);
        const dfu::SectorGroup &g = l->groups[2];
        // 4 × 0x4000 + 0x10000 = 0x20000 past the region base gives 0x08020000.
        QCOMPARE(g.start, 0x08020000u);  // after 4 × 16 K and 1 × 64 K
        QCOMPARE(g.count, 7u);
        QCOMPARE(g.size, 128u * 1024);
        // Type letter g gives all three access bits, a gives Readable only (groups[3]) and e gives
        // Readable|Writable (groups[4]).
        QCOMPARE(int(g.access), MemoryLayout::Readable | MemoryLayout::Erasable | MemoryLayout::Writable);
        QCOMPARE(l->groups[3].start, 0x1FFF0000u);
        QCOMPARE(l->groups[3].size, 1024u * 1024);
        QCOMPARE(int(l->groups[3].access), int(MemoryLayout::Readable));
        QCOMPARE(l->groups[4].size, 512u);
        QCOMPARE(int(l->groups[4].access), MemoryLayout::Readable | MemoryLayout::Writable);

        // 0x0801FFF0..0x0802000F ends the single 64 K sector at 0x0801FFFF and starts the 128 K
        // group at 0x08020000. A range spanning adjacent groups is allowed when both permit the
        // access.
        QVERIFY(l->allows(0x0801FFF0, 0x20, MemoryLayout::Writable));    // across two groups
        // The first region ends at 0x08020000 + 7 × 0x20000 = 0x08100000, and this range reaches
        // 0x0810000F.
        QVERIFY(!l->allows(0x080FFFF0, 0x20, MemoryLayout::Writable));   // runs past the flash
        QVERIFY(!l->allows(0x1FFF0000, 4, MemoryLayout::Writable));      // read-only
        std::vector<uint32_t> sectors;
        // Two bytes at 0x08003FFF touch the first two 16 K sectors. The second call covers
        // 0x08004000..0x08014000, which is sectors 1 to 3 and the 64 K sector.
        l->sectorsTouched(0x08003FFF, 2, sectors);
        l->sectorsTouched(0x08004000, 0x10001, sectors);
        // 0x08004000 appears once although both calls touch it, so sectorsTouched appends to the
        // vector without repeating a sector it already holds.
        QCOMPARE(sectors, std::vector<uint32_t>({0x08000000, 0x08004000, 0x08008000, 0x0800C000, 0x08010000}));
    }

    void theBootLoadersOwnStrings()
    {
        // 256 × 8 K is 2 MiB.
        const auto flash = dfu::parseLayout("@Internal Flash  /0x08000000/256*8Kg");
        QVERIFY(flash);
        QCOMPARE(flash->totalSize(), uint64_t(2) << 20);
        // The count 312 equals 0x52002150 − 0x52002018, so the option-byte alternate covers
        // exactly the window that optionbytes reads and writes.
        const auto ob = dfu::parseLayout("@Option Bytes  /0x52002018/01*312 e");
        QVERIFY(ob);
        QCOMPARE(ob->totalSize(), uint64_t(dfu::optionbytes::kWindowSize));
    }

    void refusesMalformedStrings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("no @") << "Internal Flash/0x08000000/1*8Kg";
        QTest::newRow("no region") << "@Flash";
        QTest::newRow("decimal address") << "@Flash/08000000/1*8Kg";
        QTest::newRow("no sectors") << "@Flash/0x08000000/";
        QTest::newRow("zero count") << "@Flash/0x08000000/0*8Kg";
        QTest::newRow("zero size") << "@Flash/0x08000000/1*0Kg";
        QTest::newRow("no type") << "@Flash/0x08000000/1*8K";
        QTest::newRow("bad type") << "@Flash/0x08000000/1*8Kz";
        QTest::newRow("bad unit") << "@Flash/0x08000000/1*8Gg";
        QTest::newRow("trailing") << "@Flash/0x08000000/1*8Kg junk";
        // The groups end at 0xFFFF0000 + 2 × 0x10000 = 0x1_0001_0000, which is past 32 bits before
        // the last 1-byte group is even added.
        QTest::newRow("past 4 GiB") << "@Flash/0xFFFF0000/2*64Kg,1*1a";
        QTest::newRow("huge count") << "@Flash/0x00000000/99999999999*1a";
        // The address must fit in 32 bits, so a ninth hex digit is refused even with a leading 1.
        QTest::newRow("nine hex digits") << "@Flash/0x108000000/1*8Kg";
    }
    void refusesMalformedStrings()
    {
        QFETCH(QString, text);
        std::string error;
        QVERIFY(!dfu::parseLayout(text.toStdString(), &error));
        QVERIFY(!error.empty());
    }

    void optionAssignmentsChangeOnlyTheirBits()
    {
        // All-0xFF bytes let each assignment's cleared bits show as changes.
        std::vector<uint8_t> window(dfu::optionbytes::kWindowSize, 0xFF);
        const std::vector<uint8_t> before = window;
        std::string error;
        QVERIFY(dfu::optionbytes::apply(" BOR_LEV=1   BOOT_ADDR1=0x1ff0 ", window, &error));
        // BOR_LEV sits in bits 2-3, so writing 1 clears bit 3 only: 0xFFFFFFFF becomes 0xFFFFFFF7.
        QCOMPARE(dfu::optionbytes::word(window, 0x52002020), 0xFFFFFFF7u);
        // BOOT_ADDR1 fills bits 16-31 with 0x1FF0 and leaves the low half of the word alone.
        QCOMPARE(dfu::optionbytes::word(window, 0x52002044), 0x1FF0FFFFu);
        int changed = 0;
        for (size_t i = 0; i < window.size(); ++i)
            changed += window[i] != before[i];
        // Only the window's bytes are compared, so this count also confirms the byte order:
        // BOR_LEV is in the first byte of word 0x20, and 0x1FF0 replaces the top two bytes of word
        // 0x44.
        QCOMPARE(changed, 3);  // one byte for BOR_LEV, two for BOOT_ADDR1

        const std::vector<uint8_t> kept = window;
        // The refused cases are a value too wide for 2 bits, a negative value, an empty value, an
        // empty name, an unknown field, OPT_BUSY (which is hidden and read-only), trailing
        // characters, and an empty list. "BOR_LEV=1 RDP=256" holds a good assignment before one
        // that exceeds RDP's 8 bits.
        for (const char *bad : {"BOR_LEV=4", "BOR_LEV=-1", "BOR_LEV=", "=1", "NOPE=1", "OPT_BUSY=0", "BOR_LEV=1x",
                                "BOR_LEV=1 RDP=256", ""}) {
            QVERIFY2(!dfu::optionbytes::apply(bad, window, &error), bad);
            QVERIFY(!error.empty());
        }
        // apply must check every assignment before writing any of them, because otherwise
        // BOR_LEV=1 in the mixed line would have landed.
        QVERIFY(window == kept);  // a refused line changes nothing, even after a good assignment
    }

    void describesEveryFieldWithItsValue()
    {
        std::vector<uint8_t> window(dfu::optionbytes::kWindowSize, 0);
        // Offsets into the window are the address minus 0x52002018, so byte 9 of the window is
        // bits 8-15 of the word at 0x52002020.
        window[0x20 - 0x18 + 1] = 0xAA;  // RDP, bits 8-15 of 0x52002020
        window[0x20 - 0x18] = 0x0C;      // BOR_LEV = 3
        // describe reads the raw window bytes into named fields, grouped by bank and then by
        // category.
        const OptionBytesDescription d = dfu::optionbytes::describe(window);
        // Two banks match the bank 1 / bank 2 pairs in the map, and the bank-2 fields carry a _2
        // suffix, as USER_DATA_2 shows.
        QCOMPARE(int(d.banks.size()), 2);
        QMap<QString, uint32_t> values;
        for (const OptionBank &b : d.banks)
            for (const OptionCategory &c : b.categories)
                for (const OptionBitField &f : c.fields)
                    values.insert(QString::fromStdString(f.name), f.value);
        // The collection is keyed by name across both banks, so these checks rely on RDP, BOR_LEV
        // and WDG_SW appearing under one name only.
        QCOMPARE(values.value("RDP"), 0xAAu);
        QCOMPARE(values.value("BOR_LEV"), 3u);
        QCOMPARE(values.value("WDG_SW"), 0u);
        QVERIFY(values.contains("USER_DATA_2"));
    }

    void optionCommandsAndTheirCheck()
    {
        std::string assignments, error;
        // Whitespace before "-ob" is skipped. Everything after it is kept verbatim, including its
        // leading space, for apply to split.
        QVERIFY(dfu::optionbytes::parseCommand("  -ob BOR_LEV=1 RDP=0xAA", &assignments, &error));
        QCOMPARE(assignments, std::string(" BOR_LEV=1 RDP=0xAA"));
        // A bare "-ob" parses to an empty list. apply, not parseCommand, is what refuses an empty
        // list.
        QVERIFY(dfu::optionbytes::parseCommand("-ob", &assignments, &error));
        QCOMPARE(assignments, std::string());
        // "-ob" must be followed by a space or the end of the text, so "-obBOR_LEV=1" is refused
        // like any other command.
        for (const char *bad : {"", "   ", "-obBOR_LEV=1", "-xy BOR_LEV=1", "ob BOR_LEV=1"}) {
            QVERIFY2(!dfu::optionbytes::parseCommand(bad, &assignments, &error), bad);
            QVERIFY(error.find("unknown option-byte command") == 0);
        }

        // The read-back check looks at the fields that can be written only.
        std::vector<uint8_t> wanted(dfu::optionbytes::kWindowSize, 0);
        QVERIFY(dfu::optionbytes::apply("BOR_LEV=2", wanted, &error));
        std::vector<uint8_t> got = wanted;
        // Byte 3 of word 0x20 holds bits 24-31, and 0x40 there is bit 30.
        got[0x20 - 0x18 + 3] |= 0x40;  // OPT_CHANGE_ERR, read-only: set by the device
        QVERIFY(dfu::optionbytes::writableFieldsMatch(wanted, got, &error));
        got[0x20 - 0x18] &= uint8_t(~0x0C);  // BOR_LEV back to 0
        QVERIFY(!dfu::optionbytes::writableFieldsMatch(wanted, got, &error));
        // The first mismatch is reported with both values in unpadded hex, got first and wanted
        // second.
        QCOMPARE(error, std::string("option byte BOR_LEV reads 0x0 after writing 0x2"));
    }

    void findsTheFunctionalDescriptor_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<int>("transferSize");  // -1: none found
        QTest::addColumn<int>("attributes");
        // One descriptor serves as the expected result for the "alone", "after another", "cut
        // short" and "length 0" rows.
        const QByteArray functional = QByteArray::fromHex("09210BFF0000081A01");
        QTest::newRow("alone") << functional << 2048 << 0x0B;
        // The preceding five-byte descriptor of another type is skipped by its own length.
        QTest::newRow("after another") << QByteArray::fromHex("052401AABB") + functional << 2048 << 0x0B;
        // A functional descriptor longer than nine bytes is still accepted, and its extra byte is
        // ignored.
        QTest::newRow("longer than 9") << QByteArray::fromHex("0A2107FF0000101001EE") << 4096 << 0x07;
        // Losing the last byte makes the descriptor run past the buffer, so it is refused instead
        // of being read short.
        QTest::newRow("cut short") << functional.left(8) << -1 << 0;
        QTest::newRow("too short a length") << QByteArray::fromHex("0721070000001001") << -1 << 0;
        // A zero length would stop the walk from advancing, so the search ends there and never
        // reaches the valid descriptor that follows.
        QTest::newRow("length 0 breaks the chain") << QByteArray::fromHex("0024") + functional << -1 << 0;
        QTest::newRow("none") << QByteArray::fromHex("0524010203") << -1 << 0;
        QTest::newRow("empty") << QByteArray() << -1 << 0;
    }
    void findsTheFunctionalDescriptor()
    {
        QFETCH(QByteArray, extra);
        QFETCH(int, transferSize);
        QFETCH(int, attributes);
        const auto f = dfu::findFunctionalDescriptor(reinterpret_cast<const uint8_t *>(extra.constData()),
                                                     size_t(extra.size()));
        QCOMPARE(bool(f), transferSize >= 0);
        if (f) {
            QCOMPARE(int(f->transferSize), transferSize);
            QCOMPARE(int(f->attributes), attributes);
        }
        // Only the 2048 rows use the full descriptor. QCOMPARE above has already proved that f is
        // set, so dereferencing it here is sound.
        if (transferSize == 2048) {
            QCOMPARE(f->dfuVersion, uint16_t(0x011A));
            QCOMPARE(f->detachTimeout, uint16_t(0x00FF));
            QVERIFY(f->has(dfu::FunctionalDescriptor::CanUpload) && f->has(dfu::FunctionalDescriptor::WillDetach));
            QVERIFY(!f->has(dfu::FunctionalDescriptor::ManifestationTolerant));
        }
    }

    void loadsImagesFromFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");  // empty: loads, at 0x08000100 for a binary
        // The HEX record has no extended address, so its data lands at address 0, and the base
        // passed to loadImageFile applies to binaries only.
        QTest::newRow("hex") << "a.hex" << QByteArray(":0400000001020304F2\n:00000001FF\n") << "";
        // The .bin extension is matched without regard to case.
        QTest::newRow("binary, any case") << "a.Bin" << QByteArray("\x01\x02\x03\x04", 4) << "";
        QTest::newRow("empty binary") << "a.bin" << QByteArray() << "a.bin is empty";
        // Only the last extension chooses the format, so a single raw byte is parsed as HEX and
        // refused.
        QTest::newRow("binary-looking hex name") << "a.bin.hex" << QByteArray("\x01", 1) << "not a valid Intel HEX";
        QTest::newRow("no data") << "a.hex" << QByteArray(":00000001FF\n") << "a.hex holds no data";
        // An empty name stands for a file that never exists: the path is built but nothing is
        // written to it.
        QTest::newRow("missing") << "" << QByteArray() << "cannot open";
    }
    void loadsImagesFromFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        QTemporaryDir dir;
        // Each row gets its own temporary directory, which is removed with its file when the row
        // ends.
        const std::string path = dir.filePath(name.isEmpty() ? "missing.hex" : name).toStdString();
        if (!name.isEmpty())
            std::ofstream(path, std::ios::binary).write(content.constData(), content.size());
        const dfu::LoadedImage loaded = dfu::loadImageFile(path, 0x08000100);
        QCOMPARE(loaded.ok, error.isEmpty());
        QVERIFY2(QString::fromStdString(loaded.error).contains(error), loaded.error.c_str());
        if (loaded.ok) {
            QCOMPARE(int(loaded.image.segments.size()), 1);
            QCOMPARE(loaded.image.segments[0].data, std::vector<uint8_t>({1, 2, 3, 4}));
            QCOMPARE(loaded.image.segments[0].address, name.endsWith(".hex") ? 0u : 0x08000100u);
        }
    }

    void laysTheImageOnTheFlash()
    {
        // The first two 8 K sectors (0x08000000..0x08003FFF) are read-only. The flash ends at
        // 0x08000000 + 256 × 0x2000 = 0x08200000.
        const auto flash = dfu::parseLayout("@Internal Flash  /0x08000000/2*8Ka,254*8Kg");
        QVERIFY(flash);
        intelhex::Image image;
        // 0x2001 bytes run from 0x08004000 through 0x08006000, which is one byte into sector 3.
        image.segments.push_back({0x08004000, std::vector<uint8_t>(0x2001, 1)});  // sectors 2 and 3
        image.segments.push_back({0x081FFFFF, {2}});                                // the last byte
        std::vector<uint32_t> sectors;
        std::string error;
        const uint8_t all = MemoryLayout::Readable | MemoryLayout::Erasable | MemoryLayout::Writable;
        QVERIFY(dfu::sectorsForImage(image, *flash, all, sectors, &error));
        // The sectors come back in address order, one entry per sector touched.
        QCOMPARE(sectors, std::vector<uint32_t>({0x08004000, 0x08006000, 0x081FE000}));

        // A read-only sector, or a byte past the flash, refuses the whole image.
        image.segments.insert(image.segments.begin(), {0x08001FFF, {3}});
        QVERIFY(!dfu::sectorsForImage(image, *flash, all, sectors, &error));
        QCOMPARE(error, std::string("the image has data at 0x08001FFF..0x08001FFF, outside the Internal Flash"));
        // The access passed is what each touched sector must allow. With Readable only, the
        // read-only sector is accepted.
        QVERIFY(dfu::sectorsForImage(image, *flash, MemoryLayout::Readable, sectors, &error));
        // Two bytes from the last address end at 0x08200000, one past the flash, which is refused
        // whatever the access.
        image.segments = {{0x081FFFFF, {4, 5}}};
        QVERIFY(!dfu::sectorsForImage(image, *flash, MemoryLayout::Readable, sectors, &error));
    }
};

QTEST_GUILESS_MAIN(DfuLayoutTest)
#include "tst_dfulayout.moc"
