/*
 * Each case builds MainWindow against a fresh TestEnv and finds its widgets and actions by object
 * name. The environment's data folder, mounted volumes and recorded desktop openings take the
 * place of the system's. Dialogs the window opens are answered by DialogDriver handlers registered
 * before the triggering action. Results are read back from the widgets, from the data folder, or
 * from what the environment recorded.
 */
#include "testsupport/dialogdriver.h"
#include "instrument/instrumentscan.h"
#include "shell/widgets/mainwindow.h"
#include "viewer/widgets/medidas.h"
#include "shell/widgets/sobre.h"
#include "testsupport/testenv.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMetaMethod>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <memory>

class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everySlotIsBoundToItsWidget();
    void initialLookBeforeAnyCheck();
    void firstStartCreatesLocalFolders();
    void menusInOrder();
    void recordsAndBackKeepTheWindowAsItWas();
    void aboutDialogIsTheSameEachTime();
    void configureWhileDisconnectedExplains();
    void evaluatorRadioButtonsOnlySelect();
    void selectedEvaluatorShows();
    void manualOpensTheProductPage();

private:
    std::unique_ptr<TestEnv> env;
};

void MainWindowTest::init()
{
    env.reset(new TestEnv);
}

void MainWindowTest::cleanup()
{
    env.reset();
}

// Renders an icon at 64×64 in one fixed format so two icons can be compared pixel by pixel with
// QImage equality.
static QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(QSize(64, 64)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Captures every message logged while a window is built and destroyed, and fails on any from
// connectSlotsByName. It then compares the exact slot list in meta-object order, so a renamed,
// added or removed slot is caught.
void MainWindowTest::everySlotIsBoundToItsWidget()
{
    // A slot whose object name or signal is misspelt is never called; Qt
    // only says so in a warning while the form is set up.
    QStringList warnings;
    // The handler is a capture-less lambda converted to a function pointer, so it can reach the
    // local list only through this static pointer.
    static QStringList *sink;
    sink = &warnings;
    QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &msg) {
        sink->append(msg);
    });
    {
        // Scoped so the window is destroyed before the previous handler is restored, and any
        // warnings from teardown are captured too.
        MainWindow w(nullptr);
    }
    qInstallMessageHandler(previous);
    for (const QString &msg : warnings)
        QVERIFY2(!msg.contains("connectSlotsByName"), qPrintable(msg));

    // The slots in the order the meta-object lists them.
    const QStringList expected{
        "onTableClicked", "on_actionAdicionar_Perfil_triggered", "on_toolButton_Registros_clicked",
        "on_actionSair_triggered", "on_actionImportar_triggered", "on_actionManual_triggered",
        "on_pushButton_Manual_clicked", "on_pushButton_BaixarTudo_clicked", "on_actionRegistros_triggered",
        "on_actionConfigurar_triggered", "on_toolButton_Configurar_clicked", "on_actionSobre_triggered",
        "on_actionDeletar_Tudo_triggered", "on_pushButton_clicked", "on_radioButton_usuario1_clicked",
        "on_radioButton_usuario2_clicked", "on_actionExportar_triggered", "on_pushButton_2_clicked",
        "on_actionMudar_Idioma_triggered", "on_actionAtualizar_Firmware_triggered"};
    const QMetaObject &mo = MainWindow::staticMetaObject;
    QStringList found;
    // Starting at methodOffset skips the slots inherited from base classes and leaves only
    // MainWindow's own.
    for (int i = mo.methodOffset(); i < mo.methodCount(); ++i)
        if (mo.method(i).methodType() == QMetaMethod::Slot)
            found << QString::fromLatin1(mo.method(i).name());
    QCOMPARE(found, expected);
}

// Before any connection check the window looks disconnected: download and configure are greyed and
// disabled, configure shows its off icon, the first evaluator is selected, and there is no table
// model or status message.
void MainWindowTest::initialLookBeforeAnyCheck()
{
    MainWindow w(nullptr);
    auto *baixar = w.findChild<QPushButton *>("pushButton_BaixarTudo");
    auto *configurar = w.findChild<QToolButton *>("toolButton_Configurar");
    QVERIFY(!baixar->isEnabled());
    QCOMPARE(baixar->styleSheet(), QString("color:white;\nborder-radius: 10px;\nbackground-color: rgb(176, 176, 176);"));
    QCOMPARE(w.findChild<QLabel *>("label_Status")->text(), QString("Desconectado"));
    QVERIFY(!configurar->isEnabled());
    QCOMPARE(configurar->styleSheet(), QString("background-color: rgb(176, 176, 176);"));
    QCOMPARE(iconImage(configurar->icon()), iconImage(QIcon(":/imagens/icons/ICON_CONFIG2_off.png")));
    QVERIFY(!w.findChild<QAction *>("actionConfigurar")->isEnabled());
    QVERIFY(w.findChild<QRadioButton *>("radioButton_usuario1")->isChecked());
    QVERIFY(!w.findChild<QTableView *>("tableView")->model());
    QVERIFY(w.findChild<QStatusBar *>("statusBar")->currentMessage().isEmpty());
    // Only what the connection state governs is disabled.
    for (const char *name : {"actionImportar", "actionExportar", "actionDeletar_Tudo", "actionRegistros", "actionMudar_Idioma"})
        QVERIFY2(w.findChild<QAction *>(name)->isEnabled(), name);
}

