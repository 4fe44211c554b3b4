/*
 * Exercises the start-up sequence against a fresh test environment: the first-run language
 * question and what it stores, the driver installer that only Windows runs, reading a stored
 * language, Qt's own dialog texts, the page stack and main window, the application font, and the
 * options for the data, instrument and archive folders. init gives each test a new TestEnv and an
 * empty QTranslator, and cleanup uninstalls that translator, so no test inherits another's
 * language. Dialogs are answered by DialogDriver callbacks registered before the call that opens
 * them, and each test then checks whether the driver fired.
 */
#include "testsupport/dialogdriver.h"
#include "testsupport/filesizelimit.h"
#include "platform/processrunner.h"
#include "shell/language.h"
#include "shell/widgets/mainwindow.h"
#include "viewer/widgets/medidas.h"
#include "shell/widgets/startup.h"
#include "testsupport/testenv.h"

#include <QAction>
#include <QDirIterator>
#include <QRegularExpression>
#include <qplatformdefs.h>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTranslator>
#include <memory>

// Qt Test runs each private slot as a test; a slot with a matching _data slot runs once per row
// that the _data slot adds.
class StartupTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstRunAsksAndStores_data();
    void firstRunAsksAndStores();
    void firstRunCancelledStoresNothing();
    void firstRunStoreFailureIsShown();
    void installerBatchFileIsNotRunHere();
    void newDataFoldersArePrivate();
    void storedLanguage_data();
    void storedLanguage();
    void qtOwnTextsInTheChosenLanguage_data();
    void qtOwnTextsInTheChosenLanguage();
    void pageStackAndWindow();
    void applicationFont();
    void optionsHoldForRestart();
    void sharedArchive();

private:
    // Recreated by init for each test; path() places files such as lingua.lg, processes.runs
    // records each program run with its timeout, and volumes sets the platform's mounted volumes.
    std::unique_ptr<TestEnv> env;
    // The translator chooseLanguage loads into; it starts empty in each test, so isEmpty()
    // afterwards means no catalog was loaded.
    std::unique_ptr<QTranslator> translator;
};

void StartupTest::init()
{
    env.reset(new TestEnv);
    translator.reset(new QTranslator);
}

void StartupTest::cleanup()
{
    // Uninstalled first so the next test's lookups fall back to source texts until it installs its
    // own catalog.
    QCoreApplication::removeTranslator(translator.get());
    translator.reset();
    env.reset();
}

// Looks a text up in the MainWindow context through every installed translator, which shows which
// catalog is active; with none, the Portuguese source text comes back unchanged (as checked after
// a cancelled first run).
static QString mainWindowText(const char *source)
{
    return QCoreApplication::translate("MainWindow", source);
}

void StartupTest::firstRunAsksAndStores_data()
{
    // Each row: the item picked in the first-run dialog, the exact bytes expected in lingua.lg,
    // and how "Conectar" must then read.
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("connectText");
    QTest::newRow("English") << "English" << QByteArray(":/Translate/ingles.qm") << "Connect";
    QTest::newRow("Español") << QString::fromUtf8("Español") << QByteArray(":/Translate/espanhol.qm") << "Conectar";
    QTest::newRow("Português") << QString::fromUtf8("Português") << QByteArray(":/Translate/portugues.qm") << "Conectar";
}

