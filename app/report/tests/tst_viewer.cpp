// "Gerar Relatorio" in the viewer, driven as a user drives it, and the same
// report from dosedesk-cli: one code path, so the same pages.
#include "cli/tests/clirun.h"
#include "data/fixtures.h"
#include "report/tests/pdfreadback.h"
#include "stand-ins/file-dialogs/scriptedfiledialogs.h"
#include "testsupport/testenv.h"
#include "viewer/widgets/medidas.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTableView>
#include <QTest>

class ViewerReportTest : public QObject
{
    Q_OBJECT

private slots:
    void sameReportFromViewerAndCommandLine();
};

void ViewerReportTest::sameReportFromViewerAndCommandLine()
{
    TestEnv env;
    ScriptedFileDialogs dialogs;
    FileDialogs::install(&dialogs);

    Fixtures::MeasurementOptions options;
    options.seed = 7;
    options.samples = 300;
    options.identification = true;
    options.observacoes = QString::fromUtf8("Ruído de prensas.\nProtetor tipo concha.");
    const QString stored = Fixtures::writeMeasurement(env.path("Z2registros"), options);
    QVERIFY(!stored.isEmpty());

    Medidas viewer;
    viewer.resize(1000, 671);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QTest::mouseClick(viewer.findChild<QPushButton *>("pushButton_Sincronizar"), Qt::LeftButton);
    QTRY_VERIFY(!viewer.isListing());  // the listing runs off the GUI thread
    auto *table = viewer.findChild<QTableView *>("tableView");
    QCOMPARE(table->model()->rowCount(), 1);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, 1)).center());
    viewer.findChild<QCheckBox *>("checkBox_nr")->setChecked(false);
    auto *report = viewer.findChild<QPushButton *>("pushButton_GerarPDF");
    QVERIFY(report->isEnabled());

    // Cancelled: nothing written, nothing opened.
    QTest::mouseClick(report, Qt::LeftButton);
    QCOMPARE(dialogs.requests.size(), 1);
    QCOMPARE(dialogs.requests[0].caption, QString::fromUtf8("Destino do Relatório - PDF"));
    QVERIFY(env.desktop.opened.isEmpty());

    // Answered with a name without extension: ".pdf" is added, the PDF
    // opened, and the status bar says where it went.
    QTemporaryDir out;
    dialogs.answer(out.filePath("from viewer"));
    QTest::mouseClick(report, Qt::LeftButton);
    const QString fromViewer = out.filePath("from viewer.pdf");
    QCOMPARE(env.desktop.opened, QList<QUrl>{QUrl::fromLocalFile(fromViewer)});
    QCOMPARE(viewer.findChild<QStatusBar *>("statusbar")->currentMessage(),
             QString::fromUtf8("Relatório salvo em ") + fromViewer);

    const QString fromCli = out.filePath("from cli.pdf");
    QProcess p;
    p.start(QStringLiteral(DOSEDESK_CLI), {"report", stored, "--profiles", "nho,usuario", "--out", fromCli});
    const Run r = finish(p);
    QVERIFY2(r.code == 0, r.err.constData());

    // Every page: the same texts at the same places, the same pictures.
    const pdf::Document viewerDoc(fromViewer);
    const pdf::Document cliDoc(fromCli);
    QCOMPARE(viewerDoc.pageCount(), 1 + 2 + 1 + 2);
    QCOMPARE(cliDoc.pageCount(), viewerDoc.pageCount());
    // The minute each was written may differ: that one line is compared
    // without its date and time.
    auto layout = [](const pdf::Document &doc, int page) {
        return doc.layout(page).replace(QRegularExpression("^(\\S+ 85\\.00) [0-9/:]+$", QRegularExpression::MultilineOption),
                                        "\\1 <when>");
    };
    QVERIFY(viewerDoc.pageText(0).contains(QString::fromUtf8("Relatório gerado em")));
    for (int page = 0; page < viewerDoc.pageCount(); ++page)
        QCOMPARE(layout(cliDoc, page), layout(viewerDoc, page));
    QVERIFY(viewerDoc.hasAt(3, QString::fromUtf8("Protetor tipo concha."), 50, 140));
    const QVector<pdf::Image> viewerImages = pdf::images(fromViewer);
    const QVector<pdf::Image> cliImages = pdf::images(fromCli);
    QCOMPARE(cliImages.size(), viewerImages.size());
    for (int i = 0; i < viewerImages.size(); ++i) {
        QCOMPARE(cliImages[i].page, viewerImages[i].page);
        QCOMPARE(QSize(cliImages[i].width, cliImages[i].height), QSize(viewerImages[i].width, viewerImages[i].height));
    }
    // The charts themselves: the viewer's plots and the off-screen ones draw alike.
    for (int page : {2, 3})
        QCOMPARE(pdf::render(fromCli, page, 72), pdf::render(fromViewer, page, 72));
}

QTEST_MAIN(ViewerReportTest)
#include "tst_viewer.moc"
