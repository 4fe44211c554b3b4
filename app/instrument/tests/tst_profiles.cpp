/*
 * Tests the profile dialog (Perfil) and how the main window shows the evaluator company and two
 * technicians read from perfil.id. editProfiles arms a DialogDriver for Perfil and clicks the
 * window's "pushButton". A callback then reads or edits the dialog before clicking Salvar or
 * Cancelar. saveRefused adds a QMessageBox driver to capture a warning and whether the dialog
 * stayed open. Checks compare the file's bytes with the texts of the window's company label and
 * technician radio buttons, and each slot gets a fresh TestEnv and window.
 */
#include "testsupport/dialogdriver.h"
#include "instrument/evaluatorprofile.h"
#include "instrument/instrumentscan.h"
#include "shell/widgets/mainwindow.h"
#include "instrument/widgets/perfil.h"
#include "platform/widgets/refusedinput.h"
#include "testsupport/testenv.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

// The profile dialog and the window's evaluator. How perfil.id is read and
// written (separators, code page, unchanged saves): tst_evaluatorprofile.
class ProfilesTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void freshInstall();
    void saveWritesOneLineAndTheWindowRereads();
    void cancelLeavesTheFileButRereads();
    void unchangedSaveKeepsTheFileByteIdentical_data();
    void unchangedSaveKeepsTheFileByteIdentical();
    void shortFileShowsMissingValuesEmpty();
    void failedSaveIsShownAndKeepsTheDialog();
    void separatorIsRefusedVisibly();

private:
    // Opens the dialog from "Editar"; edit runs on it before save or cancel.
    void editProfiles(const std::function<void(Perfil *)> &edit, bool save);
    // Edits, clicks "Salvar" expecting a warning, then "Cancelar": the
    // warning's text, empty when none came or the dialog closed.
    QString saveRefused(const std::function<void(Perfil *)> &edit);
    // perfil.id sits in the Perfil folder under Z2registros in the test data folder.
    QString profile() const { return env->path("Z2registros/Perfil/perfil.id"); }
    // The company is shown in a QLabel and the technicians in QRadioButtons, so a name that
    // matches no label is looked up as a radio button.
    QString text(const char *name) { return window->findChild<QLabel *>(name) ? window->findChild<QLabel *>(name)->text()
                                                                               : window->findChild<QRadioButton *>(name)->text(); }

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<MainWindow> window;
};

void ProfilesTest::init()
{
    // The environment is set up before the window, which reads profiles from it.
    env.reset(new TestEnv);
    window.reset(new MainWindow(nullptr));
}

void ProfilesTest::cleanup()
{
    // The window is destroyed before the environment it reads from.
    window.reset();
    env.reset();
}

void ProfilesTest::editProfiles(const std::function<void(Perfil *)> &edit, bool save)
{
    // The callback runs on the dialog once it appears, edits it, and then closes it through one of
    // its two buttons.
    auto driver = DialogDriver::on<Perfil>([&](Perfil *d) {
        edit(d);
        d->findChild<QPushButton *>(save ? "pushButton_Salvar" : "pushButton_Cancelar")->click();
    }, QString());
    window->findChild<QPushButton *>("pushButton")->click();
    // QVERIFY inside this helper only returns from the helper; a failure is still recorded against
    // the running test.
    QVERIFY(driver->fired());
}

// The dialog's three fields in file order: company, technician 1, technician 2.
static QStringList edits(Perfil *d)
{
    return {d->findChild<QLineEdit *>("lineEdit_EmpAvaliadora")->text(), d->findChild<QLineEdit *>("lineEdit_RealizadoPor")->text(),
            d->findChild<QLineEdit *>("lineEdit_RealizadoPor_2")->text()};
}

void ProfilesTest::freshInstall()
{
    // With no profile file yet, the company label is empty and the technicians show placeholder
    // texts.
    QCOMPARE(text("label_TextEmpAvaliadora"), QString());
    QCOMPARE(text("radioButton_usuario1"), QString("Usuario 1"));
    QCOMPARE(text("radioButton_usuario2"), QString("Usuario 2"));

    QStringList shown;
    bool isModal = false, saveIsDefault = false;
    QString title;
    editProfiles([&](Perfil *d) {
        shown = edits(d);
        isModal = d->isModal();
        title = d->windowTitle();
        saveIsDefault = d->findChild<QPushButton *>("pushButton_Salvar")->isDefault();
    }, true);
    // With no file, each field shows a single space; saving appends one more space to each and
    // joins them with ';', so " " becomes "  " and the file reads "  ;  ;  ".
    QCOMPARE(shown, (QStringList{" ", " ", " "}));
    QVERIFY(isModal);
    QVERIFY(saveIsDefault);
    QCOMPARE(title, QString("Cadastro de Perfil"));
    QCOMPARE(readFile(profile()), QByteArray("  ;  ;  "));
}