void StartupTest::firstRunAsksAndStores()
{
    QFETCH(QString, choice);
    QFETCH(QByteArray, stored);
    QFETCH(QString, connectText);

    QString title, label;
    QStringList items;
    // Registered before chooseLanguage, whose modal dialog would otherwise wait for a user; the
    // callback records what the dialog showed and answers with the row's choice.
    auto driver = DialogDriver::on<QInputDialog>([&](QInputDialog *d) {
        title = d->windowTitle();
        label = d->labelText();
        items = d->comboBoxItems();
        d->setTextValue(choice);
        d->accept();
    }, QString());

    // A fresh environment has no lingua.lg, so this call is a first run and must ask.
    Startup::chooseLanguage(*translator);
    QVERIFY(driver->fired());

#ifdef Q_OS_WIN
    // The installer runs first, with the fixed path and wait.
    QCOMPARE(env->processes.runs.size(), 1);
    // The installer is looked for beside the executable, and the wait is capped at 30000 ms (30
    // s).
    QCOMPARE(env->processes.runs[0].program, QCoreApplication::applicationDirPath() + "/Drivers/DFU_Driver/Halvex32Bootloader.bat");
    QCOMPARE(env->processes.runs[0].timeoutMs, 30000);
#else
    QVERIFY(env->processes.runs.isEmpty());  // a batch file is no installer here
#endif

    // No translator yet: the question is in Portuguese, the choices in their own language.
    QCOMPARE(title, QString("Selecione o Idioma"));
    QCOMPARE(label, QString("Idioma:"));
    // The whole list is compared, so the order of the three choices is part of what is checked.
    QCOMPARE(items, (QStringList{QString::fromUtf8("Português"), "English", QString::fromUtf8("Español")}));

    // The catalog's resource path is stored, not the visible choice; storedLanguage reads files
    // like this back without asking.
    QCOMPARE(readFile(env->path("lingua.lg")), stored);
    QCOMPARE(mainWindowText("Conectar"), connectText);
    // Only the Portuguese catalog is checked for the accented "Usuário 1", since it rewrites texts
    // that are already Portuguese.
    if (choice == QString::fromUtf8("Português"))  // the Portuguese catalog changes some texts
        QCOMPARE(mainWindowText("Usuario 1"), QString::fromUtf8("Usuário 1"));
}

// A rejected question stores no file and loads no catalog, so texts stay as source texts.
void StartupTest::firstRunCancelledStoresNothing()
{
    auto driver = DialogDriver::on<QInputDialog>([](QInputDialog *d) { d->reject(); }, QString());
    Startup::chooseLanguage(*translator);
    QVERIFY(driver->fired());

    QVERIFY(!QFile::exists(env->path("lingua.lg")));
    QVERIFY(translator->isEmpty());
    QCOMPARE(mainWindowText("Usuario 1"), QString("Usuario 1"));
#ifdef Q_OS_WIN
    const int installerRuns = 1;
#else
    const int installerRuns = 0;
#endif
    // The installer runs before the question, so it has run even though the question was rejected.
    QCOMPARE(env->processes.runs.size(), installerRuns);

    // The next start is again a first run: installer and question once more.
    auto again = DialogDriver::on<QInputDialog>([](QInputDialog *d) { d->reject(); }, QString());
    Startup::chooseLanguage(*translator);
    QVERIFY(again->fired());
    // Nothing was stored, so the second call is again a first run: on Windows the count goes from
    // 1 to 2, elsewhere it stays 0.
    QCOMPARE(env->processes.runs.size(), 2 * installerRuns);
}

void StartupTest::firstRunStoreFailureIsShown()
{
#ifdef Q_OS_UNIX
    auto asked = DialogDriver::on<QInputDialog>([](QInputDialog *d) {
        d->setTextValue("English");
        d->accept();
    }, QString());
    QString warning;
    // Clicks the warning's Ok button and keeps its text, to check the language it is written in.
    auto warned = DialogDriver::on<QMessageBox>([&](QMessageBox *b) {
        warning = b->text();
        b->button(QMessageBox::Ok)->click();
    }, QString());
    {
        // Caps the size of files this process writes at 8 bytes while in scope; the shortest
        // stored path, ":/Translate/ingles.qm", is 21 bytes, so storing fails. The block ends the
        // cap before the checks below.
        FileSizeLimit disk(8);  // lingua.lg cannot be written
        QVERIFY(disk.active());
        Startup::chooseLanguage(*translator);
    }
    QVERIFY(asked->fired());
    QVERIFY(warned->fired());
    QVERIFY(!QFile::exists(env->path("lingua.lg")));
    // This run goes on in the chosen language and says so in it.
    QCOMPARE(warning, QString("Could not save the language choice."));
    QCOMPARE(mainWindowText("Conectar"), QString("Connect"));
#else
    QSKIP("needs a per-process file size limit");
#endif
}

