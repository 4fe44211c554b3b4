// dosedesk-cli report, run as a user runs it: the PDFs it writes (read back
// with poppler-utils), its messages, exit codes and progress line.
#include "cli/tests/clirun.h"
#include "data/fixtures.h"
#include "data/medicao.h"
#include "data/recomputation.h"
#include "report/tests/pdfreadback.h"
#include "testsupport/files.h"
#include "testsupport/knownanswers.h"

#include <QDir>
#include <QProcess>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#include <QTemporaryDir>
#include <QTest>

namespace {

// No display and no platform named: as on a server.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
        env.remove(QString::fromLatin1(name));
    return env;
}

Run report(const QStringList &args, const QString &workingDir = QString())
{
    QProcess p;
    p.setProcessEnvironment(withoutDisplay());
    if (!workingDir.isEmpty())
        p.setWorkingDirectory(workingDir);
    p.start(QStringLiteral(DOSEDESK_CLI), QStringList{QStringLiteral("report")} + args);
    return finish(p);
}

QString text(const Run &r)
{
    return QStringLiteral("exit %1\nstdout: %2\nstderr: %3").arg(r.code).arg(QString::fromUtf8(r.out), QString::fromUtf8(r.err));
}

} // namespace

class CliReportTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void oneMeasurement();
    void manyMeasurementsOneWithoutHeader();
    void profiles_data();
    void profiles();
    void usageErrors_data();
    void usageErrors();
    void outputFailures();
    void unreadableCompanionFile_data();
    void unreadableCompanionFile();
    void longMultiByteName();
    void progressLineOnTerminal();
    void excludedStretchesAddTheRecomputedPage();

private:
    QTemporaryDir dir;
    QStringList bases;
};

void CliReportTest::initTestCase()
{
    for (quint32 seed : {1u, 2u, 3u}) {
        Fixtures::MeasurementOptions options;
        options.seed = seed;
        options.samples = 120;
        options.identification = true;
        bases << Fixtures::writeMeasurement(dir.filePath("archive"), options);
        QVERIFY(!bases.last().isEmpty());
    }
}

void CliReportTest::oneMeasurement()
{
    const QString out = dir.filePath("one/report.pdf");
    QVERIFY(QDir().mkpath(dir.filePath("one")));
    // The base path may also be given with one of the extensions.
    const Run r = report({bases[0] + ".head", "--out", out});
    QVERIFY2(r.code == 0, qPrintable(text(r)));
    QCOMPARE(r.out, QFile::encodeName(out) + '\n');
    QVERIFY2(r.err.isEmpty(), r.err.constData());

    // Page 1, three chart pages, observations, two table pages of 114 rows.
    const pdf::Document doc(out);
    QCOMPARE(doc.pageCount(), 7);
    QVERIFY(doc.hasAt(3, QString::fromUtf8("Histórico de Nível Sonoro - Usuário"), 195, 115));
    // The charts are drawn as lines, shapes and text, sharp at any zoom: no
    // picture but the logo, and their labels are text.
    for (const pdf::Image &image : pdf::images(out))
        QVERIFY2(image.width == 300 && image.height == 100, qPrintable(QString("a picture on page %1").arg(image.page)));
    for (int page = 1; page <= 3; ++page) {
        for (const char *label : {"Peak", "Ruído [dB]", "Frequência [Hz]"})
            QVERIFY2(!doc.find(page, QString::fromUtf8(label)).isEmpty(), label);
    }
    const QImage page2 = pdf::render(out, 2, 72);
    int dark = 0;
    for (int y = 135; y < 335; ++y) {
        for (int x = 20; x < 560; ++x)
            dark += qGray(page2.pixel(x, y)) < 100;
    }
    QVERIFY2(dark > 500, "the level history is blank");
}

