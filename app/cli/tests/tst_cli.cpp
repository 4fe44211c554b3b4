// dosedesk-cli run as a user runs it: output, messages and exit codes.
#include "cli/tests/clirun.h"
#include "data/medicao.h"
#include "testsupport/files.h"
#include "testsupport/scratchmounts.h"
#include "viewer/charts/measurementcharts.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <qcustomplot.h>

#include <functional>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// A file whose name is exactly these bytes (QFile cannot make every name).
bool writeNative(const QByteArray &path, const QByteArray &content)
{
#ifdef Q_OS_UNIX
    // O_TRUNC replaces any earlier content. The mode 0644 is further reduced by the umask.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    // The content goes in one write call, and a short write counts as a failure.
    const bool ok = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    // The result of close counts as well. The file descriptor is closed even when the write
    // failed.
    return ::close(fd) == 0 && ok;
#else
    // On other systems this always fails, so every QVERIFY(writeNative(...)) fails there instead
    // of passing silently.
    Q_UNUSED(path);
    Q_UNUSED(content);
    return false;
#endif
}

// DATA_FIXTURES_DIR is a string literal, so it is joined with "/" at compile time.
QString fixture(const QString &name)
{
    return QStringLiteral(DATA_FIXTURES_DIR "/") + name;
}

// A file that cannot be read gives a marker, not an empty array, so it never compares equal to an
// empty output or to an empty file.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// A sample file whose values need care in a CSV: decimals, a comma, a
// quote, a Windows-1252 name; `base`.dat.
bool writeTrickySamples(const QString &base)
{
    // The header row names its columns a to h. The csv tests expect the command's own column names
    // instead, and the trailing ";" of each line does not become an empty field. The third column
    // holds a literal quoted text, the fifth a comma, and the sixth a non-number and a byte that
    // is not UTF-8.
    return writeNative(QFile::encodeName(base) + ".dat",
                       "Tempo;Pausa;a;b;c;d;e;f;g;h;\r\n"
                       "07:01:00;+;85.3;99.1;84,9;x;98.0;85.0;-2.5;99.1;\r\n"
                       "07:02:00;-;\"alto\";99.1;84.9;Jos\xe9;98.0;85.0;85.3;99.1;\r\n");
}

// A value that is not an array gives an empty vector, and an element that is not a string gives an
// empty string, so a wrong shape shows up as a mismatch in the QCOMPARE.
QVector<QString> strings(const QJsonValue &v)
{
    QVector<QString> out;
    for (const QJsonValue &e : v.toArray())
        out.append(e.toString());
    return out;
}

} // namespace

// Each test starts the built program as a separate process and looks only at its exit code,
// stdout, stderr and the files it leaves. m_dir and the files made in initTestCase are shared by
// all the tests.
class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dumpMatchesFixture();
    void configMatchesFixture();
    void configSettingsAsTheDialogShowsThem();
    void dumpOfGeneratedMeasurement();
    void errors_data();
    void errors();
    void folderItMayNotEnter();
    void latin1FileName();
    void fixtureOnFullDiskWritesNothing();
    void chartAsTheViewerDrawsIt();
    void csvOfTheSamples();
    void outputsOnFullDiskKeepTheEarlierFile_data();
    void outputsOnFullDiskKeepTheEarlierFile();
    void pdfsOnAFullOrClosedFileSystemKeepTheEarlierFile_data();
    void pdfsOnAFullOrClosedFileSystemKeepTheEarlierFile();
    void csvForSpreadsheetsInPortuguese();
    void help();
    void verifyChecksTheStoredResults();
    void verifyRecomputes();

private:
    QTemporaryDir m_dir;
    QString m_base;
};

void TestCli::initTestCase()
{
    // One measurement made of three rule fixtures under a common base name.
    m_base = m_dir.filePath(QStringLiteral("m"));
    // The three rule fixtures share the base name "m". dumpMatchesFixture and latin1FileName
    // expect dump-expected.json from exactly these files.
    QVERIFY(QFile::copy(fixture("header-cp1252.head"), m_base + ".head"));
    QVERIFY(QFile::copy(fixture("samples-rules.dat"), m_base + ".dat"));
    QVERIFY(QFile::copy(fixture("results-ruido-split.hist"), m_base + ".hist"));
    // This is a header with no companions, so commands that need samples report partial.dat as
    // missing.
    QVERIFY(QFile::copy(fixture("header-cp1252.head"), m_dir.filePath("partial.head")));

    // Larger than any instrument file, and sparse, so it costs no disk.
    for (const char *ext : {".head", ".dat", ".hist"})
        QVERIFY(QFile::copy(m_base + ext, m_dir.filePath("big") + ext));
    // The resize leaves big.dat one byte past 64 MiB, and the "sample file too large" row expects
    // it refused by size. The other two files are ordinary copies of m's.
    QFile big(m_dir.filePath("big.dat"));
    QVERIFY(big.open(QIODevice::ReadWrite) && big.resize(64 * 1024 * 1024 + 1));
#ifdef Q_OS_UNIX
    // The link's target is its own name, so opening it fails with ELOOP. The "symbolic-link loop"
    // row expects that error's text.
    QCOMPARE(::symlink("loop.cfg", QFile::encodeName(m_dir.filePath("loop.cfg")).constData()), 0);
    // A FIFO with no writer: the "config of a pipe" row expects it refused as not a regular file.
    QCOMPARE(::mkfifo(QFile::encodeName(m_dir.filePath("pipe.cfg")).constData(), 0600), 0);
#endif
}

void TestCli::dumpMatchesFixture()
{
    const QByteArray expected = readAll(fixture("dump-expected.json"));
    // The bare base, the header's name and the results file's name are three spellings of the same
    // measurement, and each must give the same bytes with nothing on stderr.
    for (const QString &arg : {m_base, m_base + ".head", m_base + ".hist"}) {
        const Run r = cli({"dump", arg});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, expected);
        QCOMPARE(r.err, QByteArray());
    }
}