void ProfilesTest::saveWritesOneLineAndTheWindowRereads()
{
    editProfiles([](Perfil *d) {
        d->findChild<QLineEdit *>("lineEdit_EmpAvaliadora")->setText("Acme Ruido");
        d->findChild<QLineEdit *>("lineEdit_RealizadoPor")->setText("Ana Souza");
        // An empty field is still written, as a lone space, so the third field keeps its place.
        d->findChild<QLineEdit *>("lineEdit_RealizadoPor_2")->setText("");  // saved as " ", keeps third place
    }, true);
    // One trailing space is appended to each value.
    QCOMPARE(readFile(profile()), QByteArray("Acme Ruido ;Ana Souza ; "));
    QCOMPARE(text("label_TextEmpAvaliadora"), QString("Acme Ruido "));
    QCOMPARE(text("radioButton_usuario1"), QString("Ana Souza "));
    QCOMPARE(text("radioButton_usuario2"), QString(" "));

    // The menu entry opens the same dialog.
    auto driver = DialogDriver::on<Perfil>([](Perfil *d) { d->close(); }, QString());
    // The menu action must open the same dialog; the driver only closes it.
    window->findChild<QAction *>("actionAdicionar_Perfil")->trigger();
    QVERIFY(driver->fired());

    // A restart selects technician 1 again.
    window->findChild<QRadioButton *>("radioButton_usuario2")->setChecked(true);
    // The choice of technician is not kept, so a new window checks technician 1 again.
    MainWindow again(nullptr);
    QVERIFY(again.findChild<QRadioButton *>("radioButton_usuario1")->isChecked());
    QCOMPARE(again.findChild<QRadioButton *>("radioButton_usuario1")->text(), QString("Ana Souza "));
}

void ProfilesTest::cancelLeavesTheFileButRereads()
{
    writeFile(profile(), "A ;B ;C ");
    // The window reads the file once here.
    window->loadProfiles();
    writeFile(profile(), "Changed ;B ;C ");  // by someone else meanwhile
    editProfiles([](Perfil *d) { d->findChild<QLineEdit *>("lineEdit_EmpAvaliadora")->setText("ignored"); }, false);
    // Cancel writes nothing, so the other writer's bytes stay.
    QCOMPARE(readFile(profile()), QByteArray("Changed ;B ;C "));
    // Even after a cancel the window rereads the file, so the label shows the outside change.
    QCOMPARE(text("label_TextEmpAvaliadora"), QString("Changed "));
}

void ProfilesTest::unchangedSaveKeepsTheFileByteIdentical_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QByteArray>("afterSave");
    // The rows show a 37-character value kept whole while a longer one is cut to 37, so this is
    // the edit's limit.
    const QByteArray c37(37, 'c');
    // The dialog shows values without their trailing space and saving puts it back, so the bytes
    // come out unchanged.
    QTest::newRow("dialog-written") << QByteArray("Acme ;Ana ;Rui ") << QStringList{"Acme", "Ana", "Rui"} << QByteArray("Acme ;Ana ;Rui ");
    QTest::newRow("fresh save") << QByteArray("  ;  ;  ") << QStringList{" ", " ", " "} << QByteArray("  ;  ;  ");
    QTest::newRow("37 characters") << c37 + " ;b ;c " << QStringList{QString(c37), "b", "c"} << c37 + " ;b ;c ";
    // Longer than the edit takes: cut to 37 once, stable from then on.
    QTest::newRow("40 characters") << QByteArray(40, 'd') + " ;b ;c " << QStringList{QString(37, 'd'), "b", "c"}
                                   << QByteArray(37, 'd') + " ;b ;c ";
    // Written by something else, without the trailing spaces.
    QTest::newRow("no trailing spaces") << QByteArray("X;Y;Z") << QStringList{"X", "Y", "Z"} << QByteArray("X ;Y ;Z ");
}

void ProfilesTest::unchangedSaveKeepsTheFileByteIdentical()
{
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, shown);
    QFETCH(QByteArray, afterSave);
    writeFile(profile(), stored);
    QStringList seen;
    // The first save may normalise the file; the second must reproduce it exactly.
    editProfiles([&](Perfil *d) { seen = edits(d); }, true);
    QCOMPARE(seen, shown);
    QCOMPARE(readFile(profile()), afterSave);
    // And again: nothing grows.
    editProfiles([](Perfil *) {}, true);
    QCOMPARE(readFile(profile()), afterSave);
}

