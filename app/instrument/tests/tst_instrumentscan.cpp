/*
 * Tests how a list of mounted volumes is scanned for the instrument and how the main window reacts
 * to the result. scanRule feeds tables of volumes to the static InstrumentScan::scan and checks
 * every field of the Outcome. The other slots set env->volumes, which the window's connection
 * check is expected to see. They then call checkInstrumentConnection and read widgets by object
 * name. init builds a fresh TestEnv and two instrument drives before the window, and cleanup
 * destroys the window before the environment, so each slot starts with an unconnected window.
 */
#include "testsupport/dialogdriver.h"
#include "instrument/instrumentscan.h"
#include "shell/widgets/mainwindow.h"
#include "shell/widgets/startup.h"
#include "testsupport/testenv.h"

#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <memory>

// Registering both types lets QTest::addColumn and QFETCH carry them as data-driven columns.
Q_DECLARE_METATYPE(QList<MountedVolume>)
Q_DECLARE_METATYPE(InstrumentScan::Look)

namespace {
// Defaults give a writable, valid, ready volume, so each row spells out only the flag it varies;
// note that the parameters come as readOnly, valid, ready while the aggregate takes valid, ready,
// readOnly, hence the reordering in the body.
MountedVolume vol(const QString &root, const QString &name, bool readOnly = false, bool valid = true, bool ready = true)
{
    return MountedVolume{root, name, valid, ready, readOnly};
}
} // namespace

class InstrumentScanTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void scanRule_data();
    void scanRule();

    void systemDriveFirstConnectsAndRebuilds();
    void instrumentFirstWithTableBuiltDoesNotRebuild();
    void firstWritableOfTwoInstrumentsIsUsed();
    void readOnlyInstrumentIsAbsentButRemembered();
    void noInstrumentGivesDisconnectedLookAndEmptyId();
    void conectarShowsBusyBoxThatClosesItself();
    void instrumentOptionConnects();

private:
    // findChild returns null when no child has that object name.
    QLabel *label(const char *name) { return window->findChild<QLabel *>(name); }
    // The label holds the identifier with an "ID: " prefix, so an empty identifier reads "ID: ".
    QString id() { return label("label_IdEquipamento")->text(); }
    // The model is looked up afresh on each call because a rebuild replaces it; tests compare
    // these pointers to tell whether a rebuild happened.
    QAbstractItemModel *model() { return window->findChild<QTableView *>("tableView")->model(); }

    // Held in unique_ptr so cleanup can choose the order of destruction.
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<MainWindow> window;
    // Roots of the two instrument drives that init creates, with identifiers ending 00001 and
    // 00002.
    QString driveA, driveB;
};

void InstrumentScanTest::init()
{
    // The environment and its drives must exist before the window is built, because the window is
    // created against them.
    env.reset(new TestEnv);
    driveA = makeInstrumentDrive(env->path("driveA"), "nvx2200_01_00001");
    driveB = makeInstrumentDrive(env->path("driveB"), "nvx2200_01_00002");
    window.reset(new MainWindow(nullptr));
}

// The window goes first so that nothing of it outlives the environment it was built on.
void InstrumentScanTest::cleanup()
{
    window.reset();
    env.reset();
}

// root is null when the scan saw no instrument root; sawOther records whether a non-instrument
// volume came before the scan stopped.
void InstrumentScanTest::scanRule_data()
{
    using L = InstrumentScan::Look;
    QTest::addColumn<QList<MountedVolume>>("volumes");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("root");
    QTest::addColumn<bool>("sawOther");
    QTest::addColumn<L>("look");

    const MountedVolume sys = vol("/", "system");
    // An empty list sees nothing, so the look stays Unchanged instead of turning Disconnected.
    QTest::newRow("none") << QList<MountedVolume>{} << false << QString() << false << L::Unchanged;
    QTest::newRow("system only") << QList<MountedVolume>{sys} << false << QString() << true << L::Disconnected;
    QTest::newRow("system, instrument") << QList<MountedVolume>{sys, vol("/i", "NVX2200")} << true << "/i" << true << L::Connected;
    // Once a writable instrument is found the scan stops, so the system volume after it is never
    // seen and sawOther stays false.
    QTest::newRow("instrument first stops the scan")
        << QList<MountedVolume>{vol("/i", "NVX2200"), sys} << true << "/i" << false << L::Connected;
    QTest::newRow("two instruments") << QList<MountedVolume>{vol("/a", "NVX2200"), vol("/b", "NVX2200")} << true << "/a" << false << L::Connected;
    // A read-only instrument is passed over and the next writable one supplies the root.
    QTest::newRow("read-only, then writable")
        << QList<MountedVolume>{vol("/a", "NVX2200", true), vol("/b", "NVX2200")} << true << "/b" << false << L::Connected;
    // Only the exact name counts: lower case or a trailing space makes the volume an ordinary one,
    // so the result is Disconnected.
    QTest::newRow("letter case") << QList<MountedVolume>{vol("/i", "nvx2200"), vol("/j", "NVX2200 ")} << false << QString() << true << L::Disconnected;
    // A read-only instrument alone still reports its root, but with no other volume seen the look
    // stays Unchanged.
    QTest::newRow("read-only only") << QList<MountedVolume>{vol("/i", "NVX2200", true)} << false << "/i" << false << L::Unchanged;
    QTest::newRow("read-only, then system")
        << QList<MountedVolume>{vol("/i", "NVX2200", true), sys} << false << "/i" << true << L::Disconnected;
    // Volumes that are not ready or not valid are counted as other volumes, not as instruments.
    QTest::newRow("not ready") << QList<MountedVolume>{vol("/i", "NVX2200", false, true, false)} << false << QString() << true << L::Disconnected;
    QTest::newRow("not valid") << QList<MountedVolume>{vol("/i", "NVX2200", false, false, true)} << false << QString() << true << L::Disconnected;
}