void TestCli::configMatchesFixture()
{
    const Run r = cli({"config", fixture("config-30-lines.cfg")});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, readAll(fixture("config-expected.json")));
    // LF line ends give the same fields.
    QCOMPARE(cli({"config", fixture("config-lf.cfg")}).out, r.out);
}

void TestCli::configSettingsAsTheDialogShowsThem()
{
    // --settings adds "ajustes" beside the 28 raw fields, which stay as they are.
    const Run r = cli({"config", fixture("config-lf.cfg"), "--settings"});
    QCOMPARE(r.code, 0);
    const QJsonObject doc = QJsonDocument::fromJson(r.out).object();
    QCOMPARE(doc.value("configuracao").toObject().size(), 28);
    const QJsonObject s = doc.value("ajustes").toObject();
    const QList<QPair<QString, QString>> choices{
        {"ponderacao_tempo", "f"}, {"ponderacao_frequencia", "c"}, {"limiar_nivel", "85"},
        {"nivel_criterio", "85"},  {"taxa_troca", "3"},            {"exceedance", "120"},
        {"periodo_amostragem", "5"}, {"jornada_horas", "12"},      {"jornada_minutos", "30"}};
    for (const auto &c : choices)
        QCOMPARE(s.value(c.first).toString(), c.second);
    QCOMPARE(s.value("almoco").toObject().value("inicio").toString(), QString("12:00:00"));
    QCOMPARE(s.value("almoco").toObject().value("duracao").toString(), QString("01:00:00"));
    const QJsonObject programmed = s.value("medicao_programada").toObject();
    QCOMPARE(programmed.value("data").toString(), QString("10/09/2024"));
    QCOMPARE(programmed.value("fim").toString(), QString("15:30:00"));

    // Lines the dialog has no item for, no lunch break, no programmed day.
    QByteArray file = readAll(fixture("config-lf.cfg"));
    // Splitting on '\n' and joining again keeps every other line as it was. The indexes are
    // zero-based, so lines[5] is the sixth line of the file.
    QList<QByteArray> lines = file.split('\n');
    lines[5] = "50";           // threshold below 60
    lines[22] = "00:00:00";    // lunch duration
    lines[24] = "00/00/0000";  // programmed date
    const QString odd = m_dir.filePath("odd.cfg");
    QFile f(odd);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(lines.join('\n')) > 0);
    f.close();
    // Each odd value turns only its own setting into null; nivel_criterio, which was left alone,
    // still reads "85".
    const QJsonObject none = QJsonDocument::fromJson(cli({"config", odd, "--settings"}).out).object().value("ajustes").toObject();
    QVERIFY(none.value("limiar_nivel").isNull());
    QVERIFY(none.value("almoco").isNull());
    QVERIFY(none.value("medicao_programada").isNull());
    QCOMPARE(none.value("nivel_criterio").toString(), QString("85"));
}

