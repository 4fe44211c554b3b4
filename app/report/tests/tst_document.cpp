// The report as a whole: page sequence by profile selection, page header,
// pictures and fonts, the destination question, and what happens when the
// user cancels or the file cannot be written.
#include "report/pages/reportstate.h"
#include "report/tests/pdfreadback.h"
#include "report/tests/reporttestkit.h"
#include "report/widgets/relatorio.h"
#include "stand-ins/clock/fixedclock.h"
#include "stand-ins/file-dialogs/scriptedfiledialogs.h"
#include "testsupport/dialogdriver.h"
#include "testsupport/testenv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What one report request asked of the desktop.
struct Request
{
    QList<ScriptedFileDialogs::Request> questions;
    bool startFolderExists = false;  // when the destination was asked for
    QList<QUrl> opened;
    QStringList warnings; // title | text of each warning box
    QStringList notes;    // title | text of each information box
    QString written;      // what generate() returned
};

// The clock of every request: what page 1 says of when it was written.
const QDateTime kWrittenAt(QDate(2024, 3, 15), QTime(14, 30, 12));

// The right end of the words drawn at baseline y.
double rightEnd(const pdf::Document &doc, int page, double y)
{
    double right = 0;
    for (const pdf::Word &w : doc.words(page)) {
        if (qAbs(w.baseline - y) < 0.25)
            right = std::max(right, w.right);
    }
    return right;
}

} // namespace

class DocumentTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pageSequence_data();
    void pageSequence();
    void picturesAndFonts();
    void destinationName_data();
    void destinationName();
    void cancelWritesNothing();
    void unopenableDestinationWarns();
    void failedWriteKeepsEarlierReport();
    void replacedReportKeepsNoTemporaryFile();
    void withoutPdfViewerTheUserLearnsWhereItIs();

private:
    QString writeMeasurement(const QString &name);
    // The viewer's request, the destination dialog answering `answer`.
    Request generate(const QString &basePath, const QVector<bool> &profiles, const QString &answer,
                     bool pdfViewer = true);

    QTemporaryDir dir;
    QString base;
};

void DocumentTest::initTestCase()
{
    QVERIFY(dir.isValid());
    base = writeMeasurement(QStringLiteral("MED1"));
}

QString DocumentTest::writeMeasurement(const QString &name)
{
    const QString path = dir.path() + QLatin1Char('/') + name;
    kit::writeHeader(path + ".head", {{"numero_serial_equipamento", "NVX-0042"},
                                      {"responsavel_tecnico", QString::fromUtf8("Ana Técnica")},
                                      {"periodo_amostragem", "1"}});
    kit::writeSamples(path + ".dat", kit::sampleRows(3));
    kit::writeResults(path + ".hist");
    return path;
}

Request DocumentTest::generate(const QString &basePath, const QVector<bool> &profiles, const QString &answer,
                               bool pdfViewer)
{
    TestEnv env;
    env.desktop.handles = pdfViewer;
    FixedClock clock(kWrittenAt);
    Clock::install(&clock);
    ScriptedFileDialogs dialogs;
    FileDialogs::install(&dialogs);
    dialogs.answer(answer);
    Request out;
    // The boxes: parentless, with one OK button. (Shown, its only button
    // takes the focus and with it the default role, whatever the call asked
    // for.)
    DialogDriver driver(
        [](QWidget *w) { return qobject_cast<QMessageBox *>(w); },
        [&out](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            const bool shape = !box->parentWidget() && box->standardButtons() == QMessageBox::Ok
                && box->buttons().size() == 1;
            const QString seen = box->windowTitle() + '|' + box->text() + (shape ? "" : "|unexpected box");
            if (box->icon() == QMessageBox::Warning)
                out.warnings << seen;
            else
                out.notes << seen;
            box->button(QMessageBox::Ok)->click();
        });
    Relatorio report;
    out.written = report.generate(basePath, kit::chartPictures(), profiles);
    out.questions = dialogs.requests;
    out.startFolderExists = QFileInfo(LocalPaths::pdfDir()).isDir();
    out.opened = env.desktop.opened;
    return out;
}

