// The archive listing: which header files become rows, in which order, and
// what each row shows.
#include "viewer/archivelisting.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

void writeFile(const QString &path, const QByteArray &bytes, const QDateTime &modified)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.flush(); // a later flush would set the time again
    QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
}

QByteArray header(const QByteArray &name, const QByteArray &date, const QByteArray &start,
                  const QByteArray &duration)
{
    return "nome_da_medicao;" + name + ";\r\n"
           "empresa_avaliadora;Acustica Ltda;\r\n"
           "responsavel_tecnico;Ana Souza;\r\n"
           "empresa_avaliada;Metalurgica;\r\n"
           "data_medicao;" + date + ";\r\n"
           "inicio_medicao;" + start + ";\r\n"
           "duracao_medicao;" + duration + ";\r\n"
           "observacoes; ;\r\n";
}

} // namespace

class ArchiveListingTest : public QObject
{
    Q_OBJECT

private slots:
    void newestFirstHeadersOnly();
    void rowShowsTheHeader();
    void unreadableHeaderShowsClearedValues();
    void missingFolderListsNothing();
    void timeCell_data();
    void timeCell();
    void cellsReadAsQtParsers();
};

void ArchiveListingTest::newestFirstHeadersOnly()
{
    QTemporaryDir dir;
    const QDateTime t0 = QDateTime::currentDateTime().addDays(-1);
    writeFile(dir.filePath("old.head"), header("velha", "01/03/2024", "07:00:00", "08:00:00"), t0);
    writeFile(dir.filePath("new.head"), header("nova", "03/03/2024", "07:00:00", "08:00:00"), t0.addSecs(120));
    writeFile(dir.filePath("mid.head"), header("meio", "02/03/2024", "07:00:00", "08:00:00"), t0.addSecs(60));
    // Equal times: by name.
    writeFile(dir.filePath("b-same.head"), header("b", "01/03/2024", "07:00:00", "08:00:00"), t0.addSecs(30));
    writeFile(dir.filePath("a-same.head"), header("a", "01/03/2024", "07:00:00", "08:00:00"), t0.addSecs(30));
    writeFile(dir.filePath("new.dat"), "x", t0.addSecs(300));
    writeFile(dir.filePath("notes.txt"), "x", t0.addSecs(300));
    QVERIFY(QDir(dir.path()).mkdir("folder.head"));

    const QVector<StoredMeasurement> rows = ArchiveListing::list(dir.path());
    QStringList files, names;
    for (const StoredMeasurement &row : rows) {
        files << row.fileName;
        names << row.nome_da_medicao;
    }
    QCOMPARE(files, (QStringList{"new.head", "mid.head", "a-same.head", "b-same.head", "old.head"}));
    QCOMPARE(names, (QStringList{"nova", "meio", "a", "b", "velha"}));

    // The order QDir itself gives.
    QDir d(dir.path());
    d.setNameFilters({"*.head"});
    QCOMPARE(files, d.entryList(QDir::Files, QDir::Time));
}

void ArchiveListingTest::rowShowsTheHeader()
{
    QTemporaryDir dir;
    writeFile(dir.filePath("MED00007.head"), header("turno A", "15/03/2024", "07:05:09", "08:30:00"),
              QDateTime::currentDateTime());
    const QVector<StoredMeasurement> rows = ArchiveListing::list(dir.path());
    QCOMPARE(rows.size(), 1);
    const StoredMeasurement &row = rows.first();
    QCOMPARE(row.nome_da_medicao, QStringLiteral("turno A"));
    QCOMPARE(row.data_medicao, QDate(2024, 3, 15));
    QCOMPARE(row.inicio_medicao, QStringLiteral("07:05:09"));
    QCOMPARE(row.duracao_medicao, QStringLiteral("08:30:00"));
    QCOMPARE(row.empresa_avaliadora, QStringLiteral("Acustica Ltda"));
    QCOMPARE(row.responsavel_tecnico, QStringLiteral("Ana Souza"));
}

void ArchiveListingTest::unreadableHeaderShowsClearedValues()
{
    QTemporaryDir dir;
    // Neither a header nor text: every field keeps its cleared value.
    writeFile(dir.filePath("lixo.head"), QByteArray("\x00\x01\x02;;\r\n\xff\xfe", 8),
              QDateTime::currentDateTime());
    const QVector<StoredMeasurement> rows = ArchiveListing::list(dir.path());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].fileName, QStringLiteral("lixo.head"));
    QCOMPARE(rows[0].nome_da_medicao, QStringLiteral(" "));
    QCOMPARE(rows[0].empresa_avaliadora, QStringLiteral(" "));
    QCOMPARE(rows[0].responsavel_tecnico, QStringLiteral(" "));
    QVERIFY(!rows[0].data_medicao.isValid());
    QCOMPARE(rows[0].inicio_medicao, QString());
    QCOMPARE(rows[0].duracao_medicao, QString());
}

void ArchiveListingTest::missingFolderListsNothing()
{
    QTemporaryDir dir;
    QVERIFY(ArchiveListing::list(dir.filePath("nowhere")).isEmpty());
}

void ArchiveListingTest::timeCell_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("cell");
    QTest::newRow("time") << "07:05:09" << "07:05:09";
    QTest::newRow("no seconds") << "07:05" << "";
    QTest::newRow("one-digit hour") << "7:05:09" << "";
    QTest::newRow("25 hours") << "25:00:00" << "";
    QTest::newRow("placeholder") << " " << "";
}

void ArchiveListingTest::timeCell()
{
    QFETCH(QString, value);
    QFETCH(QString, cell);
    QCOMPARE(ArchiveListing::timeCell(value), cell);
}

void ArchiveListingTest::cellsReadAsQtParsers()
{
    // Whatever the text, the cells are what the Qt parsers make of it.
    QStringList times{"00:00:00", "23:59:59", "24:00:00", "12:60:00", "12:00:60", "7:05:09", "07:5:09",
                      "07:05:9", "07-05-09", "0a:00:00", " 07:05:09", "07:05:09 ", "+7:05:09", "", "  :  :  "};
    QStringList dates{"15/03/2024", "29/02/2024", "29/02/2023", "31/04/2024", "00/01/2024", "01/00/2024",
                      "01/13/2024", "01/01/0000", "01/01/0001", "31/12/9999", "1/03/2024", "15/3/2024",
                      "15/03/24", "15-03-2024", " 15/03/2024", "15/03/2024 ", "aa/bb/cccc", "", "+1/03/2024"};
    quint32 state = 7;
    auto digits = [&state](int n) {
        QString t;
        for (int i = 0; i < n; ++i) {
            state = state * 1664525u + 1013904223u;
            t += QChar('0' + int((state >> 16) % 10));
        }
        return t;
    };
    for (int i = 0; i < 3000; ++i) {
        times << digits(2) + ":" + digits(2) + ":" + digits(2);
        dates << digits(2) + "/" + digits(2) + "/" + digits(4);
    }
    for (const QString &t : times)
        QVERIFY2(ArchiveListing::timeCell(t) == QTime::fromString(t, "HH:mm:ss").toString(Qt::TextDate), qPrintable(t));
    for (const QString &d : dates)
        QVERIFY2(ArchiveListing::dateCell(d) == QDate::fromString(d, "dd/MM/yyyy"), qPrintable(d));
}

QTEST_GUILESS_MAIN(ArchiveListingTest)
#include "tst_archivelisting.moc"
