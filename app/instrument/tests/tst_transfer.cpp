/*
 * Tests the main window's delete-all, import and export actions against a fake instrument drive
 * built in a temporary environment. Before each test, init creates a fresh TestEnv, installs
 * scripted file dialogs, writes measurement files onto the drive, mounts it and then builds the
 * window; cleanup tears these down in reverse order. Message boxes are answered by DialogDriver
 * callbacks. File choosers take answers queued on ScriptedFileDialogs, whose recorded requests the
 * tests then check. The deleteAll helper triggers the action and answers its question for the
 * delete tests.
 */
#include "testsupport/dialogdriver.h"
#include "platform/widgets/filedialogs.h"
#include "instrument/instrumentrecords.h"
#include "instrument/instrumentscan.h"
#include "shell/widgets/mainwindow.h"
#include "stand-ins/file-dialogs/scriptedfiledialogs.h"
#include "testsupport/testenv.h"

#include <QAction>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <memory>

class TransferTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void deleteAllQuestionFollowsTheFlag_data();
    void deleteAllQuestionFollowsTheFlag();
    void deleteAllAnsweredNoRemovesNothing();
    void deleteAllWhenUnplugged();
    void importCopiesTheChosenFiles();
    void exportCopiesIntoTheChosenFolder();
    void exportCancelledCopiesNothing();

private:
    // The instrument's own folder on the drive, where init writes its files.
    QString inst(const QString &name) const { return drive + "/NVX2200/" + name; }
    // The archive folder inside the environment, where imports land and from which exports are
    // chosen.
    QString archive(const QString &name) const { return env->path("Z2registros/" + name); }
    // Triggers delete-all and answers its question; returns the question.
    QString deleteAll(const QString &answer, QPointer<QMessageBox> *busy = nullptr);

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<MainWindow> window;
    // Installed into FileDialogs by address, so it is uninstalled only after the window that calls
    // it is gone.
    ScriptedFileDialogs dialogs;
    QString drive;
};

void TransferTest::init()
{
    env.reset(new TestEnv);
    // Reassigning drops answers and recorded requests left by the previous test, since the member
    // lives as long as the test object.
    dialogs = ScriptedFileDialogs();
    FileDialogs::install(&dialogs);
    drive = makeInstrumentDrive(env->path("drive"), "nvx2200_01_00007");
    // Each file holds its own name. Together with config_nvx2200.cfg, which the tests expect to
    // find but never write, the folder holds the six files that later checks count.
    for (const char *f : {"M001.head", "M001.dat", "M001.hist", "M002.head", "notes.txt"})
        writeFile(inst(f), f);
    // The volume is listed before the window is built, so the window finds the drive when it first
    // looks.
    env->volumes = {MountedVolume{drive, "NVX2200", true, true, false}};
    window.reset(new MainWindow(nullptr));
}

void TransferTest::cleanup()
{
    // The window goes first, while the dialogs it may call and the environment it uses still
    // exist.
    window.reset();
    FileDialogs::install(nullptr);
    env.reset();
}

QString TransferTest::deleteAll(const QString &answer, QPointer<QMessageBox> *busy)
{
    QString question;
    auto driver = DialogDriver::on<QMessageBox>([&](QMessageBox *box) {
        question = box->text();
        if (box->defaultButton()->text() != QString::fromUtf8("Não"))
            question = "wrong default button";
        for (QAbstractButton *b : box->buttons())
            if (b->text() == answer)
                b->click();
    }, "Deletar todos os dados");
    window->findChild<QAction *>("actionDeletar_Tudo")->trigger();
    // After the trigger returns, the box left open with the same title is looked up among
    // top-level widgets, so the test can check it stays until closed.
    if (busy)
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *b = qobject_cast<QMessageBox *>(w); b && b->isVisible() && b->windowTitle() == "Deletar todos os dados")
                *busy = b;
    // Empty when the question never appeared, so callers can tell "not asked" from any text.
    return driver->fired() ? question : QString();
}