void ProfilesTest::shortFileShowsMissingValuesEmpty()
{
    writeFile(profile(), "OnlyCompany");
    // The file has no separators, so only the company has a value.
    window->loadProfiles();
    QCOMPARE(text("label_TextEmpAvaliadora"), QString("OnlyCompany"));
    // Missing technicians show as empty, not as a space.
    QCOMPARE(text("radioButton_usuario1"), QString());
    QCOMPARE(text("radioButton_usuario2"), QString());
    QStringList seen;
    editProfiles([&](Perfil *d) { seen = edits(d); }, false);
    // The dialog also shows the missing values empty, unlike a fresh install's single spaces.
    QCOMPARE(seen, (QStringList{"OnlyCompany", "", ""}));
}

QString ProfilesTest::saveRefused(const std::function<void(Perfil *)> &edit)
{
    QString warning;
    bool stillOpen = false;
    // Any message box gets its text stored and is dismissed with Ok.
    auto warned = DialogDriver::on<QMessageBox>([&](QMessageBox *b) {
        warning = b->text();
        b->button(QMessageBox::Ok)->click();
    }, QString());
    editProfiles([&](Perfil *d) {
        edit(d);
        d->findChild<QPushButton *>("pushButton_Salvar")->click();
        // Visibility is read right after Salvar, while the callback still holds the dialog, to
        // tell whether the save closed it.
        stillOpen = d->isVisible();
    }, false);  // then "Cancelar"
    // A warning alone is not enough: the dialog must also have stayed open for the text to be
    // returned.
    return warned->fired() && stillOpen ? warning : QString();
}

void ProfilesTest::failedSaveIsShownAndKeepsTheDialog()
{
    // A folder at the file's path makes the write fail.
    QVERIFY(QDir().mkpath(profile()));  // a folder where the file should be
    const QString warning = saveRefused([](Perfil *d) {
        d->findChild<QLineEdit *>("lineEdit_EmpAvaliadora")->setText("Acme");
    });
    QCOMPARE(warning, QString::fromUtf8("Não foi possível salvar o perfil."));
    // The folder is untouched and the window's label stays empty, since nothing was saved.
    QVERIFY(QFileInfo(profile()).isDir());
    QCOMPARE(text("label_TextEmpAvaliadora"), QString());
}

void ProfilesTest::separatorIsRefusedVisibly()
{
    // "Silva; Souza Higiene" as company would turn technician 1 into
    // "Souza Higiene" and stamp it into every download.
    QString typed;
    bool noteShown = false;
    QString note;
    editProfiles([&](Perfil *d) {
        auto *company = d->findChild<QLineEdit *>("lineEdit_EmpAvaliadora");
        company->clear();
        company->setFocus();
        // Keystrokes pass through the field's input filter, unlike setText, so the ';' never
        // reaches the text.
        QTest::keyClicks(company, "Silva; Souza Higiene");
        typed = company->text();
        // The refusal note is looked up as a child label of the line edit; when it is missing,
        // noteShown stays false and the check below fails.
        if (auto *label = company->findChild<QLabel *>(RefusedInput::noteName)) {
            noteShown = label->isVisible();
            note = label->text();
        }
        d->findChild<QLineEdit *>("lineEdit_RealizadoPor")->setText("Ana");
        d->findChild<QLineEdit *>("lineEdit_RealizadoPor_2")->setText("Rui");
    }, true);
    // Only the ';' is dropped; the space that followed it stays.
    QCOMPARE(typed, QString("Silva Souza Higiene"));
    QVERIFY(noteShown);
    QCOMPARE(note, QString::fromUtf8("O caractere \";\" não é aceito: ele separa os campos do perfil."));
    QCOMPARE(readFile(profile()), QByteArray("Silva Souza Higiene ;Ana ;Rui "));

    // A value that holds one all the same (set, not typed) is never saved:
    // the dialog says why and stays open.
    const QString warning = saveRefused([](Perfil *d) {
        // setText bypasses the keystroke filter, so only the save-time check can stop the
        // separator.
        d->findChild<QLineEdit *>("lineEdit_RealizadoPor")->setText("Ana;Bia");
    });
    // The save warning uses the same words as the typing note.
    QCOMPARE(warning, note);
    QCOMPARE(readFile(profile()), QByteArray("Silva Souza Higiene ;Ana ;Rui "));
}

QTEST_MAIN(ProfilesTest)
#include "tst_profiles.moc"