void DocumentTest::pageSequence_data()
{
    QTest::addColumn<QVector<bool>>("profiles");
    QTest::addColumn<QVector<int>>("charts"); // profiles of the chart pages, in order

    QTest::newRow("NHO-01") << QVector<bool>{true, false, false} << QVector<int>{0};
    QTest::newRow("NR-15") << QVector<bool>{false, true, false} << QVector<int>{1};
    QTest::newRow("Usuario") << QVector<bool>{false, false, true} << QVector<int>{2};
    QTest::newRow("NHO-01+NR-15") << QVector<bool>{true, true, false} << QVector<int>{0, 1};
    QTest::newRow("NHO-01+Usuario") << QVector<bool>{true, false, true} << QVector<int>{0, 2};
    QTest::newRow("NR-15+Usuario") << QVector<bool>{false, true, true} << QVector<int>{1, 2};
    QTest::newRow("all") << QVector<bool>{true, true, true} << QVector<int>{0, 1, 2};
    QTest::newRow("none") << QVector<bool>{false, false, false} << QVector<int>{};
}

void DocumentTest::pageSequence()
{
    QFETCH(QVector<bool>, profiles);
    QFETCH(QVector<int>, charts);

    const QString file = dir.path() + "/sequence.pdf";
    const Request request = generate(base, profiles, file);

    QCOMPARE(request.questions.size(), 1);
    QCOMPARE(request.questions[0].kind, QStringLiteral("save"));
    QVERIFY(!request.questions[0].parent);
    QCOMPARE(request.questions[0].caption, QString::fromUtf8("Destino do Relatório - PDF"));
    // In the archive's report folder, under the measurement's name.
    QVERIFY2(request.questions[0].dir.endsWith("/Z2registros/Arquivos PDF/MED1.pdf"), qPrintable(request.questions[0].dir));
    QVERIFY(request.startFolderExists);
    QCOMPARE(request.questions[0].filter, QStringLiteral("*.pdf"));
    QVERIFY(request.warnings.isEmpty() && request.notes.isEmpty());
    QCOMPARE(request.opened, QList<QUrl>{QUrl::fromLocalFile(file)});
    QCOMPARE(request.written, file);
    QCOMPARE(pdf::info(file, "Page size"), QStringLiteral("595 x 842 pts (A4)"));
    QVERIFY(reportState().historyPictures.isEmpty() && reportState().bandTitles.isEmpty());

    const pdf::Document doc(file);
    if (charts.isEmpty()) {
        QCOMPARE(doc.pageCount(), 1);
        QVERIFY2(doc.words(0).isEmpty(), qPrintable(doc.pageText(0)));
        return;
    }
    // Page 1, the chart pages, the observations page and one table page.
    QCOMPARE(doc.pageCount(), charts.size() + 3);
    const QString title = QString::fromUtf8("Relatório Dosímetro de Ruído - NVX - 2200 - NVX-0042");
    for (int page = 0; page < doc.pageCount(); ++page) {
        QVERIFY2(doc.hasAt(page, title, 170, 50), qPrintable(doc.where(page, title)));
        // "Página i de n" on the title's line, ending at the rule's end.
        const QString number = QString::fromUtf8("Página %1 de %2").arg(page + 1).arg(doc.pageCount());
        const QVector<pdf::Text> found = doc.find(page, number);
        QVERIFY2(found.size() == 1 && qAbs(found[0].baseline - 50) < 0.25, qPrintable(doc.where(page, number)));
        QVERIFY(qAbs(rightEnd(doc, page, 50) - 550) < 1);
    }
    QVERIFY(doc.hasAt(0, QString::fromUtf8("Identificação:"), 255, 85));
    // When it was written, on page 1 only, at the right of the title's line.
    const QString written = QString::fromUtf8("Relatório gerado em 15/03/2024 14:30");
    QCOMPARE(doc.find(0, written).size(), 1);
    QVERIFY(qAbs(doc.find(0, written)[0].baseline - 85) < 0.25);
    QVERIFY(qAbs(rightEnd(doc, 0, 85) - 550) < 1);
    QVERIFY(!doc.pageText(1).contains("gerado"));

    const char *names[] = {"NHO-01", "NR-15", "Usuário"};
    for (int i = 0; i < charts.size(); ++i) {
        const int page = 1 + i;
        const int p = charts[i];
        const QString name = QString::fromUtf8(names[p]);
        QVERIFY(doc.hasAt(page, QString::fromUtf8("Gráficos"), 255, 90));
        QVERIFY2(doc.hasAt(page, QString::fromUtf8("Histórico de Nível Sonoro - ") + name, 195, 115),
                 qPrintable(doc.pageText(page)));
        QVERIFY(doc.hasAt(page, "Histograma - " + name, 230, 345));
        QVERIFY(doc.hasAt(page, QString::fromUtf8("Nivel de Ruído Médio em Filtro de Oitava - ") + name, 170, 575));

        // Pictures p, 3 + p and 6 + p at their natural size below their titles.
        const QImage rendered = pdf::render(file, page + 1, 72);
        const int tops[] = {125, 355, 585};
        for (int k = 0; k < 3; ++k) {
            for (QPointF inside : {QPointF(11, tops[k] + 1), QPointF(285, tops[k] + 100), QPointF(558, tops[k] + 198)})
                QCOMPARE(kit::pictureIndex(pdf::colourAt(rendered, inside.x(), inside.y())), 3 * k + p);
            QCOMPARE(pdf::colourAt(rendered, 285, tops[k] - 2), QColor(Qt::white));
            QCOMPARE(pdf::colourAt(rendered, 285, tops[k] + 202), QColor(Qt::white));
            QCOMPARE(pdf::colourAt(rendered, 562, tops[k] + 100), QColor(Qt::white));
        }

        // The signature, on the last chart page only.
        const bool last = i == charts.size() - 1;
        QCOMPARE(doc.hasAt(page, QString::fromUtf8("Ana Técnica"), 380, 810), last);
        const QVector<pdf::Segment> lines = pdf::ruledLines(pdf::render(file, page + 1, 144), 144);
        QCOMPARE(lines.contains(pdf::Segment{379.5, 795, 530.5, 795}), last);
        QVERIFY2(lines.contains(pdf::Segment{24.5, 65, 550.5, 65}), qPrintable(pdf::toString(lines)));
    }
    const int observations = 1 + charts.size();
    QVERIFY(doc.hasAt(observations, QString::fromUtf8("Observações:"), 255, 90));
    QVERIFY(doc.hasAt(observations + 1, "Tabela", 267, 90));
}