// On non-Windows systems the installer must never run, even when a runnable file sits at its exact
// path.
void StartupTest::installerBatchFileIsNotRunHere()
{
#ifdef Q_OS_WIN
    QSKIP("Windows runs the installer");
#else
    // A "batch file" that is really a script, left where anyone who can
    // write the program's folder could leave it.
    const QString installer = Startup::installerPath();
    const QString drivers = QCoreApplication::applicationDirPath() + "/Drivers";
    // The Drivers folder must not exist beforehand, because RemoveAfter deletes it recursively
    // when the test ends.
    QVERIFY(!QFileInfo::exists(drivers));
    // Its destructor removes the folder even when a QVERIFY returns from the test early.
    struct RemoveAfter {
        QString dir;
        ~RemoveAfter() { QDir(dir).removeRecursively(); }
    } cleanup{drivers};
    const QString marker = env->path("installer-ran");
    // The script only creates the marker file, so the marker existing means the script ran.
    QVERIFY(writeFile(installer, "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n"));
    QVERIFY(QFile::setPermissions(installer, QFile::permissions(installer) | QFileDevice::ExeOwner));
    // The file runs when asked to, so its silence below means something.
    ProcessRunner::install(nullptr);
    ProcessRunner::current().runAndWait(installer, Startup::installerTimeoutMs);
    // Removing the marker proves the script ran when run directly, and clears it for the check at
    // the end.
    QVERIFY(QFile::remove(marker));

    // The test fails unless chooseLanguage logs exactly this line, which names the installer and
    // its 30 s limit in place of running it.
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^first start: on Windows the USB driver installer .*"
                                                       "Halvex32Bootloader\\.bat runs now \\(at most 30 s\\); "
                                                       "not run on this system$"));
    auto driver = DialogDriver::on<QInputDialog>([](QInputDialog *d) { d->reject(); }, QString());
    Startup::chooseLanguage(*translator);
    QVERIFY(driver->fired());
    // Gives a script started without waiting 200 ms to leave its marker before the check.
    QTest::qWait(200);
    QVERIFY(!QFileInfo::exists(marker));
#endif
}

