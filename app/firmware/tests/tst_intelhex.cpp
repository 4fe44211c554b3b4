// The Intel HEX reader's rules, and the writer the packer tests rely on.
#include "firmware/intelhex.h"

#include <QTest>

namespace {

// One record with its checksum computed here.
QByteArray rec(int type, int offset, const QByteArray &data)
{
    // Byte count, the offset's high and low bytes, the record type, then the data.
    QByteArray bytes;
    bytes.append(char(data.size())).append(char(offset >> 8)).append(char(offset)).append(char(type)).append(data);
    quint8 sum = 0;
    for (char b : bytes)
        sum = quint8(sum + quint8(b));
    // The checksum is the two's complement of the sum, so all bytes including it add up to 0 mod
    // 256. For the end record, 00 00 00 01 sums to 1, giving FF.
    bytes.append(char(quint8(-sum)));
    return ":" + bytes.toHex().toUpper() + "\n";
}
// The end-of-file record, with no data.
const QByteArray kEof = ":00000001FF\n";

QByteArray B(std::initializer_list<int> values)
{
    // Each value is cut to one byte.
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

} // namespace

class IntelHexTest : public QObject
{
    Q_OBJECT

private slots:
    void readsAddressesOfEveryRecordKind()
    {
        // A type 4 record sets the upper address bits to 0x0800. A type 2 record then switches to
        // segment addressing (0x1234 × 16). The type 5 record gives the start address. The blank
        // CRLF line before the end is accepted.
        const QByteArray text = rec(4, 0, B({0x08, 0x00})) + rec(0, 0x0000, B({0x01, 0x02})) + rec(0, 0x0002, B({0x03}))
                                + rec(0, 0x1000, B({0xAA})) + rec(2, 0, B({0x12, 0x34}))
                                + rec(0, 0x0010, B({0xBB})) + rec(5, 0, B({0x08, 0x00, 0x01, 0x99}))
                                + "\r\n" + kEof;
        const intelhex::ParseResult r = intelhex::parse(text.toStdString());
        QVERIFY2(r.ok, r.error.c_str());
        const auto &s = r.image.segments;
        // The records at 0x0000 and 0x0002 touch and become one segment. Those at 0x1000 and
        // 0x12350 stand alone, and the segments are sorted by address.
        QCOMPARE(int(s.size()), 3);
        QCOMPARE(s[0].address, 0x00012350u);  // segment 0x1234 × 16 + 0x10, sorted first
        QCOMPARE(s[0].data, std::vector<uint8_t>({0xBB}));
        QCOMPARE(s[1].address, 0x08000000u);  // two adjacent records joined
        QCOMPARE(s[1].data, std::vector<uint8_t>({1, 2, 3}));
        QCOMPARE(s[2].address, 0x08001000u);
        QVERIFY(r.image.hasStartAddress);
        QCOMPARE(r.image.startAddress, 0x08000199u);
        // 3 + 1 + 1 data bytes across the three segments.
        QCOMPARE(int(r.image.byteCount()), 5);
    }

    void refusesWhatCannotBeProgrammedSafely_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        const QByteArray ext = rec(4, 0, B({0x08, 0x00}));
        QByteArray badSum = rec(0, 0, B({0x01}));
        // Changing the last checksum digit, just before the newline, breaks the sum without
        // changing the length.
        badSum[badSum.size() - 2] = badSum[badSum.size() - 2] == '0' ? '1' : '0';
        QTest::newRow("checksum") << ext + badSum + kEof << "line 2: checksum mismatch";
        QTest::newRow("no colon") << ext + "0100000001FE\n" + kEof << "line 2: a record must start with ':'";
        QTest::newRow("not hex") << ext + ":01000000G1FE\n" + kEof << "not a hex digit";
        QTest::newRow("odd digits") << ext + ":0100000001F\n" + kEof << "odd number";
        // The count says 2 data bytes, but the record holds only one.
        QTest::newRow("count") << ext + ":0200000001FD\n" + kEof << "byte count";
        QTest::newRow("type 03") << rec(3, 0, B({0, 0, 0, 0})) + kEof << "unsupported record type 03";
        // The end-of-file record here carries one data byte.
        QTest::newRow("eof with data") << QByteArray(":01000001AA54\n") << "end-of-file record with data";
        QTest::newRow("no eof") << ext + rec(0, 0, B({0x01})) << "no end-of-file record";
        QTest::newRow("after eof") << ext + kEof + rec(0, 0, B({0x01})) << "line 3: data after the end-of-file";
        // 0x10..0x12 is already written when a second record writes 0x12.
        QTest::newRow("overlap") << ext + rec(0, 0x10, B({0x01, 0x02, 0x03})) + rec(0, 0x12, B({0x09})) + kEof
                                 << "0x08000012 overlaps";
        QTest::newRow("same address twice") << ext + rec(0, 0, B({0x01})) + rec(0, 0, B({0x01})) + kEof << "overlaps";
        // Two bytes from offset 0xFFFF would run past the 16-bit offset into the next 64 KiB
        // block.
        QTest::newRow("crosses 64 KiB") << ext + rec(0, 0xFFFF, B({0x01, 0x02})) + kEof << "64 KiB boundary";
        QTest::newRow("short ext") << rec(4, 0, B({0x08})) + kEof << "needs 2 bytes";
        QTest::newRow("short start") << rec(5, 0, B({0x08})) + kEof << "needs 4 bytes";
    }
    void refusesWhatCannotBeProgrammedSafely()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        const intelhex::ParseResult r = intelhex::parse(text.toStdString());
        QVERIFY(!r.ok);
        QVERIFY2(QString::fromStdString(r.error).contains(error), r.error.c_str());
    }

    void writerOutputReadsBackTheSame()
    {
        intelhex::Image image;
        // 70000 bytes from 0x0800FFF8 end at 0x08021167, crossing 0x08010000 and 0x08020000. The
        // writer must emit new extended address records there, and the reader must join the data
        // back into one segment.
        std::vector<uint8_t> big(70000);
        // i × 31 cut to a byte gives a pattern that does not repeat in step with the record
        // length.
        for (size_t i = 0; i < big.size(); ++i)
            big[i] = uint8_t(i * 31);
        image.segments.push_back({0x0800FFF8, big});  // crosses two 64 KiB boundaries
        image.segments.push_back({0x08100000, {1, 2, 3}});
        image.hasStartAddress = true;
        image.startAddress = 0x08000201;
        const intelhex::ParseResult r = intelhex::parse(intelhex::write(image));
        QVERIFY2(r.ok, r.error.c_str());
        QCOMPARE(int(r.image.segments.size()), 2);
        QCOMPARE(r.image.segments[0].address, 0x0800FFF8u);
        QVERIFY(r.image.segments[0].data == big);
        QVERIFY(r.image.segments[1].data == std::vector<uint8_t>({1, 2, 3}));
        QCOMPARE(r.image.startAddress, 0x08000201u);
    }
};

QTEST_GUILESS_MAIN(IntelHexTest)
#include "tst_intelhex.moc"
