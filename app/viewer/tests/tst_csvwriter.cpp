// CSV in its two dialects: what a spreadsheet reads back, field by field.
#include "viewer/csvwriter.h"

#include <QtTest>

// Checks single fields in both dialects, then whole documents with their separators and line ends.
class TestCsvWriter : public QObject
{
    Q_OBJECT

private slots:
    void field_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("standard");
        QTest::addColumn<QString>("excel");
        // The Excel dialect turns the decimal point into a comma only in a plain number. "1.2.3"
        // and "Sr. Silva" keep their dots.
        QTest::newRow("decimal") << "85.3" << "85.3" << "85,3";
        QTest::newRow("negative decimal") << "-0.25" << "-0.25" << "-0,25";
        QTest::newRow("integer") << "480" << "480" << "480";
        QTest::newRow("time") << "08:00:00" << "08:00:00" << "08:00:00";
        QTest::newRow("date") << "04/03/2024" << "04/03/2024" << "04/03/2024";
        QTest::newRow("placeholder") << "-" << "-" << "-";
        QTest::newRow("two points") << "1.2.3" << "1.2.3" << "1.2.3";
        QTest::newRow("text with dot") << "Sr. Silva" << "Sr. Silva" << "Sr. Silva";
        // Each dialect quotes a field only for its own separator: the comma in Standard, the
        // semicolon in Excel.
        QTest::newRow("comma") << "Silva, Souza" << "\"Silva, Souza\"" << "Silva, Souza";
        QTest::newRow("semicolon") << "a;b" << "a;b" << "\"a;b\"";
        // Quotes and line breaks are quoted in both dialects, an inner quote doubled.
        QTest::newRow("quote") << "o \"x\"" << "\"o \"\"x\"\"\"" << "\"o \"\"x\"\"\"";
        QTest::newRow("line break") << "a\nb" << "\"a\nb\"" << "\"a\nb\"";
        QTest::newRow("accents") << "Usuário" << "Usuário" << "Usuário";
    }

    void field()
    {
        QFETCH(QString, value);
        QFETCH(QString, standard);
        QFETCH(QString, excel);
        QCOMPARE(CsvWriter::field(value, CsvWriter::Dialect::Standard), standard);
        QCOMPARE(CsvWriter::field(value, CsvWriter::Dialect::Excel), excel);
    }

    void documents()
    {
        CsvWriter standard;
        standard.addRow({QStringLiteral("nome"), QStringLiteral("dose")});
        standard.addRow({QStringLiteral("Setor; Prensa"), QStringLiteral("192.3")});
        // Standard separates with commas and ends every row with CRLF. Its semicolon field needs
        // no quotes.
        QCOMPARE(standard.bytes(), QByteArray("nome,dose\r\nSetor; Prensa,192.3\r\n"));

        CsvWriter excel(CsvWriter::Dialect::Excel);
        excel.addRow({QStringLiteral("nome"), QStringLiteral("dose")});
        excel.addRow({QStringLiteral("Setor; Prensa"), QStringLiteral("192.3")});
        excel.addRow({QString(), QStringLiteral("Função")});
        // Excel output starts with a three-byte prefix. An empty first field leaves a bare
        // separator, and the text is written as UTF-8.
        QCOMPARE(excel.bytes(), QByteArray("\xEF\xBB\xBFnome;dose\r\n\"Setor; Prensa\";192,3\r\n;")
                                    + QStringLiteral("Função").toUtf8() + "\r\n");

        // No rows gives no bytes in Standard, and only the prefix in Excel.
        QCOMPARE(CsvWriter().bytes(), QByteArray());
        QCOMPARE(CsvWriter(CsvWriter::Dialect::Excel).bytes(), QByteArray("\xEF\xBB\xBF"));
    }
};

QTEST_APPLESS_MAIN(TestCsvWriter)
#include "tst_csvwriter.moc"