void TestCli::dumpOfGeneratedMeasurement()
{
    const QString dir = m_dir.filePath(QStringLiteral("gen"));
    // --config adds the configuration file, whose path is printed after the base. The seed appears
    // in the measurement's name, as the expected paths show.
    const Run made = cli({"fixture", dir, "--seed", "12", "--samples", "30", "--identification", "--config"});
    QCOMPARE(made.code, 0);
    const QString base = dir + "/MED00012";
    QCOMPARE(made.out, (base + "\n" + dir + "/config_nvx2200.cfg\n").toUtf8());

    const Run r = cli({"dump", base});
    QCOMPARE(r.code, 0);
    QJsonParseError error;
    const QJsonObject doc = QJsonDocument::fromJson(r.out, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // QJsonObject keeps its keys sorted, so this list is in alphabetical order, not in the order
    // the output writes them.
    QCOMPARE(doc.keys(), (QStringList{"amostras", "cabecalho", "resultados"}));

    Medicao m;
    QVERIFY(m.readHeader(base + ".head") && m.readSamples(base + ".dat") && m.readResults(base + ".hist"));
    const QJsonObject header = doc.value("cabecalho").toObject();
    QCOMPARE(header.size(), 23);
    // The header fields are compared in the order of Medicao::headerKeys, each value against the
    // one the library reads from the same file.
    for (int i = 0; i < 23; ++i)
        QCOMPARE(header.value(Medicao::headerKeys().at(i)).toString(), m.headerValues().at(i));
    const QJsonObject results = doc.value("resultados").toObject();
    QCOMPARE(results.size(), 14 + 2 + 4);
    QCOMPARE(strings(results.value("dose")), m.dose());
    QCOMPARE(strings(results.value("ponderacao_tempo")), m.ponderacao_tempo_perfis());
    QCOMPARE(strings(results.value("ruido")), m.ruido());
    QCOMPARE(results.value("exceedanceTempoUser").toString(), m.exceedanceTempoUser());
    const QJsonObject samples = doc.value("amostras").toObject();
    QCOMPARE(samples.size(), 10);
    // One entry per generated sample, as given by --samples 30.
    QCOMPARE(strings(samples.value("amostra_tempo")).size(), 30);
    QCOMPARE(strings(samples.value("amostra_pausa")), m.amostra_pausa());
    QCOMPARE(strings(samples.value("amostra_pico_usuario")), m.amostra_pico_usuario());

    const Run config = cli({"config", dir + "/config_nvx2200.cfg"});
    QCOMPARE(config.code, 0);
    const QJsonObject cfg = QJsonDocument::fromJson(config.out).object().value("configuracao").toObject();
    QCOMPARE(cfg.size(), 28);
    // The generated configuration's sampling period, with no --period given.
    QCOMPARE(cfg.value("cfg_periodo_amostragem").toString(), QStringLiteral("1"));

    // Same options, same files.
    const QString again = m_dir.filePath(QStringLiteral("again"));
    // Same seed and sample count in another folder give the same sample file byte for byte.
    // --config is left out here and does not change the samples.
    QCOMPARE(cli({"fixture", again, "--seed", "12", "--samples", "30", "--identification"}).code, 0);
    QCOMPARE(readAll(again + "/MED00012.dat"), readAll(base + ".dat"));
}

// Each row gives the arguments, the expected exit code and a fragment that stderr must contain.
// errors() also requires stdout to be empty.
void TestCli::errors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message"); // part of stderr

    const QString tmp = m_dir.path();
    // With no arguments at all, main prints the usage to stderr and returns ExitUsage.
    QTest::newRow("no command") << QStringList{} << 1 << "usage: dosedesk-cli";
    QTest::newRow("unknown command") << QStringList{"plot"} << 1 << "unknown command \"plot\"";
    QTest::newRow("dump without path") << QStringList{"dump"} << 1 << "expects one BASEPATH";
    QTest::newRow("dump, nothing there") << QStringList{"dump", tmp + "/none"} << 2
                                         << "missing file: " + tmp + "/none.head";
    // The header is there, so the first missing companion (.dat) is the one named.
    QTest::newRow("dump, sample file missing") << QStringList{"dump", tmp + "/partial"} << 2
                                               << "missing file: " + tmp + "/partial.dat";
    QTest::newRow("config, missing file") << QStringList{"config", tmp + "/none.cfg"} << 2
                                          << "missing file: " + tmp + "/none.cfg";
    QTest::newRow("config of a folder") << QStringList{"config", tmp} << 2 << "not a regular file: " + tmp;
#ifdef Q_OS_UNIX
    QTest::newRow("config of a pipe") << QStringList{"config", tmp + "/pipe.cfg"} << 2
                                      << "not a regular file: " + tmp + "/pipe.cfg";
    QTest::newRow("config, symbolic-link loop")
        << QStringList{"config", tmp + "/loop.cfg"} << 2
        << "not readable: " + tmp + "/loop.cfg (Too many levels of symbolic links)";
#endif
    QTest::newRow("dump, sample file too large") << QStringList{"dump", tmp + "/big"} << 2
                                                 << "file too large: " + tmp + "/big.dat";
    QTest::newRow("config with an empty line")
        << QStringList{"config", fixture("config-empty-line.cfg")} << 2 << "fewer than 28 non-empty lines";
    QTest::newRow("config, two files") << QStringList{"config", "a", "b"} << 1 << "expects one FILE";
    QTest::newRow("fixture without folder") << QStringList{"fixture"} << 1 << "expects a DIR";
    // parseError puts "--" before an unknown option longer than one letter, which gives "--loud".
    QTest::newRow("fixture, unknown option") << QStringList{"fixture", tmp, "--loud"} << 1 << "unknown option --loud";
    QTest::newRow("fixture, bad number") << QStringList{"fixture", tmp, "--samples", "-3"} << 1
                                         << "bad value for --samples: -3";
    // The largest int is refused before anything is written, with the program's own upper bound in
    // the message.
    QTest::newRow("fixture, more samples than a reader takes")
        << QStringList{"fixture", tmp + "/huge", "--samples", "2147483647"} << 1 << "--samples must be at most 1100143";
    QTest::newRow("fixture, period out of range") << QStringList{"fixture", tmp, "--period", "11"} << 1
                                                  << "--period must be 1 to 10";
    // Qt's "Missing value after" text is rewritten by parseError into "<option> needs a value",
    // taking what lies between the first and last quote of Qt's message.
    QTest::newRow("fixture, option without value") << QStringList{"fixture", tmp, "--seed"} << 1
                                                   << "--seed needs a value";
    // The path puts a regular file where a folder is needed, so this is an output error (3), not
    // an input one.
    QTest::newRow("fixture into a file") << QStringList{"fixture", fixture("config-lf.cfg") + "/x"} << 3
                                         << "cannot write into";
    const QString png = tmp + "/chart.png";
    QTest::newRow("chart without kind") << QStringList{"chart", m_base, "--out", png} << 1
                                        << "expects --kind history, histogram or bands";
    QTest::newRow("chart, bad kind") << QStringList{"chart", m_base, "--kind", "pie", "--out", png} << 1
                                     << "bad value for --kind: pie";
    QTest::newRow("chart, bad profile") << QStringList{"chart", m_base, "--kind", "history", "--profile", "osha",
                                                       "--out", png} << 1 << "bad value for --profile: osha";
    QTest::newRow("chart, bad size") << QStringList{"chart", m_base, "--kind", "bands", "--size", "550x0",
                                                    "--out", png} << 1 << "--size must be WIDTHxHEIGHT";
    QTest::newRow("chart without out") << QStringList{"chart", m_base, "--kind", "bands"} << 1 << "expects --out FILE";
    QTest::newRow("chart, nothing there") << QStringList{"chart", tmp + "/none", "--kind", "bands", "--out", png}
                                          << 2 << "missing file: " + tmp + "/none.head";
    QTest::newRow("chart, sample file missing")
        << QStringList{"chart", tmp + "/partial", "--kind", "history", "--out", png} << 2
        << "missing file: " + tmp + "/partial.dat";
    // An existing folder given as --out cannot be written as a file, so the exit code is 3.
    QTest::newRow("chart into a folder") << QStringList{"chart", m_base, "--kind", "bands", "--out", tmp} << 3
                                         << "cannot write " + tmp;
    // csv names the sample file, not the header, as the one missing.
    QTest::newRow("csv, nothing there") << QStringList{"csv", tmp + "/none"} << 2
                                        << "missing file: " + tmp + "/none.dat";
    QTest::newRow("csv into a folder") << QStringList{"csv", m_base, "--out", tmp} << 3 << "cannot write " + tmp;
    QTest::newRow("verify without path") << QStringList{"verify"} << 1 << "expects at least one BASEPATH";
    // Here a range written as "7:00" is refused, while verifyRecomputes accepts
    // "07:03:00-07:11:00".
    QTest::newRow("verify, bad range") << QStringList{"verify", m_base, "--exclude", "7:00-8:00"} << 1
                                       << "bad value for --exclude: 7:00-8:00";
    QTest::newRow("verify, bad exchange") << QStringList{"verify", m_base, "--exchange", "6"} << 1
                                          << "bad value for --exchange: 6";
    // A shift of zero is refused; verifyRecomputes accepts "6:00".
    QTest::newRow("verify, no shift") << QStringList{"verify", m_base, "--shift", "0:00"} << 1
                                      << "bad value for --shift: 0:00";
    QTest::newRow("verify, bad tolerance") << QStringList{"verify", m_base, "--dose-tolerance", "-1"} << 1
                                           << "bad value for --dose-tolerance: -1";
}

