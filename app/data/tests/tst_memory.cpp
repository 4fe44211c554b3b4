// The readers' device form (bytes in memory, as the fuzz targets read them):
// the same record as the file holding those bytes, read from the device's
// position, under the same size limit.
#include "data/fixtures.h"
#include "data/medicao.h"
#include "data/textfile.h"
#include "testsupport/files.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every group of a record, each closed by a mark, for comparing two reads.
QStringList everything(const Medicao &m)
{
    const QString end = QStringLiteral("|");
    QStringList all = m.headerValues();
    all << end;
    for (int i = 0; i < Medicao::ProfileResultCount; ++i)
        all << m.profileResult(i).toList() << end;
    all << m.freq().toList() << end << m.ruido().toList() << end;
    all << m.exceedanceCount() << m.exceedanceTempo() << m.exceedanceCountUser() << m.exceedanceTempoUser() << end;
    for (int c = 0; c < Medicao::SampleColumnCount; ++c)
        all << m.sampleColumn(c).toList() << end;
    all << m.configLines();
    return all;
}

// The reader of a file of this name, from a path or a device.
template <typename Source>
bool readAs(Medicao &m, const QString &name, Source &source)
{
    if (name.endsWith(QLatin1String(".head")))
        return m.readHeader(source);
    if (name.endsWith(QLatin1String(".dat")))
        return m.readSamples(source);
    if (name.endsWith(QLatin1String(".hist")))
        return m.readResults(source);
    return m.readConfig(source);
}

} // namespace

class TestMemory : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { TextFile::setMaxFileSize(0); }
    void sameRecordAsFile_data();
    void sameRecordAsFile();
    void deviceStatus_data();
    void deviceStatus();

private:
    QTemporaryDir m_dir;
};

void TestMemory::sameRecordAsFile_data()
{
    QTest::addColumn<QString>("path");
    const QDir fixtures(fixturePath(QString()));
    for (const QString &name : fixtures.entryList({"*.head", "*.dat", "*.hist", "*.cfg"}, QDir::Files))
        QTest::newRow(qPrintable(name)) << fixtures.filePath(name);

    // Longer than the chunks the reader decodes at a time.
    Fixtures::MeasurementOptions options;
    options.samples = 10000;
    options.identification = true;
    const QString base = Fixtures::writeMeasurement(m_dir.path(), options);
    QVERIFY(!base.isEmpty());
    QVERIFY(QFileInfo(base + ".dat").size() > 256 * 1024);
    for (const char *ext : {".head", ".dat", ".hist"})
        QTest::newRow(ext + 1) << base + ext;
    const QString config = m_dir.filePath(QStringLiteral("config_nvx2200.cfg"));
    QVERIFY(Fixtures::writeConfig(config));
    QTest::newRow("cfg") << config;
}

void TestMemory::sameRecordAsFile()
{
    QFETCH(QString, path);
    Medicao fromFile;
    const bool taken = readAs(fromFile, path, path);  // a short configuration is not

    const QByteArray bytes = readFile(path);
    QVERIFY(!bytes.isEmpty());
    QBuffer buffer;
    buffer.setData(bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    Medicao fromMemory;
    QCOMPARE(readAs(fromMemory, path, buffer), taken);
    QCOMPARE(everything(fromMemory), everything(fromFile));
    if (taken)
        QVERIFY(everything(fromMemory) != everything(Medicao()));
}

void TestMemory::deviceStatus_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("open");
    QTest::addColumn<int>("status");
    // 100 bytes, the limit set below.
    const QByteArray header = "setor;Prensas;\r\n" + QByteArray(84, 'x');
    QTest::newRow("at the limit") << header << 0 << true << int(TextFile::ReadStatus::Ok);
    QTest::newRow("one byte over") << header + 'x' << 0 << true << int(TextFile::ReadStatus::TooLarge);
    QTest::newRow("from its position") << QByteArray(20, ';') + header << 20 << true << int(TextFile::ReadStatus::Ok);
    QTest::newRow("not open") << header << 0 << false << int(TextFile::ReadStatus::Unreadable);
}

void TestMemory::deviceStatus()
{
    QFETCH(QByteArray, content);
    QFETCH(int, position);
    QFETCH(bool, open);
    QFETCH(int, status);
    const bool ok = status == int(TextFile::ReadStatus::Ok);
    TextFile::setMaxFileSize(100);
    QBuffer buffer;
    buffer.setData(content);
    if (open)
        QVERIFY(buffer.open(QIODevice::ReadOnly));
    const auto rewind = [&] {
        if (open)
            buffer.seek(position);
    };

    rewind();
    QString text = QStringLiteral("old");
    QString error;
    QCOMPARE(int(TextFile::readDecoded(buffer, &text, &error)), status);
    QCOMPARE(text, ok ? TextFile::decode(content.mid(position)) : QString());
    QCOMPARE(error.isEmpty(), ok);

    // As for a file: a device that cannot be read clears the header and
    // leaves the other groups as they were.
    rewind();
    Medicao m;
    m.setSetor(QStringLiteral("kept"));
    QCOMPARE(m.readHeader(buffer), ok);
    QCOMPARE(m.setor(), ok ? QStringLiteral("Prensas") : QStringLiteral(" "));
    rewind();
    QCOMPARE(m.readSamples(buffer), ok);
    QCOMPARE(m.amostra_tempo(), ok ? QVector<QString>() : QVector<QString>{QStringLiteral(" ")});
}

QTEST_APPLESS_MAIN(TestMemory)
#include "tst_memory.moc"
