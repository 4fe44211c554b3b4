// The archive commands run as a team runs them: list in its three formats,
// identify alone and beside other writers, fixture writers of one
// measurement at once.
#include "cli/tests/clirun.h"
#include "data/measurementfileset.h"
#include "data/measurementlock.h"
#include "data/medicao.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

QString cliPath() { return QStringLiteral(DOSEDESK_CLI); }

// A shell loop of dosedesk-cli calls, started now.
QProcess *startLoop(QObject *parent, const QString &script)
{
    auto *p = new QProcess(parent);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QStringLiteral("bash"), {QStringLiteral("-c"), script, QStringLiteral("loop"), cliPath()});
    return p;
}

} // namespace

class TestArchiveCli : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString archive() const { return m_dir.filePath("arquivo"); }

private slots:
    void initTestCase();
    void listFormats();
    void listFilters_data();
    void listFilters();
    void listErrors_data();
    void listErrors();
    void identifySetsOnlyWhatItIsGiven();
    void identifyNamesAFieldChangedMeanwhile();
    void identifyBesideAnotherWriterLosesNoEdit();
    void fixtureWritersNeverMix();
};

void TestArchiveCli::initTestCase()
{
    // The cache of the listings goes into the test's own folder.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath("cache")));
    for (int seed = 1; seed <= 4; ++seed)
        QCOMPARE(cli({"fixture", archive(), "--seed", QString::number(seed), "--samples", "5", "--identification"}).code, 0);
    // One measurement without results, saved once by the viewer (trailing
    // spaces), with a comma and a quote to quote in CSV.
    QCOMPARE(cli({"fixture", archive(), "--seed", "9", "--samples", "5"}).code, 0);
    QVERIFY(QFile::remove(archive() + "/MED00009.hist"));
    QCOMPARE(cli({"identify", archive() + "/MED00009", "--set", "empresa_avaliada=Pó, \"Fina\" Ltda",
                  "--set", "observacoes=linha 1\nlinha 2"}).code, 0);
}

void TestArchiveCli::listFormats()
{
    // JSON: an array of objects, keys in order, results nested per profile.
    const Run json = cli({"list", archive(), "--format", "json"});
    QCOMPARE(json.code, 0);
    const QJsonArray rows = QJsonDocument::fromJson(json.out).array();
    QCOMPARE(rows.size(), 5);
    QStringList files;
    for (const QJsonValue &row : rows)
        files << row.toObject().value("arquivo").toString();
    // Newest first by date (MED00009 is the ninth working day).
    QCOMPARE(files, (QStringList{"MED00009.head", "MED00004.head", "MED00003.head", "MED00002.head", "MED00001.head"}));
    const QJsonObject saved = rows[0].toObject();
    QCOMPARE(saved.value("empresa_avaliada").toString(), QString::fromUtf8("Pó, \"Fina\" Ltda"));  // no trailing space
    QCOMPARE(saved.value("observacoes").toString(), QString("linha 1\nlinha 2"));
    QCOMPARE(saved.value("nho").toObject().value("dose").toString(), QString());  // no .hist
    const QJsonObject first = rows[4].toObject();
    Medicao record;
    QVERIFY(record.readResults(archive() + "/MED00001.hist"));
    QCOMPARE(first.value("nr").toObject().value("lavg").toString(), record.lavg().at(1));
    QCOMPARE(first.value("usuario").toObject().value("twa").toString(), record.twa().at(2));
    const int keys = json.out.indexOf("\"arquivo\""), name = json.out.indexOf("\"nome_da_medicao\""),
              obs = json.out.indexOf("\"observacoes\""), nho = json.out.indexOf("\"nho\": {"),
              usuario = json.out.indexOf("\"usuario\": {");
    QVERIFY(keys < name && name < obs && obs < nho && nho < usuario);

    // CSV: a header row, then one row per measurement, RFC 4180.
    const Run csv = cli({"list", archive(), "--format", "csv"});
    QCOMPARE(csv.code, 0);
    const QList<QByteArray> lines = csv.out.split('\n');
    QVERIFY(lines[0].startsWith("arquivo,nome_da_medicao,empresa_avaliadora,"));
    QVERIFY(lines[0].endsWith(",nho_dose,nho_dose_projetada,nho_lavg,nho_twa,nr_dose,nr_dose_projetada,nr_lavg,nr_twa,"
                              "usuario_dose,usuario_dose_projetada,usuario_lavg,usuario_twa\r"));
    QVERIFY(csv.out.contains(",\"Pó, \"\"Fina\"\" Ltda\","));
    QVERIFY(csv.out.contains("\"linha 1\nlinha 2\""));
    QCOMPARE(csv.out.count("\r\n"), 1 + 5);  // the observations' own line break is inside quotes
    // --excel: ";" and decimal commas, with a byte-order mark.
    const Run excel = cli({"list", archive(), "--format", "csv", "--excel"});
    QVERIFY(excel.out.startsWith("\xEF\xBB\xBF" "arquivo;nome_da_medicao;"));
    QVERIFY(excel.out.contains(QString(record.lavg().at(1)).replace('.', ',').toUtf8()));

    // Table: aligned columns, long cells cut.
    const Run table = cli({"list", archive()});
    QCOMPARE(table.code, 0);
    const QStringList text = QString::fromLocal8Bit(table.out).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(text.size(), 6);
    const int dateColumn = text[0].indexOf("data");
    for (const QString &line : text.mid(1))
        QCOMPARE(line.indexOf(QRegularExpression("\\d\\d/\\d\\d/\\d{4}")), dateColumn);
    QVERIFY(text.join('\n').contains(QChar(0x2026)));
}