void MainWindowTest::firstStartCreatesLocalFolders()
{
    // The data folder must start empty, so the folders found afterwards must have been created by
    // the constructor.
    QVERIFY(QDir(env->appDir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    MainWindow w(nullptr);
    QVERIFY(QDir(env->path("Z2registros")).exists());
    QVERIFY(QDir(env->path("Z2registros/Arquivos PDF")).exists());
    QVERIFY(QDir(env->path("Z2registros/Perfil")).exists());
    // A second start finds them and leaves their content alone.
    QVERIFY(writeFile(env->path("Z2registros/Perfil/keep"), "x"));
    MainWindow again(nullptr);
    QCOMPARE(readFile(env->path("Z2registros/Perfil/keep")), QByteArray("x"));
}

void MainWindowTest::menusInOrder()
{
    MainWindow w(nullptr);
    // Lists a menu's actions by object name with '|' for each separator, so order and separators
    // are compared as one list.
    const auto entries = [&](const char *menu) {
        QStringList names;
        for (QAction *a : w.findChild<QMenu *>(menu)->actions())
            names << (a->isSeparator() ? QString("|") : a->objectName());
        return names;
    };
    QStringList bar;
    for (QAction *a : w.findChild<QMenuBar *>("menuBar")->actions())
        bar << a->text();
    QCOMPARE(bar, (QStringList{"Arquivo", "Ferramentas", "Sobre"}));
    QCOMPARE(entries("menuFile"), (QStringList{"actionImportar", "actionExportar", "|", "actionSair"}));
    QCOMPARE(entries("menuFerramentas"), (QStringList{"actionAdicionar_Perfil", "actionRegistros", "actionConfigurar",
                                                      "actionDeletar_Tudo", "actionMudar_Idioma", "actionAtualizar_Firmware"}));
    QCOMPARE(entries("menuSobre"), (QStringList{"actionManual", "|", "actionSobre"}));
}

void MainWindowTest::recordsAndBackKeepTheWindowAsItWas()
{
    const QString drive = makeInstrumentDrive(env->path("drive"), "nvx2200_01_00042");
    env->volumes = {MountedVolume{drive, "NVX2200", true, true, false}};

    QStackedWidget stack;
    // Once added, both pages are owned by the stack and deleted with it at scope end; each page is
    // given the stack so it can switch to the other.
    auto *w = new MainWindow(nullptr);
    auto *viewer = new Medidas(nullptr);
    stack.addWidget(w);
    w->setPageStack(&stack);
    stack.addWidget(viewer);
    viewer->setPageStack(&stack);

    // The explicit check fills the table from the drive before the viewer is opened.
    QVERIFY(w->checkInstrumentConnection());
    QAbstractItemModel *model = w->findChild<QTableView *>("tableView")->model();
    QVERIFY(model);

    QTest::mouseClick(w->findChild<QToolButton *>("toolButton_Registros"), Qt::LeftButton);
    QCOMPARE(stack.currentIndex(), 1);
    // Removing the volume before going back shows that returning does not rerun the check: the
    // same model, the connected status and the instrument id all remain.
    env->volumes.clear();  // unplugged while the viewer is open
    QTest::mouseClick(viewer->findChild<QToolButton *>("voltarMenu"), Qt::LeftButton);
    QCOMPARE(stack.currentIndex(), 0);

    QCOMPARE(w->findChild<QTableView *>("tableView")->model(), model);
    QCOMPARE(w->findChild<QLabel *>("label_Status")->text(), QString("Conectado"));
    QCOMPARE(w->findChild<QLabel *>("label_IdEquipamento")->text(), QString("ID: nvx2200_01_00042"));
}

// Triggering about twice must reuse one non-modal about window. After it is hidden, the second
// trigger shows the same object and no second visible instance appears.
void MainWindowTest::aboutDialogIsTheSameEachTime()
{
    MainWindow w(nullptr);
    QAction *about = w.findChild<QAction *>("actionSobre");
    about->trigger();
    sobre *shown = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *s = qobject_cast<sobre *>(top); s && s->isVisible())
            shown = s;
    QVERIFY(shown);
    QVERIFY(!shown->isModal());
    QVERIFY(!(shown->windowFlags() & Qt::WindowContextHelpButtonHint));
    QCOMPARE(shown->windowTitle(), QString("Sobre"));
    QCOMPARE(shown->size(), QSize(430, 423));
    QCOMPARE(shown->findChild<QLabel *>("label_10")->text(), QString::fromUtf8("Software de gestão do Dosímetro - Versão 6.0v"));
    shown->hide();
    about->trigger();
    QVERIFY(shown->isVisible());
    int visibleAbouts = 0;
    for (QWidget *top : QApplication::topLevelWidgets())
        visibleAbouts += qobject_cast<sobre *>(top) && top->isVisible();
    QCOMPARE(visibleAbouts, 1);
    // Hidden at the end so the window does not stay visible into later cases.
    shown->hide();
}

void MainWindowTest::configureWhileDisconnectedExplains()
{
    MainWindow w(nullptr);
    QString text;
    // The handler requires the box to offer OK alone, records its text and clicks OK.
    auto driver = DialogDriver::on<QMessageBox>([&](QMessageBox *box) {
        text = box->text();
        QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        box->button(QMessageBox::Ok)->click();
    }, "Configurar Instrumento");
    // The action is disabled in this look, but trigger() still fires it, as
    // when the instrument was removed after the last check.
    w.findChild<QAction *>("actionConfigurar")->trigger();
    QVERIFY(driver->fired());
    QCOMPARE(text, QString::fromUtf8("Equipamento desconectado.\nNão é possivel configurar o instrumento"));
    QCOMPARE(w.findChild<QLabel *>("label_Status")->text(), QString("Desconectado"));
}

// Clicking either evaluator only moves the check: the evaluator label and the list of profile
// files must match what they were before.
void MainWindowTest::evaluatorRadioButtonsOnlySelect()
{
    MainWindow w(nullptr);
    auto *one = w.findChild<QRadioButton *>("radioButton_usuario1");
    auto *two = w.findChild<QRadioButton *>("radioButton_usuario2");
    const QString label = w.findChild<QLabel *>("label_TextEmpAvaliadora")->text();
    const QStringList files = QDir(env->path("Z2registros/Perfil")).entryList(QDir::Files);
    QTest::mouseClick(two, Qt::LeftButton);
    QVERIFY(two->isChecked() && !one->isChecked());
    QTest::mouseClick(one, Qt::LeftButton);
    QVERIFY(one->isChecked() && !two->isChecked());
    QCOMPARE(w.findChild<QLabel *>("label_TextEmpAvaliadora")->text(), label);
    QCOMPARE(QDir(env->path("Z2registros/Perfil")).entryList(QDir::Files), files);
}

void MainWindowTest::selectedEvaluatorShows()
{
    // White text on a dark form: the selected button's dot must still be seen,
    // so the two indicators, one selected and one not, must not look alike.
    MainWindow w(nullptr);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Grabs only the indicator rectangle that the style computes for this button.
    auto indicator = [](QRadioButton *button) {
        QStyleOptionButton option;
        option.initFrom(button);
        const QRect area = button->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, button);
        return button->grab(area).toImage();
    };
    auto *one = w.findChild<QRadioButton *>("radioButton_usuario1");
    auto *two = w.findChild<QRadioButton *>("radioButton_usuario2");
    QVERIFY(one->isChecked() && !two->isChecked());
    const QImage selected = indicator(one), unselected = indicator(two);
    QCOMPARE(selected.size(), unselected.size());
    int strongest = 0;  // the largest difference in grey level between the two
    for (int y = 0; y < selected.height(); ++y) {
        for (int x = 0; x < selected.width(); ++x)
            strongest = qMax(strongest, qAbs(qGray(selected.pixel(x, y)) - qGray(unselected.pixel(x, y))));
    }
    // At least one pixel must differ by more than 96 grey levels out of 255. For example, a dark
    // dot against a light empty ring differs by far more than that, while a faint tint stays below
    // it.
    QVERIFY2(strongest > 96, qPrintable(QString::number(strongest)));
}

void MainWindowTest::manualOpensTheProductPage()
{
    MainWindow w(nullptr);
    // The button and the menu action each open the page once, so exactly two URLs are recorded.
    w.findChild<QPushButton *>("pushButton_Manual")->click();
    w.findChild<QAction *>("actionManual")->trigger();
    // The maker's page of the instrument, over a secure connection, in the
    // desktop's browser; nothing else is opened.
    QCOMPARE(env->desktop.opened.size(), 2);
    for (const QUrl &url : env->desktop.opened) {
        QCOMPARE(url.scheme(), QString("https"));
        QVERIFY2(url.host().contains("tervanis"), qPrintable(url.toString()));
        QVERIFY2(url.path().contains("nvx-2200"), qPrintable(url.toString()));
    }
}

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
