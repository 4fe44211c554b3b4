/*
 * Runs the application in demo mode against a fresh temporary data folder and checks the demo
 * instrument it provides. DemoInstrument::ensure builds a folder of NVX2200 measurements under the
 * data folder, and the main window connects to it as it would to a real instrument. init applies
 * the command-line options with --demo before each test, and cleanup drops the TestEnv, so no test
 * sees another's files or volumes. The content checks load each header together with its .dat and
 * .hist siblings through Medicao, and compare the stored results with Recomputation.
 */
#include "data/medicao.h"
#include "data/recomputation.h"
#include "instrument/demoinstrument.h"
#include "testsupport/dialogdriver.h"
#include "instrument/instrumentrecords.h"
#include "instrument/instrumentscan.h"
#include "shell/widgets/mainwindow.h"
#include "shell/widgets/startup.h"
#include "testsupport/testenv.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <memory>

class DemoTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void demoDriveIsMadeOnceAndPresentedAsAnInstrument();
    void demoNeverTouchesRealDrives();
    void demoMeasurementsGiveChartsWorthLookingAt();
    void demoResultsAreTheTimeHistorysAtPrintedPrecision();

private:
    std::unique_ptr<TestEnv> env;
    QString data;
};

void DemoTest::init()
{
    env.reset(new TestEnv);
    data = env->path("data");
    // The options go through the same parse-and-apply path as a real start, so the demo mode and
    // data folder hold for every test body below.
    Startup::applyOptions(Startup::parseOptions({"dosedesk", "--data-dir", data, "--demo"}));
}

void DemoTest::demoMeasurementsGiveChartsWorthLookingAt()
{
    const QString folder = DemoInstrument::ensure() + "/NVX2200";
    const QStringList heads = QDir(folder).entryList({"*.head"}, QDir::Files);
    QVERIFY(!heads.isEmpty());
    int withObservations = 0;
    QSet<QString> serials;
    for (const QString &head : heads) {
        // chopped(5) drops the five characters of ".head", leaving the shared base name of the
        // three files.
        const QString base = folder + "/" + head.chopped(5);
        Medicao m;
        QVERIFY(m.readHeader(base + ".head"));
        QVERIFY(m.readSamples(base + ".dat"));
        QVERIFY(m.readResults(base + ".hist"));
        // More than one character after trimming, so a blank or one-letter company or sector
        // fails, named by its header.
        QVERIFY2(m.empresa_avaliada().trimmed().size() > 1 && m.setor().trimmed().size() > 1, qPrintable(head));
        withObservations += m.observacoes().trimmed().size() > 1;
        serials.insert(m.numero_serial_equipamento());
        // Quiet and loud stretches while measuring.
        const QVector<QString> levels = m.amostra_leq_nho(), pauses = m.amostra_pausa();
        int quiet = 0, loud = 0;
        for (int i = 0; i < levels.size(); ++i) {
            // Samples whose pause cell is "-" are skipped, so only the stretches while measuring
            // count toward quiet and loud.
            if (pauses.at(i) == "-")
                continue;
            // A sample at 80 counts as neither: quiet means below 78, loud above 88, and each
            // measurement needs at least one of each.
            quiet += levels.at(i).toDouble() < 78;
            loud += levels.at(i).toDouble() > 88;
        }
        QVERIFY2(quiet > 0 && loud > 0, qPrintable(head));
        QCOMPARE(m.freq().size(), 12); // eleven bands and the placeholder
        QCOMPARE(m.ruido().size(), 12);
    }
    QVERIFY(withObservations >= 2);
    // One instrument: one serial number, the one its identifier ends in.
    QCOMPARE(serials.size(), 1);
    // The same suffix ends the identifier shown on the status label in the connection test.
    QVERIFY2(serials.values().first().endsWith("02718"), qPrintable(serials.values().first()));
    // All but one have a pause.
    int paused = 0;
    for (const QString &head : heads) {
        Medicao m;
        m.readSamples(folder + "/" + head.chopped(5) + ".dat");
        paused += m.amostra_pausa().contains("-");
    }
    // A measurement counts as paused when any of its pause cells is "-", so exactly one of the set
    // has none.
    QCOMPARE(paused, heads.size() - 1);
}

