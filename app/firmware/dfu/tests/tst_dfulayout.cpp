// The layout strings of the boot loader's alternate settings, and the
// option-byte map's assignments.
#include "firmware/dfu/dfulayout.h"
#include "firmware/dfu/optionbytes.h"

#include <QTest>

using dfu::MemoryLayout;

class DfuLayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void parsesRegionsGroupsUnitsAndAccess()
    {
        std::string error;
        const auto l = dfu::parseLayout("@Internal Flash  /0x08000000/4*016Kg,1*064Kg,7*128Kg/0x1FFF0000/2*1Ma,3*512 e",
                                        &error);
        QVERIFY2(l, error.c_str());
        QCOMPARE(QString::fromStdString(l->name), QString("Internal Flash"));
        QCOMPARE(int(l->groups.size()), 5);
        const dfu::SectorGroup &g = l->groups[2];
        QCOMPARE(g.start, 0x08020000u);  // after 4 × 16 K and 1 × 64 K
        QCOMPARE(g.count, 7u);
        QCOMPARE(g.size, 128u * 1024);
        QCOMPARE(int(g.access), MemoryLayout::Readable | MemoryLayout::Erasable | MemoryLayout::Writable);
        QCOMPARE(l->groups[3].start, 0x1FFF0000u);
        QCOMPARE(l->groups[3].size, 1024u * 1024);
        QCOMPARE(int(l->groups[3].access), int(MemoryLayout::Readable));
        QCOMPARE(l->groups[4].size, 512u);
        QCOMPARE(int(l->groups[4].access), MemoryLayout::Readable | MemoryLayout::Writable);

        QVERIFY(l->allows(0x0801FFF0, 0x20, MemoryLayout::Writable));    // across two groups
        QVERIFY(!l->allows(0x080FFFF0, 0x20, MemoryLayout::Writable));   // runs past the flash
        QVERIFY(!l->allows(0x1FFF0000, 4, MemoryLayout::Writable));      // read-only
        std::vector<uint32_t> sectors;
        l->sectorsTouched(0x08003FFF, 2, sectors);
        l->sectorsTouched(0x08004000, 0x10001, sectors);
        QCOMPARE(sectors, std::vector<uint32_t>({0x08000000, 0x08004000, 0x08008000, 0x0800C000, 0x08010000}));
    }

    void theBootLoadersOwnStrings()
    {
        const auto flash = dfu::parseLayout("@Internal Flash  /0x08000000/256*8Kg");
        QVERIFY(flash);
        QCOMPARE(flash->totalSize(), uint64_t(2) << 20);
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
        QTest::newRow("past 4 GiB") << "@Flash/0xFFFF0000/2*64Kg,1*1a";
        QTest::newRow("huge count") << "@Flash/0x00000000/99999999999*1a";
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
        std::vector<uint8_t> window(dfu::optionbytes::kWindowSize, 0xFF);
        const std::vector<uint8_t> before = window;
        std::string error;
        QVERIFY(dfu::optionbytes::apply(" BOR_LEV=1   BOOT_ADDR1=0x1ff0 ", window, &error));
        QCOMPARE(dfu::optionbytes::word(window, 0x52002020), 0xFFFFFFF7u);
        QCOMPARE(dfu::optionbytes::word(window, 0x52002044), 0x1FF0FFFFu);
        int changed = 0;
        for (size_t i = 0; i < window.size(); ++i)
            changed += window[i] != before[i];
        QCOMPARE(changed, 3);  // one byte for BOR_LEV, two for BOOT_ADDR1

        const std::vector<uint8_t> kept = window;
        for (const char *bad : {"BOR_LEV=4", "BOR_LEV=-1", "BOR_LEV=", "=1", "NOPE=1", "OPT_BUSY=0", "BOR_LEV=1x",
                                "BOR_LEV=1 RDP=256", ""}) {
            QVERIFY2(!dfu::optionbytes::apply(bad, window, &error), bad);
            QVERIFY(!error.empty());
        }
        QVERIFY(window == kept);  // a refused line changes nothing, even after a good assignment
    }

    void describesEveryFieldWithItsValue()
    {
        std::vector<uint8_t> window(dfu::optionbytes::kWindowSize, 0);
        window[0x20 - 0x18 + 1] = 0xAA;  // RDP, bits 8-15 of 0x52002020
        window[0x20 - 0x18] = 0x0C;      // BOR_LEV = 3
        const OptionBytesDescription d = dfu::optionbytes::describe(window);
        QCOMPARE(int(d.banks.size()), 2);
        QMap<QString, uint32_t> values;
        for (const OptionBank &b : d.banks)
            for (const OptionCategory &c : b.categories)
                for (const OptionBitField &f : c.fields)
                    values.insert(QString::fromStdString(f.name), f.value);
        QCOMPARE(values.value("RDP"), 0xAAu);
        QCOMPARE(values.value("BOR_LEV"), 3u);
        QCOMPARE(values.value("WDG_SW"), 0u);
        QVERIFY(values.contains("USER_DATA_2"));
    }
};

QTEST_GUILESS_MAIN(DfuLayoutTest)
#include "tst_dfulayout.moc"