void CliReportTest::manyMeasurementsOneWithoutHeader()
{
    // The second measurement's header is missing: it is named, the others written.
    QTemporaryDir archive;
    QStringList copies;
    for (int i = 0; i < 3; ++i) {
        const QString base = archive.filePath(QStringLiteral("M%1").arg(i));
        for (const char *ext : {".head", ".dat", ".hist"}) {
            if (!(i == 1 && QByteArray(ext) == ".head"))
                QVERIFY(QFile::copy(bases[i] + ext, base + ext));
        }
        copies << base;
    }
    const QString outDir = archive.filePath("pdf/new");
    const Run r = report({copies[0], copies[1], copies[2], "--out-dir", outDir, "--profiles", "nho"});
    QCOMPARE(r.code, 2);
    QCOMPARE(QString::fromUtf8(r.out), outDir + "/M0.pdf\n" + outDir + "/M2.pdf\n");
    QCOMPARE(QString::fromUtf8(r.err),
             "dosedesk-cli report: missing file: " + copies[1] + ".head (no report for " + copies[1] + ")\n");
    QCOMPARE(filesIn(outDir), (QStringList{"M0.pdf", "M2.pdf"}));
    QCOMPARE(pdf::Document(outDir + "/M2.pdf").pageCount(), 4);

    // Without --out-dir the reports go to the current folder.
    QTemporaryDir here;
    const Run again = report({copies[2]}, here.path());
    QCOMPARE(again.code, 0);
    QCOMPARE(filesIn(here.path()), QStringList{"M2.pdf"});
}

void CliReportTest::profiles_data()
{
    QTest::addColumn<QString>("profiles");
    QTest::addColumn<QStringList>("chartTitles"); // level-history titles, page by page
    QTest::newRow("nr,usuario") << "nr,usuario"
                                << QStringList{"NR-15", QString::fromUtf8("Usuário")};
    QTest::newRow("upper case, spaces") << "USUARIO, NHO"
                                        << QStringList{"NHO-01", QString::fromUtf8("Usuário")};
    QTest::newRow("nr") << "nr" << QStringList{"NR-15"};
}

void CliReportTest::profiles()
{
    QFETCH(QString, profiles);
    QFETCH(QStringList, chartTitles);
    const QString out = dir.filePath("profiles.pdf");
    const Run r = report({bases[1], "--profiles", profiles, "--out", out});
    QVERIFY2(r.code == 0, qPrintable(text(r)));
    const pdf::Document doc(out);
    for (int i = 0; i < chartTitles.size(); ++i) {
        const QString title = QString::fromUtf8("Histórico de Nível Sonoro - ") + chartTitles[i];
        QVERIFY2(doc.hasAt(1 + i, title, 195, 115), qPrintable(doc.where(1 + i, title)));
    }
    QVERIFY(doc.hasAt(1 + chartTitles.size(), QString::fromUtf8("Observações:"), 255, 90));
}

void CliReportTest::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("no measurement") << QStringList{} << "expects at least one BASEPATH";
    QTest::newRow("unknown profile") << QStringList{"m", "--profiles", "nho,nr16"} << "unknown profile \"nr16\"";
    QTest::newRow("no profile") << QStringList{"m", "--profiles", ","} << "--profiles needs at least one";
    QTest::newRow("--out with two") << QStringList{"a", "b", "--out", "x.pdf"} << "give --out-dir for several";
    QTest::newRow("--out and --out-dir") << QStringList{"a", "--out", "x.pdf", "--out-dir", "d"} << "exclude each other";
    QTest::newRow("same base name twice") << QStringList{"one/m", "two/m.head"} << "would both be written to";
}

void CliReportTest::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QTemporaryDir here;
    const Run r = report(args, here.path());
    QCOMPARE(r.code, 1);
    QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
    QCOMPARE(filesIn(here.path()), QStringList());
}