void InstrumentScanTest::scanRule()
{
    QFETCH(QList<MountedVolume>, volumes);
    QFETCH(bool, connected);
    QFETCH(QString, root);
    QFETCH(bool, sawOther);
    QFETCH(InstrumentScan::Look, look);

    // rootSeen is checked against whether the expected root is null, so an empty but non-null root
    // would count as seen.
    const InstrumentScan::Outcome out = InstrumentScan::scan(volumes);
    QCOMPARE(out.connected, connected);
    QCOMPARE(out.rootSeen, !root.isNull());
    QCOMPARE(out.root, root);
    QCOMPARE(out.sawOtherVolume, sawOther);
    QCOMPARE(out.look, look);
}

void InstrumentScanTest::systemDriveFirstConnectsAndRebuilds()
{
    env->volumes = {vol("/", "system"), vol(driveA, "NVX2200")};
    // The system volume comes before the instrument here, which the later check relies on to force
    // a rebuild.
    QVERIFY(window->checkInstrumentConnection());
    QAbstractItemModel *first = model();
    QVERIFY(first);
    // Five columns and no rows: the new drive holds no measurements to list.
    QCOMPARE(first->columnCount(), 5);
    QCOMPARE(first->rowCount(), 0);
    QVERIFY(!window->session().isStale());

    // The download button and configure tool button are checked for their connected look.
    auto *baixar = window->findChild<QPushButton *>("pushButton_BaixarTudo");
    auto *configurar = window->findChild<QToolButton *>("toolButton_Configurar");
    QVERIFY(baixar->isEnabled());
    // When connected, the download button gets a red style with a darker pressed state.
    QCOMPARE(baixar->styleSheet(), QString("QPushButton{ color:white; border-radius: 10px; background-color: rgb(230, 0, 0); }"
                                           "QPushButton:pressed{ background-color: rgb(150, 0, 0);}"));
    QCOMPARE(label("label_Status")->text(), QString("Conectado"));
    QVERIFY(configurar->isEnabled());
    QCOMPARE(configurar->styleSheet(), QString("background-color: rgb(230, 0, 0); "));
    QVERIFY(window->findChild<QAction *>("actionConfigurar")->isEnabled());
    QCOMPARE(window->findChild<QStatusBar *>("statusBar")->currentMessage(), QString("Dispositivo conectado"));
    QCOMPARE(id(), QString("ID: nvx2200_01_00001"));

    // The system drive marks the table stale on every check.
    QVERIFY(window->checkInstrumentConnection());
    // The second check rebuilds again, so the model pointer changes.
    QVERIFY(model() != first);
}

void InstrumentScanTest::instrumentFirstWithTableBuiltDoesNotRebuild()
{
    // The instrument is listed before the system volume, the reverse of the previous test.
    env->volumes = {vol(driveA, "NVX2200"), vol("/", "system")};
    // The first check still builds, because the table starts stale.
    QVERIFY(window->checkInstrumentConnection());  // stale at start: builds
    QAbstractItemModel *built = model();
    QCOMPARE(id(), QString("ID: nvx2200_01_00001"));

    // The instrument's configuration file now holds a different identifier.
    writeFile(driveA + "/NVX2200/config_nvx2200.cfg", "changed_id\r\n");
    QVERIFY(window->checkInstrumentConnection());
    // Without a rebuild the same model stays in place, and the identifier is not reread.
    QCOMPARE(model(), built);
    QCOMPARE(id(), QString("ID: nvx2200_01_00001"));  // not read again
}

void InstrumentScanTest::firstWritableOfTwoInstrumentsIsUsed()
{
    // Order: system, read-only A, writable B, writable A. B is the first writable instrument, so
    // the scan stops there and never reaches the later writable A.
    env->volumes = {vol("/", "system"), vol(driveA, "NVX2200", true), vol(driveB, "NVX2200"), vol(driveA, "NVX2200")};
    QVERIFY(window->checkInstrumentConnection());
    QCOMPARE(id(), QString("ID: nvx2200_01_00002"));
}