void TransferTest::deleteAllQuestionFollowsTheFlag_data()
{
    QTest::addColumn<bool>("downloadAllFirst");
    QTest::addColumn<QString>("question");
    // The allDownloaded flag selects the wording: a plain question once everything was downloaded,
    // a warning otherwise.
    QTest::newRow("after Baixar Tudo") << true << "Tem certeza que quer deletar todos os arquivos do equipamento?";
    QTest::newRow("not downloaded") << false
                                    << QString::fromUtf8("Seus dados não foram baixados, deseja excluir todos os arquivos "
                                                         "do equipamento mesmo assim?");
}

void TransferTest::deleteAllQuestionFollowsTheFlag()
{
    QFETCH(bool, downloadAllFirst);
    QFETCH(QString, question);
    if (downloadAllFirst) {
        QVERIFY(window->checkInstrumentConnection());  // enables the button
        // Baixar Tudo copies the instrument files into the archive and sets the flag that picks
        // the first question.
        window->findChild<QPushButton *>("pushButton_BaixarTudo")->click();
        QVERIFY(window->session().allDownloaded());
    }
    QPointer<QMessageBox> busy;
    QCOMPARE(deleteAll(QString::fromUtf8("Sim"), &busy), question);

    const QStringList left = QDir(drive + "/NVX2200").entryList(QDir::Files);
    // Only the measurement files go; the config and notes.txt stay. QDir's default sort by name
    // fixes this order.
    QCOMPARE(left, (QStringList{"config_nvx2200.cfg", "notes.txt"}));
    // Deleting clears the flag, so a second delete-all would ask the not-downloaded question.
    QVERIFY(!window->session().allDownloaded());
    QCOMPARE(window->findChild<QTableView *>("tableView")->model()->rowCount(), 0);
    QCOMPARE(window->findChild<QStatusBar *>("statusBar")->currentMessage(), QString("Dados deletados!"));

    // The box stays with its OK button until the user closes it.
    QVERIFY(busy);
    QCOMPARE(busy->text(), QString("Dados deletados !!"));
    // The wait shows the box is not dismissed on its own in 1800 ms. QPointer would turn null if
    // it were deleted.
    QTest::qWait(1800);
    QVERIFY(busy && busy->isVisible());
    busy->button(QMessageBox::Ok)->click();
    // Polls until the box is deleted after the click, which QPointer reports as null.
    QTRY_VERIFY(busy.isNull());
    // Deleting does not touch the archive.
    if (downloadAllFirst)
        QVERIFY(QFile::exists(archive("M001.dat")));
}

void TransferTest::deleteAllAnsweredNoRemovesNothing()
{
    // The flag is set directly rather than through Baixar Tudo.
    window->session().setAllDownloaded(true);
    // A non-empty result proves the question was shown; answering "Não" must keep all six files
    // and the flag.
    QVERIFY(!deleteAll(QString::fromUtf8("Não")).isEmpty());
    QCOMPARE(QDir(drive + "/NVX2200").entryList(QDir::Files).size(), 6);
    QVERIFY(window->session().allDownloaded());
}

void TransferTest::deleteAllWhenUnplugged()
{
    // Only the system root is mounted, so no instrument is found and delete-all refuses with a box
    // titled "Deletar".
    env->volumes = {MountedVolume{"/", "system", true, true, false}};
    QString text;
    auto driver = DialogDriver::on<QMessageBox>([&](QMessageBox *b) {
        text = b->text();
        b->button(QMessageBox::Ok)->click();
    }, "Deletar");
    window->findChild<QAction *>("actionDeletar_Tudo")->trigger();
    QVERIFY(driver->fired());
    QCOMPARE(text, QString::fromUtf8("Instrumento desconectado.\nNão é possivel deletar dados"));
    QCOMPARE(QDir(drive + "/NVX2200").entryList(QDir::Files).size(), 6);
}