void CliReportTest::outputFailures()
{
    // A folder that does not exist.
    const Run missing = report({bases[0], "--out", dir.filePath("nowhere/r.pdf")});
    QCOMPARE(missing.code, 3);
    QVERIFY2(missing.err.contains("cannot write " + QFile::encodeName(dir.filePath("nowhere/r.pdf")) + " (No such file or directory)"),
             missing.err.constData());

#ifdef Q_OS_UNIX
    // A full disk: the earlier report stays as it was, and no scrap is left.
    QTemporaryDir out;
    const QString file = out.filePath("r.pdf");
    QVERIFY(writeFile(file, "an earlier report"));
    FullDiskProcess p(16384);
    p.setProcessEnvironment(withoutDisplay());
    p.start(QStringLiteral(DOSEDESK_CLI), {"report", bases[0], "--out", file});
    const Run full = finish(p);
    QCOMPARE(full.code, 3);
    QVERIFY2(full.err.contains("it was left as it was"), full.err.constData());
    QCOMPARE(readFile(file), QByteArray("an earlier report"));
    QCOMPARE(filesIn(out.path()), QStringList{"r.pdf"});
#endif
}

void CliReportTest::unreadableCompanionFile_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("trouble");  // "missing", "too large" or "no permission"
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("note");
    QTest::newRow("missing samples") << ".dat" << "missing" << 0 << "missing file: ";
    QTest::newRow("samples too large") << ".dat" << "too large" << 2 << "file too large: ";
    QTest::newRow("results too large") << ".hist" << "too large" << 2 << "file too large: ";
    QTest::newRow("results not readable") << ".hist" << "no permission" << 2 << "not readable: ";
}

void CliReportTest::unreadableCompanionFile()
{
    QFETCH(QString, extension);
    QFETCH(QString, trouble);
    QFETCH(int, code);
    QFETCH(QString, note);
    QTemporaryDir archive;
    QVERIFY(QFile::setPermissions(archive.path(), QFileDevice::Permissions(0x7555)));
    const QString base = archive.filePath("M");
    for (const char *ext : {".head", ".dat", ".hist"})
        QVERIFY(QFile::copy(bases[0] + ext, base + ext));
    const QString file = base + extension;
    QProcess p;
    p.setProcessEnvironment(withoutDisplay());
    QStringList args{"report", base, "--out", archive.filePath("M.pdf")};
    if (trouble == "missing") {
        QVERIFY(QFile::remove(file));
    } else if (trouble == "too large") {
        // Larger than any instrument file, and sparse, so it costs no disk.
        QFile big(file);
        QVERIFY(big.open(QIODevice::ReadWrite) && big.resize(64 * 1024 * 1024 + 1));
    } else {
#ifdef Q_OS_UNIX
        QVERIFY(QFile::setPermissions(file, QFileDevice::WriteOwner));
        // Root reads every file: run as nobody, into a folder nobody may write.
        if (::geteuid() == 0) {
            QVERIFY(QFile::setPermissions(archive.path(), QFileDevice::Permissions(0x7777)));
            args.prepend(DOSEDESK_CLI);
            args = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups"} + args;
            p.start("setpriv", args);
        }
#else
        QSKIP("needs Unix permissions");
#endif
    }
    if (p.state() == QProcess::NotRunning)
        p.start(QStringLiteral(DOSEDESK_CLI), args);
    const Run r = finish(p);
    if (trouble == "no permission" && !r.err.contains("dosedesk-cli"))
        QSKIP(qPrintable("cannot run the program as another user here: " + QString::fromLocal8Bit(r.err)));
    QVERIFY2(r.code == code, qPrintable(text(r)));
    // The report is written all the same, and the note names the file and why.
    QVERIFY(readFile(archive.filePath("M.pdf")).startsWith("%PDF-"));
    QCOMPARE(QString::fromUtf8(r.err),
             "dosedesk-cli report: note: " + note + file
                 + (trouble == "no permission" ? " (Permission denied)" : "")
                 + (trouble == "too large" ? " (67108865 bytes; instrument files are at most 64 MiB)" : "")
                 + "; its values are left blank\n");
}

