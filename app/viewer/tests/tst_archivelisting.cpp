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
    void baseName_data();
    void baseName();
    void timeCell_data();
    void timeCell();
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

void ArchiveListingTest::baseName_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("base");
    QTest::newRow("plain") << "MED00001.head" << "MED00001";
    QTest::newRow("second dot") << "a.b.head" << "a";
    QTest::newRow("doubled dot") << "a..b.head" << "a";
}

void ArchiveListingTest::baseName()
{
    QFETCH(QString, file);
    QFETCH(QString, base);
    QCOMPARE(ArchiveListing::baseName(file), base);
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

QTEST_GUILESS_MAIN(ArchiveListingTest)
#include "tst_archivelisting.moc"