void DocumentTest::picturesAndFonts()
{
    const QString file = dir.path() + "/pictures.pdf";
    QCOMPARE(generate(base, {true, true, true}, file).opened.size(), 1);

    // The logo in every page header, 300 x 100 pixels drawn into 90 x 30
    // points, stored without loss; the charts are no pictures of pixels but
    // drawings (pageSequence finds them in their places).
    QMap<int, int> logos;
    for (const pdf::Image &image : pdf::images(file)) {
        QCOMPARE(image.encoding, QStringLiteral("image"));
        if (image.width == 300 && image.height == 100 && std::abs(image.xPpi - 240) < 1 && std::abs(image.yPpi - 240) < 1)
            ++logos[image.page];
        else
            QFAIL(qPrintable(QStringLiteral("unexpected picture %1 x %2 on page %3").arg(image.width).arg(image.height).arg(image.page)));
    }
    QCOMPARE(logos, (QMap<int, int>{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}));

    // Regular, bold and italic, all embedded.
    const QStringList fonts = pdf::fonts(file);
    QCOMPARE(fonts.size(), 3);
    for (const QString &line : fonts) {
        const QStringList f = line.split(' ', Qt::SkipEmptyParts);
        QVERIFY2(f.size() >= 7 && f[f.size() - 5] == "yes", qPrintable(line));
    }
    QVERIFY(fonts.filter("Bold").size() == 1 && fonts.filter("Italic").size() == 1);
}

void DocumentTest::destinationName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("no extension") << "plain" << "plain.pdf";
    QTest::newRow("pdf") << "given.pdf" << "given.pdf";
    QTest::newRow("other extension") << "notes.txt" << "notes.txt";
    // A local-file URL must escape what a URL reserves.
    // The temporary file beside it must fit the file system's 255 bytes too.
    QTest::newRow("longest name") << QString(251, 'n') << QString(251, 'n') + ".pdf";
    QTest::newRow("spaces, # and accents") << QString::fromUtf8("Relatório #2 de março") << QString::fromUtf8("Relatório #2 de março.pdf");
}