void CliReportTest::longMultiByteName()
{
    // "relatório" and three-byte characters: a name of 250 bytes, near the
    // file system's limit, written and replaced.
    QTemporaryDir out;
    const QString name = QString::fromUtf8("relatório ") + QString(76, QChar(0x20AC)) + QStringLiteral(".pdf");
    QCOMPARE(QFile::encodeName(name).size(), 243);
    const QString longer = QString::fromUtf8("relatório ") + QString(78, QChar(0x20AC)) + QStringLiteral("ab.pdf");
    QCOMPARE(QFile::encodeName(longer).size(), 251);
    for (const QString &file : {out.filePath(name), out.filePath(longer), out.filePath(longer)}) {
        const Run r = report({bases[0], "--out", file});
        QVERIFY2(r.code == 0, qPrintable(text(r)));
        QVERIFY(readFile(file).startsWith("%PDF-"));
    }
    QCOMPARE(filesIn(out.path()), (QStringList{name, longer}));
}

void CliReportTest::progressLineOnTerminal()
{
    QTemporaryDir out;
    const QStringList args{"report", bases[0], bases[1], "--out-dir", out.path(), "--profiles", "nr"};
    // On a pipe: no progress, only the paths.
    const Run piped = report(args.mid(1));
    QCOMPARE(piped.code, 0);
    QVERIFY(piped.err.isEmpty());

    // On a terminal (script gives the command one): one line, rewritten.
    QStringList quoted;
    for (const QString &a : QStringList{QStringLiteral(DOSEDESK_CLI)} + args)
        quoted << "'" + a + "'";
    QProcess p;
    p.setProcessEnvironment(withoutDisplay());
    p.start(QStringLiteral("script"), {"-qec", quoted.join(' '), "/dev/null"});
    const Run tty = finish(p);
    QCOMPARE(tty.code, 0);
    const QByteArray shown = tty.out;
    const QByteArray name0 = QFileInfo(bases[0]).fileName().toUtf8();
    const QByteArray name1 = QFileInfo(bases[1]).fileName().toUtf8();
    QVERIFY2(shown.contains("\r\033[K[1/2] " + name0), shown.constData());
    QVERIFY2(shown.contains("\r\033[K[2/2] " + name1), shown.constData());
    // The counter never ends a line of its own: each path starts on a cleared line.
    QVERIFY2(shown.contains("\r\033[K" + QFile::encodeName(out.path()) + "/" + name1 + ".pdf"), shown.constData());
}