void StartupTest::newDataFoldersArePrivate()
{
#ifdef Q_OS_UNIX
    // Every folder made for a new --data-dir, the demo drive and the archive,
    // under the usual umask (which leaves new folders open to everyone); one
    // already there keeps its mode, with a note.
    QTemporaryDir top;
    const QString data = top.path() + "/new/data";
    // Umask 0022 would give new folders mode 0755, so every 0700 found below shows that the mode
    // is set by the code itself; the old umask is restored right after.
    const mode_t umaskBefore = ::umask(0022);
    // --demo adds the demo drive folder, and buildPageStack creates the archive folders, so both
    // are made while the umask is open.
    Startup::applyOptions(Startup::parseOptions({"dosedesk", "--data-dir", data, "--demo"}));
    std::unique_ptr<QStackedWidget> stack(Startup::buildPageStack());
    ::umask(umaskBefore);

    QStringList folders{top.path() + "/new"};
    // Collects every folder under top/new, so a folder created but missing from the list below is
    // still checked for its mode.
    QDirIterator it(folders.first(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders << it.next();
    for (const QString &dir : {data, data + "/Z2registros", data + "/Z2registros/Arquivos PDF",
                               data + "/Z2registros/Perfil", data + "/demo-instrument/NVX2200"})
        QVERIFY2(folders.contains(dir), qPrintable(dir));
    for (const QString &dir : qAsConst(folders)) {
        QT_STATBUF st;
        QVERIFY(QT_STAT(QFile::encodeName(dir).constData(), &st) == 0);
        // Only the permission bits are compared, printed in octal so a failure reads like "has
        // mode 755".
        QVERIFY2((st.st_mode & 0777) == 0700, qPrintable(QString("%1 has mode %2").arg(dir).arg(st.st_mode & 0777, 0, 8)));
    }

    const QString open = top.path() + "/open";
    QVERIFY(QDir().mkdir(open));
    QVERIFY(QFile::setPermissions(open, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                            | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                            | QFileDevice::ExeOther));
    // A folder that already exists with mode 0755 is only reported with this info line, and its
    // mode is checked unchanged below.
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^data folder .*/open is open to other users \\(mode 0755\\); left as it is$"));
    Startup::applyOptions(Startup::parseOptions({"dosedesk", "--data-dir", open}));
    QT_STATBUF st;
    QVERIFY(QT_STAT(QFile::encodeName(open).constData(), &st) == 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0755));
#else
    QSKIP("folder modes are a Unix matter");
#endif
}

void StartupTest::storedLanguage_data()
{
    // Content written to lingua.lg and how "Conectar" must then read. A catalog path is used up to
    // its first line end (CR LF or LF); content that loads no catalog (a choice word, nothing, or
    // binary) leaves the source texts.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("connectText");
    QTest::newRow("path with CR LF") << QByteArray(":/Translate/ingles.qm\r\n") << "Connect";
    QTest::newRow("path with LF and more lines") << QByteArray(":/Translate/ingles.qm\nignored\n") << "Connect";
    QTest::newRow("Spanish") << QByteArray(":/Translate/espanhol.qm") << QString::fromUtf8("Conectar");
    QTest::newRow("a choice, not a path") << QByteArray("English") << "Conectar";
    QTest::newRow("empty") << QByteArray() << "Conectar";
    // The length is given so the bytes after the embedded zero byte are kept.
    QTest::newRow("binary") << QByteArray("\x00\xff\x01:/Translate", 13) << "Conectar";
}

void StartupTest::storedLanguage()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, connectText);
    QVERIFY(writeFile(env->path("lingua.lg"), content));

    // No question may be asked: a dialog would block until the driver rejects it.
    auto driver = DialogDriver::on<QInputDialog>([](QInputDialog *d) { d->reject(); }, QString());
    Startup::chooseLanguage(*translator);
    // Any existing lingua.lg, even an unusable one, counts as a stored answer: no question and no
    // installer run.
    QVERIFY(!driver->fired());
    QVERIFY(env->processes.runs.isEmpty());

    QCOMPARE(mainWindowText("Conectar"), connectText);
    QCOMPARE(readFile(env->path("lingua.lg")), content);  // read, never rewritten
}

void StartupTest::qtOwnTextsInTheChosenLanguage_data()
{
    // A null array means no file is written at all, unlike an empty file, and turns the row into a
    // first run.
    QTest::addColumn<QByteArray>("stored");  // lingua.lg; null: a first run, answered with choice
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("cancel");     // Qt's "Cancel" button, as its dialogs show it
    QTest::addColumn<QString>("lookIn");     // the file dialog's "Look in:"
    QTest::newRow("Portuguese") << QByteArray(":/Translate/portugues.qm") << QString() << "Cancelar" << "Procurar em:";
    QTest::newRow("Spanish") << QByteArray(":/Translate/espanhol.qm") << QString() << "Cancelar" << "Ver en:";
    QTest::newRow("English") << QByteArray(":/Translate/ingles.qm") << QString() << "Cancel" << "Look in:";
    // Content that loads no catalog leaves the application in its Portuguese source texts, and
    // Qt's own texts follow Portuguese to match.
    QTest::newRow("unreadable: source texts") << QByteArray("English") << QString() << "Cancelar" << "Procurar em:";
    QTest::newRow("first run, Español") << QByteArray() << QString::fromUtf8("Español") << "Cancelar" << "Ver en:";
    // An empty choice makes the callback reject the question, with the same result as unreadable
    // content.
    QTest::newRow("first run, cancelled") << QByteArray() << QString() << "Cancelar" << "Procurar em:";
}