void DocumentTest::destinationName()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QTemporaryDir out;
    const Request request = generate(base, {true, false, false}, out.path() + '/' + typed);

    const QString file = out.path() + '/' + written;
    QCOMPARE(filesIn(out.path()), QStringList{written});
    QVERIFY(readFile(file).startsWith("%PDF-"));
    QCOMPARE(request.opened.size(), 1);
    QVERIFY(request.opened[0].isLocalFile());
    QCOMPARE(request.opened[0].toLocalFile(), file);
}

void DocumentTest::cancelWritesNothing()
{
    QTemporaryDir cwd;
    const QString before = QDir::currentPath();
    QDir::setCurrent(cwd.path());
    const Request request = generate(base, {true, true, true}, QString()); // a cancelled dialog
    QDir::setCurrent(before);

    QCOMPARE(request.questions.size(), 1);
    QVERIFY(request.opened.isEmpty());
    QVERIFY(request.warnings.isEmpty());
    QCOMPARE(filesIn(cwd.path()), QStringList());
}

void DocumentTest::unopenableDestinationWarns()
{
    const Request request = generate(base, {true, true, true}, dir.path() + "/no-such-folder/report.pdf");

    QCOMPARE(request.warnings, QStringList{QString::fromUtf8("Gerar Relatório|Erro ao gerar relatório")});
    QVERIFY(request.opened.isEmpty());
    QVERIFY(!QFileInfo::exists(dir.path() + "/no-such-folder"));
    QVERIFY(reportState().historyTitles.isEmpty());
}

void DocumentTest::failedWriteKeepsEarlierReport()
{
    QTemporaryDir out;
    const QString file = out.path() + "/report.pdf";
    generate(base, {true, false, false}, file);
    const QByteArray good = readFile(file);
    QVERIFY(good.startsWith("%PDF-"));

    // The second report runs out of room after 4 KiB, as on a full disk.
    Request again;
    {
        FileSizeLimit limit(4096);
        QVERIFY(limit.active());
        again = generate(base, {true, true, true}, file);
    }
    QCOMPARE(again.warnings, QStringList{QString::fromUtf8("Gerar Relatório|Erro ao gerar relatório")});
    QVERIFY(again.opened.isEmpty());
    QCOMPARE(readFile(file), good);
    QCOMPARE(filesIn(out.path()), QStringList{"report.pdf"});
}

void DocumentTest::replacedReportKeepsNoTemporaryFile()
{
    QTemporaryDir out;
    const QString file = out.path() + "/report.pdf";
    QVERIFY(writeFile(file, "an earlier report"));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);

    generate(base, {false, true, false}, file);
    QVERIFY(readFile(file).startsWith("%PDF-"));
    QCOMPARE(filesIn(out.path()), QStringList{"report.pdf"});
    // The replacement keeps the earlier file's permissions.
    QCOMPARE(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOwner),
             QFile::ReadGroup | QFile::WriteOwner);

    // A new file gets the permissions any new file gets here.
    const QString fresh = out.path() + "/fresh.pdf";
    generate(base, {false, true, false}, fresh);
    QVERIFY(writeFile(out.path() + "/plain", "x"));
    QCOMPARE(QFile::permissions(fresh), QFile::permissions(out.path() + "/plain"));
}

void DocumentTest::withoutPdfViewerTheUserLearnsWhereItIs()
{
    QTemporaryDir out;
    const QString file = out.path() + "/report.pdf";
    const Request request = generate(base, {true, false, false}, file, false);
    QCOMPARE(request.opened, QList<QUrl>{QUrl::fromLocalFile(file)});
    QCOMPARE(request.notes.size(), 1);
    QVERIFY2(request.notes[0].startsWith(QString::fromUtf8("Gerar Relatório|")) && request.notes[0].contains(file),
             qPrintable(request.notes[0]));
    QVERIFY(request.warnings.isEmpty());
    QCOMPARE(request.written, file);
    QVERIFY(readFile(file).startsWith("%PDF-"));
}

QTEST_MAIN(DocumentTest)
#include "tst_document.moc"