void TestArchiveCli::listFilters_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("accents typed without") << QStringList{"--match", "po, \"fina"} << QStringList{"MED00009.head"};
    QTest::newRow("dates") << QStringList{"--from", "05/03/2024", "--to", "06/03/2024"}
                           << QStringList{"MED00003.head", "MED00002.head"};
    QTest::newRow("nothing") << QStringList{"--match", "ninguém"} << QStringList{};
}

void TestArchiveCli::listFilters()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, files);
    const Run run = cli(QStringList{"list", archive(), "--format", "json"} + options);
    QCOMPARE(run.code, 0);
    QStringList listed;
    for (const QJsonValue &row : QJsonDocument::fromJson(run.out).array())
        listed << row.toObject().value("arquivo").toString();
    QCOMPARE(listed, files);
}

void TestArchiveCli::listErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::newRow("missing folder") << QStringList{"list", "/nonexistent/arquivo"} << 2;
    QTest::newRow("bad date") << QStringList{"list", ".", "--from", "31/02/2024"} << 1;
    QTest::newRow("unknown format") << QStringList{"list", ".", "--format", "xml"} << 1;
    QTest::newRow("excel without csv") << QStringList{"list", ".", "--excel"} << 1;
}

void TestArchiveCli::listErrors()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    const Run run = cli(args);
    QCOMPARE(run.code, code);
    QVERIFY(run.out.isEmpty());
    QVERIFY(!run.err.isEmpty());
}

void TestArchiveCli::identifySetsOnlyWhatItIsGiven()
{
    const QString base = archive() + "/MED00002";
    const QByteArray before = readAll(base + ".head");
    // Refused before anything is read: nothing written.
    QCOMPARE(cli({"identify", base, "--set", "setor=a;b"}).code, 1);
    QCOMPARE(cli({"identify", base, "--set", "data_medicao=01/01/2024"}).code, 1);
    QCOMPARE(cli({"identify", archive() + "/NADA", "--set", "setor=x"}).code, 2);
    QCOMPARE(readAll(base + ".head"), before);

    const Run run = cli({"identify", base + ".head", "--set", "setor=Forjaria", "--set", "responsavel_tecnico=Rui"});
    QCOMPARE(run.code, 0);
    const QJsonObject header = QJsonDocument::fromJson(run.out).object().value("cabecalho").toObject();
    QCOMPARE(header.value("setor").toString(), QString("Forjaria "));
    Medicao old, now;
    QVERIFY(now.readHeader(base + ".head"));
    QCOMPARE(now.setor(), QString("Forjaria "));
    QCOMPARE(now.responsavel_tecnico(), QString("Rui "));
    QCOMPARE(header.value("empresa_avaliada").toString(), now.empresa_avaliada());
    QVERIFY(!QFile::exists(base + ".lock"));
}