void TestCli::errors()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, message);
    const Run r = cli(args);
    QCOMPARE(r.code, code);
    // On failure, VERIFY2 prints the actual stderr.
    QVERIFY2(QString::fromLocal8Bit(r.err).contains(message), r.err.constData());
    // No error leaves a partial result on stdout for a script to read.
    QCOMPARE(r.out, QByteArray());
}

void TestCli::folderItMayNotEnter()
{
#ifdef Q_OS_UNIX
    QTemporaryDir dir;
    // Everyone may read and enter the temporary folder, so a second user can reach `locked`.
    // `locked` itself is then closed to everyone but its owner.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                  | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup));
    const QString locked = dir.filePath("locked");
    QVERIFY(QDir().mkpath(locked));
    QVERIFY(QFile::copy(fixture("config-lf.cfg"), locked + "/c.cfg"));
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    // Root enters every folder: run as nobody instead.
    QProcess p;
    // Under root, setpriv switches to uid and gid 65534 and drops the supplementary groups.
    // Otherwise the program runs as the test's own user.
    if (::geteuid() == 0)
        p.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", DOSEDESK_CLI, "config", locked + "/c.cfg"});
    else
        p.start(DOSEDESK_CLI, {"config", locked + "/c.cfg"});
    const Run r = finish(p);
    // An empty stderr, or one that does not come from the program (setpriv missing or refused),
    // skips the test instead of failing it.
    if (!r.err.startsWith("dosedesk-cli"))
        QSKIP(qPrintable("cannot run the program as another user here: " + QString::fromLocal8Bit(r.err)));
    QCOMPARE(r.code, 2);
    // The whole line is checked: printError's "dosedesk-cli config: " prefix, then the path and
    // the system's reason.
    QCOMPARE(QString::fromLocal8Bit(r.err),
             QString("dosedesk-cli config: not readable: %1/c.cfg (Permission denied)\n").arg(locked));
#else
    QSKIP("needs Unix permissions");
#endif
}

void TestCli::latin1FileName()
{
#ifdef Q_OS_UNIX
    // "média" written in Latin-1, as an old Windows copy leaves it; not valid
    // UTF-8, so the decoded argument no longer names the file.
    QTemporaryDir dir;
    // The name holds the byte \xe9, which QFile::encodeName cannot produce from a QString under a
    // UTF-8 locale, so writeNative makes the files.
    const QByteArray base = QFile::encodeName(dir.path()) + "/m\xe9" "dia";
    for (const char *ext : {".head", ".dat", ".hist"})
        QVERIFY(writeNative(base + ext, readAll(m_base + ext)));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Under a UTF-8 locale, that single byte is not valid in the decoded argument.
    env.insert("LC_ALL", "C.UTF-8");
    p.setProcessEnvironment(env);
    // printf '\351' is the same byte in octal, so the argument reaches the program as raw bytes.
    // $0 is the program and $1 the folder.
    p.start("/bin/sh", {"-c", "exec \"$0\" dump \"$1/m$(printf '\\351')dia.head\"", DOSEDESK_CLI, dir.path()});
    const Run r = finish(p);
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.code, 0);
    // The files are copies of m's, so the dump must match the same fixture exactly.
    QCOMPARE(r.out, readAll(fixture("dump-expected.json")));
#else
    QSKIP("needs byte file names");
#endif
}

void TestCli::fixtureOnFullDiskWritesNothing()
{
#ifdef Q_OS_UNIX
    // Room for the header, not for the samples.
    QTemporaryDir dir;
    // RLIMIT_FSIZE of 4096 bytes in the child, with SIGXFSZ ignored, so a write past that fails
    // with EFBIG instead of killing the process.
    FullDiskProcess p(4096);
    p.start(DOSEDESK_CLI, {"fixture", dir.path(), "--samples", "200"});
    const Run r = finish(p);
    QCOMPARE(r.code, 3);
    QVERIFY2(r.err.contains("cannot write into"), r.err.constData());
    // Hidden files are listed too, so a leftover temporary file would also fail the test.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

    // With room, all three.
    QCOMPARE(cli({"fixture", dir.path(), "--samples", "200"}).code, 0);
    // entryList sorts by name, hence .dat, .head, .hist.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"MED00001.dat", "MED00001.head", "MED00001.hist"}));
#else
    QSKIP("needs a per-process file size limit");
#endif
}