void TransferTest::importCopiesTheChosenFiles()
{
    // The chooser and the archive it copies into; what an import copies
    // (never replacing, files alone): tst_measurementfiles.
    const QString outside = env->path("outside");
    writeFile(outside + "/Y.head", "new Y");
    writeFile(outside + "/Y.dat", "Y samples");
    // One queued answer, consumed by the single open-many chooser that import shows.
    dialogs.answer(QStringList{outside + "/Y.head", outside + "/Y.dat"});

    window->findChild<QAction *>("actionImportar")->trigger();

    QCOMPARE(dialogs.requests.size(), 1);
    const ScriptedFileDialogs::Request &r = dialogs.requests[0];
    QCOMPARE(r.kind, QString("open-many"));
    QCOMPARE(r.parent, window.get());
    QCOMPARE(r.caption, QString("Importar Arquivos"));
    QCOMPARE(r.dir, QDir::homePath());
    QCOMPARE(r.filter, QString("Todos Arquivos (*.dat *.head *.hist) ;; Arquivos da Medida (*.head) ;; "
                               "Dados da Medida (*dat) ;; Dados da Resultante (*hist)"));
    QCOMPARE(readFile(archive("Y.head")), QByteArray("new Y"));
    QCOMPARE(readFile(archive("Y.dat")), QByteArray("Y samples"));
}

void TransferTest::exportCopiesIntoTheChosenFolder()
{
    for (const char *f : {"E1.head", "E1.dat", "E1.hist"})
        writeFile(archive(f), QByteArray("archive ") + f);
    const QString target = env->path("usb stick");
    QDir().mkpath(target);
    // Answers are consumed in order: the file list for the first chooser, the folder for the
    // second.
    dialogs.answer(QStringList{archive("E1.head"), archive("E1.dat"), archive("E1.hist")});
    dialogs.answer(target);

    window->findChild<QAction *>("actionExportar")->trigger();

    QCOMPARE(dialogs.requests.size(), 2);
    QCOMPARE(dialogs.requests[0].caption, QString("Escolha arquivos para exportar"));
    QCOMPARE(dialogs.requests[0].dir, env->path("Z2registros/"));
    QCOMPARE(dialogs.requests[0].kind, QString("open-many"));
    QCOMPARE(dialogs.requests[0].filter, QString("Todos Arquivos (*.dat *.head *.hist) ;; Arquivos da Medida (*.head) ;; "
                                                 "Dados da Medida (*dat) ;; Dados da Resultante (*hist)"));
    QCOMPARE(dialogs.requests[1].kind, QString("directory"));
    QCOMPARE(dialogs.requests[1].caption, QString::fromUtf8("Escolha destino da exportação"));
    // The destination chooser starts at the literal /home, not at QDir::homePath as import does.
    QCOMPARE(dialogs.requests[1].dir, QString("/home"));
    QCOMPARE(dialogs.requests[1].options, QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    QCOMPARE(readFile(target + "/E1.head"), QByteArray("archive E1.head"));
    QCOMPARE(readFile(target + "/E1.dat"), QByteArray("archive E1.dat"));
    QCOMPARE(readFile(target + "/E1.hist"), QByteArray("archive E1.hist"));
}

void TransferTest::exportCancelledCopiesNothing()
{
    writeFile(archive("E1.head"), "h");
    dialogs.answer(QStringList{archive("E1.head")});
    dialogs.answer(QString());  // destination cancelled: nothing copied (tst_measurementfiles)
    window->findChild<QAction *>("actionExportar")->trigger();
    // Both choosers were still shown, even though the destination was cancelled.
    QCOMPARE(dialogs.requests.size(), 2);

    // No files chosen: the destination is still asked, nothing copied.
    const QString target = env->path("t");
    QDir().mkpath(target);
    dialogs.answer(QStringList());
    dialogs.answer(target);
    window->findChild<QAction *>("actionExportar")->trigger();
    // Requests accumulate across triggers: two per export, four in all.
    QCOMPARE(dialogs.requests.size(), 4);
    QVERIFY(QDir(target).entryList(QDir::Files).isEmpty());
}

QTEST_MAIN(TransferTest)
#include "tst_transfer.moc"
