// "Atualizar Instrumento" in the main window: the update's box on screen,
// the package chooser, the working folder under the local data, through a
// scripted programming library.
#include "firmware/firmwarecipher.h"
#include "firmware/firmwarelog.h"
#include "firmware/programminglibrary.h"
#include "shell/widgets/mainwindow.h"
#include "stand-ins/file-dialogs/scriptedfiledialogs.h"
#include "stand-ins/programming-library/scriptedprogramminglibrary.h"
#include "testsupport/testenv.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

#include <cstdio>
#include <memory>

namespace {

// The update's box: the one visible top-level message box.
QMessageBox *updateBox()
{
    // Searches the top-level widgets rather than the main window's children, since the box has no
    // parent, and returns the first visible message box or null.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// A firmware the instrument can start: a vector table and code.
const QByteArray kStartable = ":020000040800F2\n:0C0000000000012009000008FEE7FEE7F8\n:00000001FF\n";

} // namespace

// Each case installs a fresh test environment, a scripted programming library and scripted file
// dialogs, then builds MainWindow, triggers the update action and inspects the resulting box and
// the library's recorded calls.
class FirmwareActionTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        env = std::make_unique<TestEnv>();
        library = std::make_unique<ScriptedProgrammingLibrary>();
        // One device is listed by default; the no-device case clears this list before triggering.
        library->devices = {{"1-2", "SN-A", 0x0110, {}}};
        // The seams are installed before MainWindow is created. The library object is owned here,
        // and cleanup resets the window before the environment.
        ProgrammingLibrary::install(library.get());
        FileDialogs::install(&dialogs);
        // Assigning a fresh value clears answers and requests left by the previous case; the
        // address given to install stays the same across the assignment.
        dialogs = ScriptedFileDialogs();
        // The console log is not what these tests look at.
        devNull = std::fopen("/dev/null", "w");
        FirmwareLog::setOutput(devNull, false);
        window = std::make_unique<MainWindow>();
    }
    void cleanup()
    {
        // A box left open by a case is deleted before the window, so the next case's updateBox
        // cannot find it.
        if (QMessageBox *box = updateBox())
            delete box;
        window.reset();
        FirmwareLog::setOutput(nullptr, false);
        // The log output is detached before the file is closed, so nothing writes to a closed
        // stream.
        std::fclose(devNull);
        env.reset();  // every seam back to the system's
    }

    // With no device listed, the update shows an information box that is non-modal and parentless,
    // deletes itself on close and has no close button, so only its single OK dismisses it. The
    // working directory must not change, and the library folder under the local data must exist.
    void noBootLoaderShowsTheBoxUntilOk()
    {
        library->devices.clear();
        const QString previous = QDir::currentPath();
        window->findChild<QAction *>("actionAtualizar_Firmware")->trigger();

        QCOMPARE(QDir::currentPath(), previous);
        QVERIFY(QFileInfo(env->path("bibliotecaFW/lib")).isDir());
        // QPointer becomes null when the box is deleted, which is how QTRY_VERIFY below detects
        // WA_DeleteOnClose taking effect.
        QPointer<QMessageBox> box = updateBox();
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QString("Atualização Firmware"));
        QCOMPARE(box->text(), QString("Nenhum instrumento encontrado para atualização. Entre no modo atualização e "
                                      "conecte o cabo usb no computador"));
        QCOMPARE(box->icon(), QMessageBox::Information);
        QCOMPARE(box->buttons().size(), 1);
        QCOMPARE(box->styleSheet(), QString("color:black"));
        QVERIFY(!box->isModal());
        QVERIFY(!box->parentWidget());
        QVERIFY(box->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(!(box->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(box->windowFlags() & Qt::WindowTitleHint);

        QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
        QTRY_VERIFY(!box);  // closed and deleted
    }

    // Answers the chooser with a package built from kStartable and the build's key. It then checks
    // the one open request the action made and the exact download call naming the hex file in the
    // working folder. It also checks that this hex file is gone after completion.
    void packageChosenThenDoneWithOk()
    {
        const QString package = env->path("fw.tervanis");
        writeFile(package, packFirmware(kStartable, firmwareBuildKey(), 2, true));
        dialogs.answer(package);
        window->findChild<QAction *>("actionAtualizar_Firmware")->trigger();

        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(dialogs.requests[0].kind, QString("open"));
        QCOMPARE(dialogs.requests[0].caption, QString("Selecionar Arquivo para atualizar"));
        QCOMPARE(dialogs.requests[0].dir, QDir::homePath());
        QCOMPARE(dialogs.requests[0].filter, QString("Arquivo TERVANIS (*.tervanis)"));
        const QString hex = QDir(env->path("bibliotecaFW/lib")).absolutePath() + "/output.hex";
        // The recorded calls go into the failure message, so a mismatch shows every call that was
        // actually made.
        QVERIFY2(library->calls.contains("downloadFile(" + hex + ",0x08000000,0,1,\"\")"),
                 qPrintable(library->calls.join('\n')));
        // The intermediate hex file must not stay on disk once the update has finished.
        QVERIFY(!QFile::exists(hex));
        QMessageBox *box = updateBox();
        QVERIFY(box);
        QCOMPARE(box->text(), QString("Atualização concluída! Aguarde a inicialização e reinicie o instrumento para "
                                      "utilizar normalmente"));
        QCOMPARE(box->buttons().size(), 1);
    }

    // An image the instrument could not start never reaches it: the box
    // says so, with a warning, and waits for OK.
    void aPackageTheInstrumentCannotStartIsRefused()
    {
        const QString package = env->path("fw.tervanis");
        writeFile(package, packFirmware(":020000040800F2\n:0400000001020304F2\n:00000001FF\n", firmwareBuildKey(), 2,
                                        true));
        dialogs.answer(package);
        window->findChild<QAction *>("actionAtualizar_Firmware")->trigger();
        // No download call may be recorded at all; joining the calls with spaces lets one
        // contains() search every one of them.
        QVERIFY(!library->calls.join(' ').contains("downloadFile"));
        QMessageBox *box = updateBox();
        QVERIFY(box);
        QCOMPARE(box->icon(), QMessageBox::Warning);
        QCOMPARE(box->text(), QString("O pacote não traz um firmware que o instrumento possa iniciar (tabela de "
                                      "vetores inválida no início da flash). Nada foi apagado."));
        QCOMPARE(box->buttons().size(), 1);
    }

    // With no answer scripted, the chooser returns nothing. The action must then leave no box open
    // and end its library calls with disconnect followed by deleteInterfaceList.
    void cancelledChooserLeavesNoBox()
    {
        window->findChild<QAction *>("actionAtualizar_Firmware")->trigger();
        QTRY_VERIFY(!updateBox());
        // mid(size - 2) takes the final two recorded calls, e.g. calls 3 and 4 out of five.
        QCOMPARE(library->calls.mid(library->calls.size() - 2), QStringList({"disconnect", "deleteInterfaceList"}));
    }

    void failuresChangeTheIcon_data()
    {
        QTest::addColumn<bool>("portuguese");
        QTest::addColumn<QString>("text");
        QTest::newRow("source texts") << false << "Erro na inicialização da aplicação - erro: Run Application";
        // The Portuguese catalog words this one message differently.
        QTest::newRow("portuguese catalog") << true << "Erro na atualização do Firmware - erro: Run Application";
    }
    // A non-zero executeResult makes the scripted library report a failure. The box must then
    // carry the critical icon and the text of whichever catalog is installed.
    void failuresChangeTheIcon()
    {
        QFETCH(bool, portuguese);
        QFETCH(QString, text);
        QTranslator translator;
        if (portuguese) {
            QVERIFY(translator.load(":/Translate/portugues.qm"));
            // Installed only for the Portuguese row, so the other row sees the source text.
            QCoreApplication::installTranslator(&translator);
        }
        const QString package = env->path("fw.tervanis");
        writeFile(package, packFirmware(kStartable, firmwareBuildKey(), 2, true));
        dialogs.answer(package);
        library->executeResult = 1;
        window->findChild<QAction *>("actionAtualizar_Firmware")->trigger();
        // Removed right after the trigger, before any QVERIFY can return early, so a failing row
        // cannot leave this local translator installed.
        QCoreApplication::removeTranslator(&translator);
        QMessageBox *box = updateBox();
        QVERIFY(box);
        QCOMPARE(box->icon(), QMessageBox::Critical);
        QCOMPARE(box->text(), text);
    }

private:
    // env, library and window are recreated in init. dialogs is a plain member reset by
    // assignment, and devNull is opened in init and closed in cleanup.
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ScriptedProgrammingLibrary> library;
    ScriptedFileDialogs dialogs;
    std::unique_ptr<MainWindow> window;
    FILE *devNull = nullptr;
};

QTEST_MAIN(FirmwareActionTest)
#include "tst_firmwareaction.moc"