void TestCli::chartAsTheViewerDrawsIt()
{
    const QString dir = m_dir.filePath(QStringLiteral("charts"));
    QCOMPARE(cli({"fixture", dir, "--seed", "4", "--samples", "120"}).code, 0);
    const QString base = dir + "/MED00004";
    Medicao header, data;
    // The header comes from one Medicao and the samples and results from another, as draw() takes
    // them.
    QVERIFY(header.readHeader(base + ".head") && data.readSamples(base + ".dat") && data.readResults(base + ".hist"));
    // The viewer's charts in print style, in report order: history,
    // histogram and bands for NHO-01, NR-15, Usuário.
    Charts::OffscreenCharts viewerCharts;
    QList<QPixmap> pictures;
    // The index of a picture is kind × 3 + profile: history 0–2, histogram 3–5, bands 6–8. For
    // example, histogram for NR-15 (profile 1) is 3 + 1 = 4.
    for (Charts::Kind kind : {Charts::Kind::History, Charts::Kind::Histogram, Charts::Kind::Bands}) {
        for (int profile = 0; profile < 3; ++profile) {
            viewerCharts.draw(kind, header, data, profile, Charts::Style::Print);
            // 550 × 200 at scale 1.0 is the size the command is expected to produce when --size is
            // not given.
            pictures.append(viewerCharts.plot(kind)->toPixmap(550, 200, 1.0));
        }
    }

    const struct {
        const char *kind;
        const char *profile;
        int picture;
    } cases[] = {{"history", nullptr, 0}, {"history", "usuario", 2}, {"histogram", "nr", 4}, {"bands", nullptr, 6}};
    for (const auto &c : cases) {
        const QString out = dir + QStringLiteral("/%1-%2.png").arg(c.kind).arg(c.picture);
        QStringList args{"chart", base, "--kind", c.kind, "--out", out};
        if (c.profile)
            args << "--profile" << c.profile;
        const Run r = cli(args);
        QCOMPARE(r.code, 0);
        // With --out, chart writes nothing to stdout.
        QCOMPARE(r.out, QByteArray());
        const QImage image(out);
        QCOMPARE(image.size(), QSize(550, 200));
        // Both images are converted to RGB32 first, so only differences in pixels count, not
        // differences in format. This relies on both sides drawing at 96 dpi (see main below).
        QVERIFY2(image.convertToFormat(QImage::Format_RGB32)
                     == pictures.at(c.picture).toImage().convertToFormat(QImage::Format_RGB32),
                 qPrintable(out));
    }

    // The viewer's dark style at another size, and a PDF.
    const QString screen = dir + "/screen.png";
    // A BASEPATH may end in .dat.
    QCOMPARE(cli({"chart", base + ".dat", "--kind", "histogram", "--style", "screen", "--size", "300x120", "--out", screen}).code, 0);
    const QImage dark(screen);
    QCOMPARE(dark.size(), QSize(300, 120));
    // In the screen style, the top-left pixel is black.
    QCOMPARE(dark.pixelColor(1, 1), QColor(Qt::black));
    const QString pdf = dir + "/history.pdf";
    // For a PDF, --size is taken as the page size in points, checked with the external pdfinfo.
    QCOMPARE(cli({"chart", base, "--kind", "history", "--size", "900x300", "--out", pdf}).code, 0);
    QProcess info;
    info.start("pdfinfo", {pdf});
    const Run pages = finish(info);
    QCOMPARE(pages.code, 0);
    QVERIFY2(pages.out.contains("Pages:           1") && pages.out.contains("900 x 300 pts"), pages.out.constData());
}

void TestCli::csvOfTheSamples()
{
    // Values as stored: a comma and a quote need quoting; Windows-1252 text
    // comes out as UTF-8.
    const QString base = m_dir.filePath(QStringLiteral("quoted"));
    QVERIFY(writeTrickySamples(base));

    const Run r = cli({"csv", base});
    QCOMPARE(r.code, 0);
    // The file's header row is replaced by the column names. "84,9" is quoted for its comma, and
    // the literal "alto" with its quotes becomes """alto""" with each quote doubled. The byte \xe9
    // comes out as two bytes of UTF-8. Lines end in CR LF.
    const QByteArray expected =
        "amostra_tempo,amostra_pausa,amostra_leq_nho,amostra_pico_nho,amostra_lavg_nr,amostra_coluna_6,"
        "amostra_pico_nr,amostra_lavg_usuario,amostra_leq_usuario,amostra_pico_usuario\r\n"
        "07:01:00,+,85.3,99.1,\"84,9\",x,98.0,85.0,-2.5,99.1\r\n"
        "07:02:00,-,\"\"\"alto\"\"\",99.1,84.9,Jos\xc3\xa9,98.0,85.0,85.3,99.1\r\n";
    QCOMPARE(r.out, expected);

    // A generated day: one row per sample; --out writes the same bytes.
    const QString dir = m_dir.filePath(QStringLiteral("csv"));
    QCOMPARE(cli({"fixture", dir, "--seed", "5", "--samples", "480"}).code, 0);
    const Run day = cli({"csv", dir + "/MED00005.hist"});
    QCOMPARE(day.code, 0);
    // 480 samples and one header row make 481 line ends.
    QCOMPARE(day.out.count("\r\n"), 481);
    const QString out = dir + "/samples.csv";
    QCOMPARE(cli({"csv", dir + "/MED00005", "--out", out}).code, 0);
    // --out must produce exactly what stdout gave.
    QCOMPARE(readAll(out), day.out);
}

void TestCli::outputsOnFullDiskKeepTheEarlierFile_data()
{
    // "BASE" is replaced with the path of a generated measurement, and "--out FILE" is appended
    // when the command is run.
    QTest::addColumn<QStringList>("args");  // BASE: a generated measurement; --out FILE follows
    QTest::addColumn<QString>("name");
    QTest::newRow("chart as PDF") << QStringList{"chart", "BASE", "--kind", "history", "--size", "900x300"}
                                  << "history.pdf";
    QTest::newRow("chart as PNG") << QStringList{"chart", "BASE", "--kind", "bands"} << "bands.png";
    QTest::newRow("csv") << QStringList{"csv", "BASE"} << "samples.csv";
}

void TestCli::outputsOnFullDiskKeepTheEarlierFile()
{
#ifdef Q_OS_UNIX
    QFETCH(QStringList, args);
    QFETCH(QString, name);
    const QString base = m_dir.filePath(QStringLiteral("full/MED00006"));
    // The measurement is generated once, by the first row, and reused by the later rows.
    if (!QFile::exists(base + ".head"))
        QCOMPARE(cli({"fixture", m_dir.filePath(QStringLiteral("full")), "--seed", "6", "--samples", "120"}).code, 0);
    args.replaceInStrings(QStringLiteral("BASE"), base);
    QTemporaryDir dir;
    const QString out = dir.filePath(name);
    // A small file, already present, that the failed run must leave untouched.
    QVERIFY(writeNative(QFile::encodeName(out), "an earlier file"));
    // Files stop growing at 512 bytes, as on a full disk.
    FullDiskProcess p(512);
    p.start(DOSEDESK_CLI, args + QStringList{"--out", out});
    const Run r = finish(p);
    QCOMPARE(r.code, 3);
    // The message must start with the command's name, then "cannot write", the path and ": ",
    // followed by the system's reason.
    QVERIFY2(r.err.startsWith("dosedesk-cli " + args.first().toUtf8() + ": cannot write " + QFile::encodeName(out) + ": "),
             r.err.constData());
    QCOMPARE(readAll(out), QByteArray("an earlier file"));
    // Hidden files are listed too, so no temporary file may be left beside the kept one.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});

    // With room, the file is replaced.
    QCOMPARE(cli(args + QStringList{"--out", out}).code, 0);
    // More than 512 bytes, so this output could not have fitted under the limit of the first run.
    QVERIFY(readAll(out).size() > 512);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
#else
    QSKIP("needs a per-process file size limit");
#endif
}

