// The archive search, as the viewer and dosedesk-cli list apply it: text
// without regard to case and accents in the searched fields, and the date
// range of the measurement.
#include "viewer/archivefilter.h"
#include "viewer/archivelisting.h"

#include <QTest>

namespace {

// Every other header field is a single space, so only the date and the field under test can match.
StoredMeasurement measurement(Medicao::HeaderField field, const QString &value,
                              const QString &date = QStringLiteral("15/03/2024"))
{
    StoredMeasurement m;
    m.fileName = QStringLiteral("M.head");
    m.header = QVector<QString>(Medicao::HeaderFieldCount, QStringLiteral(" "));
    m.header[Medicao::H_data_medicao] = date;
    m.header[field] = value;
    return m;
}

} // namespace

class ArchiveFilterTest : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void dates_data();
    void dates();
    void fold();
};

void ArchiveFilterTest::text_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("shown");
    const int worker = Medicao::H_funcionario_avaliado;
    QTest::newRow("accents typed without") << worker << "José Antônio Pereira" << "jose antonio" << true;
    QTest::newRow("accents typed, none stored") << worker << "Jose Antonio" << "JOSÉ" << true;
    QTest::newRow("capitals and cedilla") << worker << "Luíza Gonçalves" << "GONCALVES" << true;
    QTest::newRow("decomposed accents") << worker << QString::fromUtf8("Jose\xCC\x81") << "josé" << true;
    // "ª" must fold to "a" for "eng.a" to match.
    QTest::newRow("ordinal") << int(Medicao::H_responsavel_tecnico) << "Eng.ª Cecília" << "eng.a cec" << true;
    QTest::newRow("part of a word") << int(Medicao::H_setor) << "Usinagem — Tornos CNC" << "torno" << true;
    QTest::newRow("evaluating company") << int(Medicao::H_empresa_avaliadora) << "Acústica Ltda." << "acustica" << true;
    QTest::newRow("evaluated company") << int(Medicao::H_empresa_avaliada) << "Fundição" << "fundicao" << true;
    QTest::newRow("name") << int(Medicao::H_nome_da_medicao) << "Turno B" << "turno b" << true;
    QTest::newRow("serial") << int(Medicao::H_numero_serial_equipamento) << "NVX2200-12345" << "12345" << true;
    // A stored line break must match a typed space.
    QTest::newRow("observations over lines") << int(Medicao::H_observacoes) << "protetor\nconcha" << "protetor concha" << true;
    // The work shift is not searched, so even the exact text does not match.
    QTest::newRow("not searched: work shift") << int(Medicao::H_jornada_de_trabalho) << "8:0" << "8:0" << false;
    // All other fields are a single space, so typed text running past the end of "Ana" into the
    // next field must not match.
    QTest::newRow("across two fields") << worker << "Ana" << "ana  " << false;
    QTest::newRow("other text") << worker << "Márcia" << "marcio" << false;
    // Empty typed text filters nothing out.
    QTest::newRow("empty text shows all") << worker << "Márcia" << "" << true;
}

void ArchiveFilterTest::text()
{
    QFETCH(int, field);
    QFETCH(QString, value);
    QFETCH(QString, typed);
    QFETCH(bool, shown);
    const StoredMeasurement m = measurement(Medicao::HeaderField(field), value);
    const ArchiveFilter filter(typed, QDate(), QDate());
    QCOMPARE(filter.matches(m), shown);
    // The key form the table uses gives the same answer.
    QCOMPARE(filter.matches(ArchiveFilter::searchKey(m), ArchiveListing::dateCell(m.value(Medicao::H_data_medicao))),
             shown);
}

void ArchiveFilterTest::dates_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<bool>("shown");
    const QDate march10(2024, 3, 10), march15(2024, 3, 15), march20(2024, 3, 20);
    QTest::newRow("within") << "15/03/2024" << march10 << march20 << true;
    QTest::newRow("on the first day") << "10/03/2024" << march10 << march20 << true;
    QTest::newRow("on the last day") << "20/03/2024" << march10 << march20 << true;
    QTest::newRow("before") << "09/03/2024" << march10 << march20 << false;
    QTest::newRow("after") << "21/03/2024" << march10 << march20 << false;
    // A missing "to" bound leaves the range open upward, so a far-future date still passes.
    QTest::newRow("from only") << "01/01/2030" << march15 << QDate() << true;
    QTest::newRow("to only") << "16/03/2024" << QDate() << march15 << false;
    // A date that cannot be read fails any bound but passes when there is none.
    QTest::newRow("no date, a bound") << "x" << march10 << QDate() << false;
    QTest::newRow("no date, no bound") << "x" << QDate() << QDate() << true;
}

void ArchiveFilterTest::dates()
{
    QFETCH(QString, date);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(bool, shown);
    QCOMPARE(ArchiveFilter(QString(), from, to).matches(measurement(Medicao::H_setor, "a", date)), shown);
    // "A" matches the sector value "a", so the outcome still depends only on the dates.
    QCOMPARE(ArchiveFilter(QStringLiteral("A"), from, to).matches(measurement(Medicao::H_setor, "a", date)), shown);
}

void ArchiveFilterTest::fold()
{
    // Letters are lower-cased and stripped of their accents, but the ligature "Œ" becomes "œ", not
    // two letters.
    QCOMPARE(ArchiveFilter::fold(QStringLiteral("SÃO JOÃO Ñandú Çà Œ")), QStringLiteral("sao joao nandu ca œ"));
    QVERIFY(ArchiveFilter().isEmpty());
    // A date bound alone is enough to make the filter non-empty.
    QVERIFY(!ArchiveFilter(QString(), QDate(2024, 1, 1), QDate()).isEmpty());
}

QTEST_GUILESS_MAIN(ArchiveFilterTest)
#include "tst_archivefilter.moc"