void StartupTest::qtOwnTextsInTheChosenLanguage()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, choice);
    QFETCH(QString, cancel);
    QFETCH(QString, lookIn);
    if (!stored.isNull())
        QVERIFY(writeFile(env->path("lingua.lg"), stored));
    auto driver = DialogDriver::on<QInputDialog>([&](QInputDialog *d) {
        if (choice.isEmpty()) {
            d->reject();
            return;
        }
        d->setTextValue(choice);
        d->accept();
    }, QString());
    // A separate translator for Qt's own catalog, handed to chooseLanguage so it can load the one
    // that matches the chosen language.
    QTranslator qt;
    Startup::chooseLanguage(*translator, &qt);
    // The dialog appears exactly when no file was stored.
    QCOMPARE(driver->fired(), stored.isNull());
    // Qt's own messages, looked up as Qt's dialogs look them up (not ours:
    // through variables, so that the catalogs' extraction passes them by).
    auto qtText = [](const char *context, const char *source) { return QCoreApplication::translate(context, source); };
    const QString shownCancel = qtText("QPlatformTheme", "Cancel");
    const QString shownLookIn = qtText("QFileDialog", "Look in:");
    // Uninstalled here because cleanup only uninstalls the fixture's translator, and qt is
    // destroyed when the test returns.
    QCoreApplication::removeTranslator(&qt);
    QCOMPARE(shownCancel, cancel);
    QCOMPARE(shownLookIn, lookIn);
    // The application's catalog must agree with Qt's: "Connect" only where Qt's texts are English.
    QCOMPARE(mainWindowText("Conectar"), QString(cancel == "Cancel" ? "Connect" : "Conectar"));
}

void StartupTest::pageStackAndWindow()
{
    // A stored English path, so no dialog opens and the window comes up in English.
    QVERIFY(writeFile(env->path("lingua.lg"), ":/Translate/ingles.qm"));
    Startup::chooseLanguage(*translator);
    std::unique_ptr<QStackedWidget> stack(Startup::buildPageStack());

    QCOMPARE(stack->windowTitle(), QString::fromUtf8("Dosímetro de Ruído - Tervanis"));
    QCOMPARE(stack->count(), 2);
    auto *main = qobject_cast<MainWindow *>(stack->widget(0));
    auto *viewer = qobject_cast<Medidas *>(stack->widget(1));
    QVERIFY(main && viewer);
    // Either no parent or the stack, so the main window is destroyed with the stack or by the
    // stack's page handling.
    QVERIFY(!main->parent() || main->parent() == stack.get());
    QCOMPARE(stack->currentIndex(), 0);
    QVERIFY(stack->isVisible());
    QVERIFY(!stack->isMaximized());
    // 1300 x 600, grown only where a page's minimum size asks for more.
    QCOMPARE(stack->size(), QSize(1300, 600).expandedTo(stack->minimumSizeHint()));
    QCOMPARE(stack->width(), 1300);
    QCOMPARE(stack->pos(), QPoint(0, 0));
    // Dialogs shown by any page then have no context help button in their title bar.
    QVERIFY(QCoreApplication::testAttribute(Qt::AA_DisableWindowContextHelpButton));

    // The main window comes up in the stored language.
    QCOMPARE(main->findChild<QPushButton *>("pushButton_2")->text(), QString("Connect"));

    // Each page holds the stack: records and back switch between them.
    QTest::mouseClick(main->findChild<QToolButton *>("toolButton_Registros"), Qt::LeftButton);
    // Page 1 is the records viewer, as found at widget(1) above.
    QCOMPARE(stack->currentIndex(), 1);
    QTest::mouseClick(viewer->findChild<QToolButton *>("voltarMenu"), Qt::LeftButton);
    QCOMPARE(stack->currentIndex(), 0);
    main->findChild<QAction *>("actionRegistros")->trigger();
    QCOMPARE(stack->currentIndex(), 1);
}