// The three ways in which the write of the PDF is made to fail.
enum class Trouble { FullDisk, NoInodes, ClosedFolder };
Q_DECLARE_METATYPE(Trouble)

void TestCli::pdfsOnAFullOrClosedFileSystemKeepTheEarlierFile_data()
{
    QTest::addColumn<QStringList>("args");  // BASE: a generated measurement; --out FILE follows
    QTest::addColumn<Trouble>("trouble");
    QTest::addColumn<QString>("reason");
    const QStringList chart{"chart", "BASE", "--kind", "history"};
    const QStringList report{"report", "BASE"};
    // Each trouble is tried for both chart and report. The reason is the system's text for ENOSPC
    // (both space rows) or for EACCES.
    for (const auto &command : {qMakePair(QString("chart"), chart), qMakePair(QString("report"), report)}) {
        QTest::newRow(qPrintable(command.first + ", full file system"))
            << command.second << Trouble::FullDisk << "No space left on device";
        QTest::newRow(qPrintable(command.first + ", no inodes left"))
            << command.second << Trouble::NoInodes << "No space left on device";
        QTest::newRow(qPrintable(command.first + ", folder 0555, old file writable"))
            << command.second << Trouble::ClosedFolder << "Permission denied";
    }
}

void TestCli::pdfsOnAFullOrClosedFileSystemKeepTheEarlierFile()
{
#ifdef Q_OS_LINUX
    QFETCH(QStringList, args);
    QFETCH(Trouble, trouble);
    QFETCH(QString, reason);
    // A measurement anyone may read, as the program may run as another user.
    QTemporaryDir source;
    // Permissions(0x7555) gives the owner everything and gives group and others read and enter, so
    // user 65534 can read the measurement.
    QVERIFY(QFile::setPermissions(source.path(), QFileDevice::Permissions(0x7555)));
    QCOMPARE(cli({"fixture", source.path() + "/m", "--seed", "6", "--samples", "120"}).code, 0);
    QVERIFY(QFile::setPermissions(source.path() + "/m", QFileDevice::Permissions(0x7555)));
    args.replaceInStrings(QStringLiteral("BASE"), source.path() + "/m/MED00006");

    QTemporaryDir dir;
    const QString folder = dir.path() + "/out";
    QVERIFY(QDir().mkpath(folder));
    QProcess p;
    // The destructor unmounts on every way out of the test, QSKIP and failed checks included. An
    // empty `dir` means nothing was mounted.
    struct Unmount {
        QString dir;
        ~Unmount()
        {
            if (!dir.isEmpty())
                ScratchMounts::unmount(dir);
        }
    } unmount;
    const QString out = folder + "/chart.pdf";
    // The content starts like a PDF, so only a byte-for-byte comparison tells it apart from a new
    // one.
    const QByteArray earlier = "%PDF-1.4 an earlier file, byte for byte";
    if (trouble == Trouble::ClosedFolder) {
        // The temporary folder is opened to others so that user 65534 can reach `out`.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7555)));
        QVERIFY(writeNative(QFile::encodeName(out), earlier));
        // The old file may be written, the folder not: root may write
        // anywhere, so the program runs as nobody.
        QCOMPARE(::chown(QFile::encodeName(out).constData(), 65534, 65534), 0);
        // 0x5555 is 0555: the folder takes no new entries, even from its owner, while the old file
        // inside stays writable by its new owner. The command must still fail with "Permission
        // denied" and leave that file as it was.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions(0x5555)));
        if (::geteuid() == 0) {
            p.setProgram("setpriv");
            p.setArguments(QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", DOSEDESK_CLI} + args
                           + QStringList{"--out", out});
        }
    } else {
        // Both space rows mount a file system of the test's own over the folder, and NoInodes
        // passes 2 as the third argument. Where mounting is not possible, the row is skipped
        // rather than failed.
        if (!ScratchMounts::mountTmpfs(folder, 256 * 1024, trouble == Trouble::NoInodes ? 2 : 0))
            QSKIP("cannot mount a file system of the test's own here");
        unmount.dir = folder;
        // The earlier file is written on the mounted file system before it is filled.
        QVERIFY(writeNative(QFile::encodeName(out), earlier));
        if (trouble == Trouble::FullDisk)
            QVERIFY(ScratchMounts::fill(folder));
    }
    // Only the root branch of ClosedFolder sets a program, so every other case runs the command
    // directly.
    if (p.program().isEmpty()) {
        p.setProgram(DOSEDESK_CLI);
        p.setArguments(args + QStringList{"--out", out});
    }
    // The listing from before the run must come back unchanged, hidden files included.
    const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    p.start();
    const Run r = finish(p);
    // The same skip as in folderItMayNotEnter, for when another user cannot be used.
    if (trouble == Trouble::ClosedFolder && !r.err.startsWith("dosedesk-cli"))
        QSKIP(qPrintable("cannot run the program as another user here: " + QString::fromLocal8Bit(r.err)));
    QCOMPARE(r.code, 3);
    QVERIFY2(r.err.startsWith("dosedesk-cli " + args.first().toUtf8() + ": ") && r.err.contains(reason.toUtf8())
                 && r.err.contains(QFile::encodeName(out)),
             r.err.constData());
    QCOMPARE(readAll(out), earlier);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), before);
    // The owner gets write access back, so that QTemporaryDir can remove the folder. This line is
    // reached only when every check passed.
    QFile::setPermissions(folder, QFileDevice::Permissions(0x7700));