void CliReportTest::excludedStretchesAddTheRecomputedPage()
{
    // The known answers' generated measurement: 21 samples counted, 2 minutes each.
    const QString base = Fixtures::writeMeasurement(dir.filePath("recomputed"), knownAnswersMeasurement());
    const QString plain = dir.filePath("recomputed/plain.pdf"), out = dir.filePath("recomputed/excl.pdf");
    QCOMPARE(report({base, "--out", plain}).code, 0);
    QVERIFY(writeFile(base + ".excl", QString::fromUtf8("07:09:00;07:19:00;toque no microfone;\n").toUtf8()));
    Run r = report({base, "--out", out});
    QVERIFY2(r.code == 0 && r.err.isEmpty(), qPrintable(text(r)));

    const pdf::Document before(plain), doc(out);
    QCOMPARE(doc.pageCount(), before.pageCount() + 1);
    // Page 1 is the instrument's, unchanged; the new page follows it; the
    // charts after. (Unchanged but for "Página i de n" and when each report
    // was written, at the right of the header's and the title's lines.)
    auto layout = [](const pdf::Document &d, int page) {
        QStringList kept;
        for (const QString &line : d.layout(page).split('\n')) {
            const QStringList f = line.split(' ');
            const bool pageNumber = f.value(1) == "50.00" && f.value(0).toDouble() > 470;
            const bool writtenAt = f.value(1) == "85.00" && f.value(0).toDouble() > 350;
            if (!pageNumber && !writtenAt)
                kept << line;
        }
        return kept.join('\n');
    };
    QCOMPARE(layout(doc, 0), layout(before, 0));
    QCOMPARE(layout(doc, 2), layout(before, 1));
    QVERIFY(doc.hasAt(0, "7.8", 225, 530));
    QVERIFY2(doc.hasAt(1, "Resultados Recalculados", 205, 85), qPrintable(doc.where(1, "Resultados Recalculados")));
    QVERIFY(doc.hasAt(1, QString::fromUtf8("Trechos excluídos:"), 40, 110));
    QVERIFY(doc.hasAt(1, "07:09:00 - 07:19:00", 60, 130));
    QVERIFY(doc.hasAt(1, "toque no microfone", 200, 130));
    // Samples 07:09 to 07:19 less the three paused: 18 of 2 minutes counted.
    QVERIFY2(doc.hasAt(1, "Tempo contado (min): 36", 40, 160), qPrintable(doc.where(1, "Tempo")));
    QVERIFY(doc.hasAt(1, QString::fromUtf8("Recalculado (trechos excluídos):"), 170, 485));

    Medicao m;
    QVERIFY(m.readHeader(base + ".head") && m.readSamples(base + ".dat"));
    Recomputation::Options options;
    options.exclusions = {{7 * 3600 + 9 * 60, 7 * 3600 + 19 * 60, QString()}};
    const Recomputation::Result result = Recomputation::compute(m, m, options);
    const auto shown = [&](int p, Recomputation::Quantity q) {
        return Recomputation::shown(q, result.profiles[p].values[q]);
    };
    QVERIFY(shown(0, Recomputation::Dose) != QLatin1String("7.8"));
    for (int p = 0; p < 3; ++p) {
        QVERIFY2(doc.hasAt(1, shown(p, Recomputation::Dose), 225 + 100 * p, 530), qPrintable(doc.where(1, shown(p, Recomputation::Dose))));
        QVERIFY(doc.hasAt(1, shown(p, Recomputation::Tlmin), 215 + 100 * p, 750));
    }

    // One profile: one column, that profile's values.
    r = report({base, "--out", out, "--profiles", "nr"});
    QCOMPARE(r.code, 0);
    QVERIFY(pdf::Document(out).hasAt(1, shown(1, Recomputation::Dose), 225, 530));

    // More ranges than the page holds go on after it; none is left out.
    QString many;
    for (int i = 0; i < 15; ++i)
        many += QStringLiteral("%1:00:00;%1:00:10;motivo %2;\n").arg(10 + i % 10, 2, 10, QLatin1Char('0')).arg(i + 1);
    QVERIFY(writeFile(base + ".excl", many.toUtf8()));
    QCOMPARE(report({base, "--out", out}).code, 0);
    const pdf::Document long_(out);
    QCOMPARE(long_.pageCount(), before.pageCount() + 2);
    QVERIFY(long_.hasAt(1, "motivo 11", 200, 330));
    QVERIFY(!long_.pageText(1).contains("motivo 12"));
    QVERIFY(long_.hasAt(2, QString::fromUtf8("Trechos excluídos (continuação):"), 40, 110));
    QVERIFY(long_.hasAt(2, "motivo 12", 200, 130));
    QVERIFY(long_.hasAt(2, "motivo 15", 200, 190));
    QCOMPARE(layout(long_, 3), layout(before, 1));
    // The page count knows of the continuation: "Página 4 de n" on the charts.
    const QString fourth = QString::fromUtf8("Página 4 de %1").arg(long_.pageCount());
    QVERIFY2(long_.find(3, fourth).size() == 1, qPrintable(long_.where(3, fourth)));

    // Ranges that cannot be read are said, on the page and on stderr.
    QVERIFY(writeFile(base + ".excl", "07:09;\n"));
    r = report({base, "--out", out});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.err.contains("note:") && r.err.contains("line 1"), r.err.constData());
    QVERIFY(pdf::Document(out).pageText(1).contains(QString::fromUtf8("não puderam ser lidos")));
}

QTEST_GUILESS_MAIN(CliReportTest)
#include "tst_cli.moc"