void TestArchiveCli::identifyNamesAFieldChangedMeanwhile()
{
    const QString base = archive() + "/MED00003";
    // The test holds the measurement's lock: identify reads the header, then
    // waits for it; meanwhile the sector is changed in the file.
    MeasurementLock held{MeasurementFileSet(base)};
    QVERIFY(held.acquire(0));
    QProcess identify;
    identify.start(cliPath(), {"identify", base, "--set", "setor=Minha", "--set", "responsavel_tecnico=Eu"});
    QVERIFY(identify.waitForStarted());
    QTest::qWait(400);
    Medicao other;
    QVERIFY(other.readHeader(base + ".head"));
    other.setSetor("Deles ");
    QVERIFY(other.writeHeader(base + ".head"));
    const QByteArray theirs = readAll(base + ".head");
    held.release();
    const Run run = finish(identify);
    QCOMPARE(run.code, 5);
    QVERIFY2(run.err.contains("setor") && !run.err.contains("responsavel_tecnico"), run.err.constData());
    QCOMPARE(readAll(base + ".head"), theirs);  // nothing written
}

void TestArchiveCli::identifyBesideAnotherWriterLosesNoEdit()
{
    const QString base = archive() + "/MED00004";
    // Two people at once, a few hundred saves each, each of its own field;
    // every save's printed header holds its own value, and the last ones stay.
    const int rounds = 150;
    const QString loop = QStringLiteral(
        "for i in $(seq 1 %1); do out=$(\"$1\" identify '%2' --set '%3'=%4$i) || exit 1;"
        " echo \"$out\" | grep -q \"\\\"%3\\\": \\\"%4$i \\\"\" || { echo lost $i >&2; exit 2; }; done");
    QProcess *a = startLoop(this, loop.arg(rounds).arg(base, "setor", "A"));
    QProcess *b = startLoop(this, loop.arg(rounds).arg(base, "funcionario_avaliado", "B"));
    QVERIFY(a->waitForFinished(240000) && b->waitForFinished(240000));
    QCOMPARE(a->exitCode(), 0);
    QCOMPARE(b->exitCode(), 0);
    Medicao now;
    QVERIFY(now.readHeader(base + ".head"));
    QCOMPARE(now.setor(), QStringLiteral("A%1 ").arg(rounds));
    QCOMPARE(now.funcionario_avaliado(), QStringLiteral("B%1 ").arg(rounds));
    QVERIFY(!QFile::exists(base + ".lock"));
}

void TestArchiveCli::fixtureWritersNeverMix()
{
    // Two generators of one measurement with different seeds, at once, while
    // a third lists the folder: every listed header has its two companions,
    // and the set left is one writer's whole.
    const QString dir = m_dir.filePath("mix");
    QVERIFY(QDir().mkdir(dir) && QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QStringList sets[2];
    for (int seed = 1; seed <= 2; ++seed) {
        const QString ref = m_dir.filePath(QStringLiteral("ref%1").arg(seed));
        QCOMPARE(cli({"fixture", ref, "--seed", QString::number(seed), "--name", "SAME", "--samples", "50"}).code, 0);
        for (const char *ext : {".head", ".dat", ".hist"})
            sets[seed - 1] << QString::fromLatin1(readAll(ref + "/SAME" + ext).toBase64());
    }
    const QString writer = QStringLiteral("for i in $(seq 1 40); do \"$1\" fixture '%1' --name SAME --seed %2 --samples 50"
                                          " >/dev/null || exit 1; done");
    const QString lister = QStringLiteral(
        "for i in $(seq 1 300); do for h in '%1'/*.head; do [ -e \"$h\" ] || continue;"
        " b=${h%.head}; [ -s \"$b.dat\" ] && [ -s \"$b.hist\" ] || { echo half $i >&2; exit 3; }; done; done").arg(dir);
    QProcess *one = startLoop(this, writer.arg(dir).arg(1));
    QProcess *two = startLoop(this, writer.arg(dir).arg(2));
    QProcess *look = startLoop(this, lister);
    for (QProcess *p : {one, two, look}) {
        QVERIFY(p->waitForFinished(240000));
        QCOMPARE(p->exitCode(), 0);
    }
    QStringList left;
    for (const char *ext : {".head", ".dat", ".hist"})
        left << QString::fromLatin1(readAll(dir + "/SAME" + ext).toBase64());
    QVERIFY(left == sets[0] || left == sets[1]);
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), (QStringList{"SAME.dat", "SAME.head", "SAME.hist"}));
}

QTEST_GUILESS_MAIN(TestArchiveCli)
#include "tst_archivecli.moc"