#else
    QSKIP("needs file systems of the test's own");
#endif
}

void TestCli::csvForSpreadsheetsInPortuguese()
{
    const QString base = m_dir.filePath(QStringLiteral("excel"));
    QVERIFY(writeTrickySamples(base));

    // The same tricky file as csvOfTheSamples, for comparison.
    const Run r = cli({"csv", base, "--excel"});
    QCOMPARE(r.code, 0);
    // A byte-order mark, ";" between fields, the decimal comma in numbers
    // only (a text that holds a comma stays as it is, unquoted), CR LF.
    const QByteArray expected =
        "\xef\xbb\xbf"
        "amostra_tempo;amostra_pausa;amostra_leq_nho;amostra_pico_nho;amostra_lavg_nr;amostra_coluna_6;"
        "amostra_pico_nr;amostra_lavg_usuario;amostra_leq_usuario;amostra_pico_usuario\r\n"
        "07:01:00;+;85,3;99,1;84,9;x;98,0;85,0;-2,5;99,1\r\n"
        "07:02:00;-;\"\"\"alto\"\"\";99,1;84,9;Jos\xc3\xa9;98,0;85,0;85,3;99,1\r\n";
    // "85.3" becomes "85,3". "84,9" needs no quotes once ";" separates the fields. The literal
    // quotes around "alto" are still doubled and quoted.
    QCOMPARE(r.out, expected);

    // --out writes the same bytes; the header row and rows match the plain CSV's.
    const QString out = m_dir.filePath(QStringLiteral("excel.csv"));
    QCOMPARE(cli({"csv", base, "--excel", "--out", out}).code, 0);
    QCOMPARE(readAll(out), expected);
    const Run plain = cli({"csv", base});
    // The same number of lines as the plain CSV, header row included.
    QCOMPARE(plain.out.count("\r\n"), r.out.count("\r\n"));
}

void TestCli::help()
{
    // --help goes to stdout with code 0, unlike the usage printed when no command is given, which
    // goes to stderr with code 1.
    const Run r = cli({"--help"});
    QCOMPARE(r.code, 0);
    for (const char *command : {"dump BASEPATH", "config FILE", "fixture DIR", "chart BASEPATH", "csv BASEPATH"})
        QVERIFY(r.out.contains(command));
    QVERIFY(r.out.contains("Exit codes"));
    // Help for a single command carries its options, such as --pause-length.
    const Run sub = cli({"fixture", "--help"});
    QCOMPARE(sub.code, 0);
    QVERIFY(sub.out.contains("--pause-length"));
    QCOMPARE(cli({"help", "dump"}).code, 0);
    const Run version = cli({"--version"});
    QCOMPARE(version.code, 0);
    // The version line must hold only the name and dotted digits, ending in one newline.
    QVERIFY2(QRegularExpression("^dosedesk-cli [0-9]+(\\.[0-9]+)+\n$").match(QString(version.out)).hasMatch(),
             version.out.constData());
}

namespace {

// "--json" is put before the paths and options. A different exit code or broken JSON gives an
// empty array, after a warning with stderr, so the caller's size checks fail.
QJsonArray verifyJson(const QStringList &args, int expectedCode)
{
    const Run r = cli(QStringList{"verify", "--json"} + args);
    if (r.code != expectedCode)
        qWarning() << "exit code" << r.code << r.err;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out, &error);
    if (error.error != QJsonParseError::NoError || r.code != expectedCode)
        return {};
    return doc.array();
}

// A generated measurement under its own folder (the one the known answers
// of the data tests use), its results file edited by edit.
QString generated(const QString &dir, const std::function<void(QByteArray &)> &edit = {})
{
    // These options are fixed because the known answers checked below (dose, tlmax, sample counts)
    // depend on them. An empty string tells the caller that generation failed.
    if (cli({"fixture", dir, "--seed", "11", "--samples", "24", "--period", "2", "--pause-start", "5",
             "--pause-length", "3"}).code != 0)
        return QString();
    const QString base = dir + "/MED00011";
    if (edit) {
        // The results file is read whole, edited in memory and written back in the same file.
        QFile f(base + ".hist");
        f.open(QIODevice::ReadWrite);
        QByteArray bytes = f.readAll();
        edit(bytes);
        f.resize(0);
        f.write(bytes);
    }
    return base;
}

} // namespace