void StartupTest::applicationFont()
{
    // Checks the family, the Monospace style hint, upright style and normal weight that
    // setApplicationFont sets.
    Startup::setApplicationFont();
    const QFont f = QApplication::font();
    QCOMPARE(f.family(), QString("Arial"));
    QCOMPARE(f.styleHint(), QFont::Monospace);
    QVERIFY(!f.italic());
    QCOMPARE(f.weight(), int(QFont::Normal));
    // fonts-liberation stands in for Arial with the same metrics.
    QVERIFY(QFontInfo(f).family().contains("Liberation Sans") || QFontInfo(f).family() == "Arial");
}

void StartupTest::optionsHoldForRestart()
{
    QTemporaryDir other;
    const QString data = other.path() + "/data";
    const QString drive = makeInstrumentDrive(other.path() + "/drive", "nvx2200_01_12345");
    const StartupOptions options = Startup::parseOptions({"dosedesk", "--data-dir", data, "--instrument", drive});
    QCOMPARE(options.dataDir, data);
    QCOMPARE(options.instrumentDirs, QStringList{drive});

    // Points LocalPaths at the new data folder and creates it; the language file sits directly
    // inside it and the archive under Z2registros, with a trailing slash.
    Startup::applyOptions(options);
    QCOMPARE(LocalPaths::applicationDir(), data);
    QVERIFY(QDir(data).exists());
    QCOMPARE(LocalPaths::languageFile(), data + "/lingua.lg");
    QCOMPARE(LocalPaths::archiveDir(), data + "/Z2registros/");

    // The instrument folder comes after the platform's volumes, named as the instrument.
    env->volumes = {MountedVolume{"/", "system", true, true, false}};
    // The one platform volume set above plus the --instrument folder gives two entries, the
    // instrument last.
    const QList<MountedVolume> volumes = MountedVolumes::list();
    QCOMPARE(volumes.size(), 2);
    QCOMPARE(volumes[1].rootPath, drive);
    QCOMPARE(volumes[1].name, QString("NVX2200"));
    QVERIFY(volumes[1].valid && volumes[1].ready && !volumes[1].readOnly);

    // The options come back without the program name, so a restart, e.g. after a language change,
    // keeps the same folders.
    QCOMPARE(Startup::restartArguments(), (QStringList{"--data-dir", data, "--instrument", drive}));
}

void StartupTest::sharedArchive()
{
    QTemporaryDir other;
    const QString data = other.path() + "/data", shared = other.path() + "/equipe", fromEnv = other.path() + "/env";
    // The environment variable supplies the archive when no --archive option is given.
    qputenv("DOSEDESK_ARCHIVE", fromEnv.toUtf8());
    StartupOptions options = Startup::parseOptions({"dosedesk", "--data-dir", data});
    QCOMPARE(options.archiveDir, fromEnv);
    options = Startup::parseOptions({"dosedesk", "--data-dir", data, "--archive", shared});
    // Unset right after parsing so later tests do not inherit the shared archive.
    qunsetenv("DOSEDESK_ARCHIVE");
    QCOMPARE(options.archiveDir, shared);  // the option wins

    Startup::applyOptions(options);
    // Measurements go to the shared folder; each user's profile and the
    // report folder stay in the local data.
    QCOMPARE(LocalPaths::archiveDir(), shared + "/");
    QCOMPARE(LocalPaths::profileFile(), data + "/Z2registros/Perfil/perfil.id");
    QCOMPARE(LocalPaths::pdfDir(), data + "/Z2registros/Arquivos PDF/");
    QCOMPARE(Startup::restartArguments(), (QStringList{"--data-dir", data, "--archive", shared}));

    // Options without an archive return the archive to the local data folder, so applyOptions
    // keeps nothing from the earlier call.
    Startup::applyOptions(Startup::parseOptions({"dosedesk", "--data-dir", data}));
    QCOMPARE(LocalPaths::archiveDir(), data + "/Z2registros/");
}

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