void DemoTest::demoResultsAreTheTimeHistorysAtPrintedPrecision()
{
    // Every stored result is what the usual definitions give from the
    // stored samples, printed as the instrument prints it.
    const QString folder = DemoInstrument::ensure() + "/NVX2200";
    const QStringList heads = QDir(folder).entryList({"*.head"}, QDir::Files);
    // An exact count, not the lower bound of the connection test, so every demo measurement is
    // checked.
    QCOMPARE(heads.size(), 6);
    for (const QString &head : heads) {
        const QString base = folder + "/" + head.chopped(5);
        Medicao m;
        QVERIFY(m.readHeader(base + ".head") && m.readSamples(base + ".dat") && m.readResults(base + ".hist"));
        const Recomputation::Result r = Recomputation::compute(m, m);
        // Three profiles, each with every quantity; the failure message names the header, the
        // profile, the quantity's key and both strings.
        for (int p = 0; p < 3; ++p) {
            for (int q = 0; q < Recomputation::QuantityCount; ++q) {
                const auto quantity = Recomputation::Quantity(q);
                const QString stored = Recomputation::stored(m, quantity, p);
                // Comparing the printed forms, not the numbers, allows rounding differences that
                // the instrument's precision hides.
                const QString recomputed = Recomputation::shown(quantity, r.profiles[p].values[q]);
                QVERIFY2(stored == recomputed, qPrintable(QStringLiteral("%1 profile %2 %3: %4 stored, %5 recomputed")
                                                              .arg(head).arg(p)
                                                              .arg(Recomputation::keys().at(q), stored, recomputed)));
            }
        }
    }
}

void DemoTest::cleanup()
{
    env.reset();
}

void DemoTest::demoDriveIsMadeOnceAndPresentedAsAnInstrument()
{
    const QString folder = data + "/demo-instrument/NVX2200";
    // The demo drive lives inside the data folder given by --data-dir in init.
    QCOMPARE(DemoInstrument::root(), data + "/demo-instrument");
    const QStringList heads = QDir(folder).entryList({"*.head"}, QDir::Files);
    QVERIFY(heads.size() >= 5);
    for (const QString &h : heads) {
        const QString base = h.left(h.indexOf('.'));
        QVERIFY(QFile::exists(folder + "/" + base + ".dat"));
        QVERIFY(QFile::exists(folder + "/" + base + ".hist"));
    }
    QVERIFY(QFile::exists(folder + "/config_nvx2200.cfg"));
    QVERIFY(Startup::restartArguments().contains("--demo"));

    MainWindow w(nullptr);
    // Clicking this button is expected to make the window connect; the status text, identifier
    // label and table are read afterwards.
    w.findChild<QPushButton *>("pushButton_2")->click();
    QCOMPARE(w.findChild<QLabel *>("label_Status")->text(), QString("Conectado"));
    QCOMPARE(w.findChild<QLabel *>("label_IdEquipamento")->text(), QString("ID: nvx2200_01_02718"));
    QCOMPARE(w.findChild<QTableView *>("tableView")->model()->rowCount(), heads.size());

    // What the user did to it stays: the drive is made only once.
    QFile::remove(folder + "/" + heads.first());
    DemoInstrument::ensure();
    // ensure does not rebuild an existing drive, so a header the user removed stays removed.
    QCOMPARE(QDir(folder).entryList({"*.head"}, QDir::Files).size(), heads.size() - 1);
}

void DemoTest::demoNeverTouchesRealDrives()
{
    const QString real = makeInstrumentDrive(env->path("real"), "real_instrument");
    writeFile(real + "/NVX2200/REAL.head", "nome_da_medicao;REAL;\r\n");
    // A mounted volume that looks like an instrument, outside the demo drive, with a header of its
    // own.
    env->volumes = {MountedVolume{real, "NVX2200", true, true, false}};
    // A platform list with a real instrument on it, then --demo.
    MountedVolumes::install(&env->listedVolumes);
    // Before --demo is applied again, the installed list reports two volumes.
    QCOMPARE(MountedVolumes::list().size(), 2);
    Startup::applyOptions(Startup::parseOptions({"dosedesk", "--data-dir", data, "--demo"}));

    // After --demo, one volume remains, and the window still connects with the demo identifier.
    QCOMPARE(MountedVolumes::list().size(), 1);
    MainWindow w(nullptr);
    QVERIFY(w.checkInstrumentConnection());
    QCOMPARE(w.findChild<QLabel *>("label_IdEquipamento")->text(), QString("ID: nvx2200_01_02718"));

    // The driver answers the confirmation box matched by that text by clicking "Sim"; fired()
    // confirms that the box appeared.
    auto driver = DialogDriver::on<QMessageBox>([](QMessageBox *box) {
        for (QAbstractButton *b : box->buttons())
            if (b->text() == "Sim")
                b->click();
    }, "Deletar todos os dados");
    w.findChild<QAction *>("actionDeletar_Tudo")->trigger();
    QVERIFY(driver->fired());
    QVERIFY(QDir(data + "/demo-instrument/NVX2200").entryList({"*.head"}, QDir::Files).isEmpty());
    // Deleting everything empties the demo folder but leaves the real drive's header in place.
    QVERIFY(QFile::exists(real + "/NVX2200/REAL.head"));
}

QTEST_MAIN(DemoTest)
#include "tst_demo.moc"