void TestCli::verifyChecksTheStoredResults()
{
    const QString good = generated(m_dir.filePath("verify-good"));
    // `bad` differs from `good` only where the stored text "lavg;84.5;" was changed to
    // "lavg;84.8;".
    const QString bad = generated(m_dir.filePath("verify-bad"), [](QByteArray &b) { b.replace("lavg;84.5;", "lavg;84.8;"); });
    QVERIFY(!good.isEmpty() && !bad.isEmpty());

    QJsonArray all = verifyJson({good}, 0);
    QCOMPARE(all.size(), 1);
    QJsonObject m = all.at(0).toObject();
    QCOMPARE(m.value("mode").toString(), QStringLiteral("check"));
    // 21 of the 24 generated samples are counted, and nothing is excluded.
    QCOMPARE(m.value("counted_samples").toInt(), 21);
    QCOMPARE(m.value("excluded_samples").toInt(), 0);
    const QJsonObject nho = m.value("nho").toObject();
    // The shift defaults to 480 minutes, eight hours.
    QCOMPARE(nho.value("settings").toObject().value("shift_minutes").toInt(), 480);
    // The stored dose is text as written in the file, while the recomputed one is an unrounded
    // number compared within 1e-8.
    QCOMPARE(nho.value("dose").toObject().value("stored").toString(), QStringLiteral("7.8"));
    // Unrounded (7.802285089 by the known answers).
    QVERIFY(std::fabs(nho.value("dose").toObject().value("recomputed").toDouble() - 7.802285089) < 1e-8);
    QCOMPARE(nho.value("tlmax").toObject().value("recomputed").toString(), QStringLiteral("07:19:00"));
    for (const char *profile : {"nho", "nr", "usuario"}) {
        const QJsonObject p = m.value(profile).toObject();
        // Every field except "settings" must carry agrees = true for the good measurement.
        for (auto it = p.begin(); it != p.end(); ++it) {
            if (it.key() != "settings")
                QVERIFY2(it.value().toObject().value("agrees").toBool(), qPrintable(it.key()));
        }
    }

    // One value altered: that one is flagged, the text says by how much.
    all = verifyJson({good, bad}, 4);
    QCOMPARE(all.size(), 2);
    // Only the edited value disagrees; "ne", from the same profile, still agrees.
    QVERIFY(!all.at(1).toObject().value("nho").toObject().value("lavg").toObject().value("agrees").toBool());
    QVERIFY(all.at(1).toObject().value("nho").toObject().value("ne").toObject().value("agrees").toBool());
    const Run text = cli({"verify", bad});
    QCOMPARE(text.code, 4);
    // The difference is recomputed minus stored: 84.504 − 84.8 = −0.296.
    QVERIFY2(text.out.contains("lavg                   84.8       84.504  DIFFERS by -0.296"), text.out.constData());
    QVERIFY(text.out.contains("1 stored value DISAGREES"));

    // A missing measurement wins, and the others are still checked.
    all = verifyJson({bad, m_dir.filePath("none"), good}, 2);
    // The results keep the order of the arguments, and the missing one appears as an entry with
    // "error".
    QCOMPARE(all.size(), 3);
    QVERIFY(all.at(1).toObject().contains("error"));
    QCOMPARE(all.at(2).toObject().value("mode").toString(), QStringLiteral("check"));
    // Its own exclusions are ignored by a check; a looser tolerance lets the edit pass.
    QVERIFY(writeFile(bad + ".excl", "07:00:00;23:00:00;all;\n"));
    QCOMPARE(cli({"verify", bad, "--level-tolerance", "0.3"}).code, 0);
}

void TestCli::verifyRecomputes()
{
    const QString base = generated(m_dir.filePath("verify-recompute"));
    QVERIFY(!base.isEmpty());
    // The first five samples (07:03 to 07:11) and a range that no sample reaches.
    QJsonArray all = verifyJson({base, "--exclude", "07:03:00-07:11:00", "--exclude", "22:00:00-02:00:00"}, 0);
    QJsonObject m = all.at(0).toObject();
    QCOMPARE(m.value("mode").toString(), QStringLiteral("recompute"));
    QCOMPARE(m.value("excluded_samples").toInt(), 5);
    QCOMPARE(m.value("counted_samples").toInt(), 16);
    QCOMPARE(m.value("counted_minutes").toDouble(), 32.0);
    const QJsonObject dose = m.value("nho").toObject().value("dose").toObject();
    // In recompute mode there is nothing to agree with, so no "agrees" field appears, and the dose
    // falls below the stored 7.8.
    QVERIFY(!dose.contains("agrees"));
    QVERIFY(dose.value("recomputed").toDouble() < 7.8);

    // --exclusions reads BASENAME.excl; the same ranges give the same numbers.
    QVERIFY(writeFile(base + ".excl", "07:03:00;07:11:00;toque;\n22:00:00;02:00:00;;\n"));
    const QJsonArray fromFile = verifyJson({base, "--exclusions"}, 0);
    QCOMPARE(fromFile.at(0).toObject().value("nho"), m.value("nho"));
    QCOMPARE(fromFile.at(0).toObject().value("exclusions").toArray().at(0).toObject().value("reason").toString(),
             QStringLiteral("toque"));
    QVERIFY(writeFile(base + ".excl", "07:03:00;7:11;x;\n"));
    const Run malformed = cli({"verify", base, "--exclusions"});
    QCOMPARE(malformed.code, 2);
    QVERIFY2(malformed.err.contains("line 1:"), malformed.err.constData());

    // Everything left out: a blank is null with its reason.
    all = verifyJson({base, "--exclude", "00:00:00-23:59:59"}, 0);
    const QJsonObject lavg = all.at(0).toObject().value("nr").toObject().value("lavg").toObject();
    QVERIFY(lavg.value("recomputed").isNull());
    QCOMPARE(lavg.value("reason").toString(), QStringLiteral("no counted samples"));
    QCOMPARE(all.at(0).toObject().value("nr").toObject().value("dose").toObject().value("recomputed").toDouble(), 0.0);

    // What if: Usuário's settings and the shift.
    all = verifyJson({base, "--criterion", "85", "--exchange", "3", "--threshold", "70", "--shift", "6:00"}, 0);
    const QJsonObject user = all.at(0).toObject().value("usuario").toObject();
    QCOMPARE(user.value("settings").toObject().value("level_column").toString(), QStringLiteral("amostra_leq_usuario"));
    QCOMPARE(user.value("settings").toObject().value("shift_minutes").toInt(), 360);
    QCOMPARE(all.at(0).toObject().value("nho").toObject().value("settings").toObject().value("criterion").toInt(), 85);
    const Run text = cli({"verify", base, "--shift", "6:00"});
    QCOMPARE(text.code, 0);
    // Any changed setting switches the text output to recompute mode, where no row reads "ok".
    QVERIFY(text.out.contains("RECOMPUTED, not checked"));
    QVERIFY(!text.out.contains(" ok"));
}

// A QApplication at 96 dpi, as the drawing commands make theirs, so that
// pictures can be compared.
int main(int argc, char **argv)
{
    ScratchMounts::enter();  // before any thread starts
    // Qt reads application attributes when the application object is built, so this must come
    // before the QApplication.
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
    QApplication app(argc, argv);
    TestCli test;
    // argc and argv go to qExec, so single test functions and data rows can be chosen from the
    // command line.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_cli.moc"