void InstrumentScanTest::readOnlyInstrumentIsAbsentButRemembered()
{
    env->volumes = {vol("/", "system"), vol(driveA, "NVX2200", true)};
    // A read-only instrument counts as absent, so the check returns false and the connected
    // widgets are disabled.
    QVERIFY(!window->checkInstrumentConnection());
    QCOMPARE(label("label_Status")->text(), QString("Desconectado"));
    QVERIFY(!window->findChild<QPushButton *>("pushButton_BaixarTudo")->isEnabled());
    // Its root is kept, so the rebuild reads the write-protected instrument.
    QCOMPARE(id(), QString("ID: nvx2200_01_00001"));
}

void InstrumentScanTest::noInstrumentGivesDisconnectedLookAndEmptyId()
{
    // First connect to drive A so that a last root is remembered.
    env->volumes = {vol(driveA, "NVX2200")};
    QVERIFY(window->checkInstrumentConnection());
    // The lower-case name does not match and the system volume is seen, so the window turns
    // disconnected.
    env->volumes = {vol("/", "system"), vol(driveB, "nvx2200")};
    QVERIFY(!window->checkInstrumentConnection());
    QCOMPARE(label("label_Status")->text(), QString("Desconectado"));
    QCOMPARE(window->findChild<QStatusBar *>("statusBar")->currentMessage(), QString("Dispositivo desconectado"));
    QVERIFY(!window->findChild<QAction *>("actionConfigurar")->isEnabled());
    // The stale table is rebuilt from the last root, still there in this test.
    QCOMPARE(id(), QString("ID: nvx2200_01_00001"));

    // Unplugged: the last root is gone and the identifier empties.
    QDir(driveA).removeRecursively();
    // With drive A removed, the rebuild from the last root finds nothing: the identifier empties
    // and the table has no rows.
    QVERIFY(!window->checkInstrumentConnection());
    QCOMPARE(id(), QString("ID: "));
    QCOMPARE(model()->rowCount(), 0);
}

void InstrumentScanTest::conectarShowsBusyBoxThatClosesItself()
{
    env->volumes = {vol("/", "system"), vol(driveB, "NVX2200")};
    // QPointer becomes null when the box deletes itself, which the final wait relies on.
    QPointer<QMessageBox> box;
    QString busyText;
    bool busyModal = true;
    int busyButtons = -1;
    Qt::WindowFlags busyFlags;
    // The box has no parent, so it is found among the top-level widgets by its "Conectar" title.
    window->findChild<QPushButton *>("pushButton_2")->click();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *b = qobject_cast<QMessageBox *>(w); b && b->windowTitle() == "Conectar")
            box = b;
    QVERIFY(box);
    // The box's properties are read straight after the click returns, while it is still up.
    busyText = box->text();
    busyModal = box->isModal();
    busyButtons = box->buttons().size();
    busyFlags = box->windowFlags();

    QCOMPARE(busyText, QString("Dispositivo conectado!"));
    // The box is not modal, so the click returns while the box is still on screen.
    QVERIFY(!busyModal);
    QCOMPARE(busyButtons, 1);
    QCOMPARE(box->buttons().first(), box->button(QMessageBox::Ok));
    // A title bar and nothing else; Qt adds the Window type to a parentless widget.
    QCOMPARE(busyFlags & ~Qt::WindowType_Mask, Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The box is black text on the default background, with no icon.
    QCOMPARE(box->styleSheet(), QString("color:black"));
    QCOMPARE(box->icon(), QMessageBox::NoIcon);
    // The connection made by the click reads drive B's identifier.
    QCOMPARE(id(), QString("ID: nvx2200_01_00002"));
    // It clicks itself after 1500 ms and deletes itself.
    QTRY_VERIFY_WITH_TIMEOUT(box.isNull(), 5000);
}

void InstrumentScanTest::instrumentOptionConnects()
{
    // dosedesk --data-dir D --instrument R, then "Conectar".
    const StartupOptions options = Startup::parseOptions({"dosedesk", "--data-dir", env->path("data"), "--instrument", driveB});
    // Parses command-line options that name a data folder and an instrument root, and applies them
    // before any window exists.
    Startup::applyOptions(options);
    // Only the system volume is mounted, so a connection can only come from the --instrument
    // option.
    env->volumes = {vol("/", "system")};
    MainWindow w(nullptr);
    // The data folder named by the option already holds the profile folder at this point.
    QVERIFY(QDir(env->path("data/Z2registros/Perfil")).exists());
    w.findChild<QPushButton *>("pushButton_2")->click();
    QCOMPARE(w.findChild<QLabel *>("label_Status")->text(), QString("Conectado"));
    QCOMPARE(w.findChild<QLabel *>("label_IdEquipamento")->text(), QString("ID: nvx2200_01_00002"));
}

QTEST_MAIN(InstrumentScanTest)
#include "tst_instrumentscan.moc"
