/*
 * Starts the GUI: run() parses the command line and applies it to the local-data paths and the
 * list of mounted volumes. It then sets the font, loads the interface language (asking for it on a
 * first run), builds the window stack and enters the event loop. The options must be applied
 * before chooseLanguage(), because that looks for the language file under the local-data paths.
 * applyOptions() also keeps the arguments for a restarted instance, which restartArguments()
 * returns.
 */
#include "startup.h"
#include "demoinstrument.h"
#include "language.h"
#include "localpaths.h"
#include "mainwindow.h"
#include "medidas.h"
#include "mountedvolumes.h"
#include "processrunner.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QInputDialog>
#include <QMessageBox>
#include <QStackedWidget>
#include <QTranslator>

namespace {
// A function-local static is created on first use, so the list exists whichever of applyOptions()
// or restartArguments() touches it first.
QStringList &storedRestartArguments()
{
    static QStringList args;
    return args;
}
} // namespace

QStringList StartupOptions::toArguments() const
{
    QStringList args;
    if (!dataDir.isEmpty())
        args << QStringLiteral("--data-dir") << QFileInfo(dataDir).absoluteFilePath();
    for (const QString &dir : instrumentDirs)
        args << QStringLiteral("--instrument") << QFileInfo(dir).absoluteFilePath();
    if (demo)
        args << QStringLiteral("--demo");
    return args;
}

namespace Startup {

StartupOptions parseOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("NVX-2200 noise dosimeter: measurements, reports and configuration."));
    parser.addHelpOption();
    QCommandLineOption dataDir(QStringLiteral("data-dir"),
                               QStringLiteral("Keep the local data (lingua.lg, Z2registros/) in DIR instead of the program's folder."),
                               QStringLiteral("DIR"));
    QCommandLineOption instrument(QStringLiteral("instrument"),
                                  QStringLiteral("Present DIR as a connected, writable NVX2200 drive (after the real volumes)."),
                                  QStringLiteral("DIR"));
    QCommandLineOption demo(QStringLiteral("demo"),
                            QStringLiteral("Use the built-in demo instrument (made on first use in the local data folder) "
                                           "instead of real drives."));
    parser.addOption(dataDir);
    parser.addOption(instrument);
    parser.addOption(demo);
    // process() handles --help itself and ends the process on a bad option, before any value is
    // read.
    parser.process(arguments);

    StartupOptions options;
    options.dataDir = parser.value(dataDir);
    options.instrumentDirs = parser.values(instrument);
    options.demo = parser.isSet(demo);
    return options;
}

void applyOptions(const StartupOptions &options)
{
    // An empty path is passed when --data-dir is absent. The folder is created only when the user
    // named one.
    LocalPaths::setApplicationDir(options.dataDir.isEmpty() ? QString() : QFileInfo(options.dataDir).absoluteFilePath());
    if (!options.dataDir.isEmpty())
        QDir().mkpath(LocalPaths::applicationDir());
    // The extras are cleared first, so a second call does not keep volumes added by an earlier
    // one.
    MountedVolumes::clearExtra();
    if (options.demo) {
        // The demo never looks at, let alone writes to, the real drives.
        MountedVolumes::setSource([] { return QList<MountedVolume>(); });
        // The demo volume goes in first; any --instrument volumes are appended after it.
        MountedVolumes::addExtra(MountedVolumes::instrumentVolumeAt(DemoInstrument::ensure()));
    }
    for (const QString &dir : options.instrumentDirs)
        MountedVolumes::addExtra(MountedVolumes::instrumentVolumeAt(QFileInfo(dir).absoluteFilePath()));
    storedRestartArguments() = options.toArguments();
}

QStringList restartArguments()
{
    return storedRestartArguments();
}

void setApplicationFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    QApplication::setFont(font);
}

QString installerPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Drivers/DFU_Driver/Halvex32Bootloader.bat");
}

void chooseLanguage(QTranslator &translator)
{
    // First run: the batch file from installerPath() runs, and the code waits up to
    // installerTimeoutMs before showing the language dialog.
    if (!Language::isStored()) {
        ProcessRunner::current().runAndWait(installerPath(), installerTimeoutMs);

        const QStringList choices{QStringLiteral("Português"), QStringLiteral("English"), QStringLiteral("Español")};
        bool ok = false;
        // A non-editable list with Portuguese preselected. ok comes back false when the dialog is
        // cancelled.
        const QString choice = QInputDialog::getItem(nullptr, QObject::tr("Selecione o Idioma"), QObject::tr("Idioma:"),
                                                     choices, 0, false, &ok);
        // This starts true so that a cancel gives no warning. On a cancel nothing is stored and
        // the translator is installed without a catalog, so the source texts show and the next
        // start asks again.
        bool stored = true;
        if (ok) {
            const QString catalog = Language::catalogForFirstRunChoice(choice);
            translator.load(catalog);
            stored = Language::store(catalog);
        }
        // The translator is installed before the warning is built, so the warning appears in the
        // chosen language.
        QCoreApplication::installTranslator(&translator);
        // This run keeps the chosen language; the user learns why the next
        // one asks again.
        if (!stored)
            QMessageBox::warning(nullptr, QObject::tr("Selecione o Idioma"), Language::storeFailedText(), QMessageBox::Ok);
        return;
    }
    // A failed load leaves the source texts; it is not reported.
    translator.load(Language::storedCatalog());
    QCoreApplication::installTranslator(&translator);
}

QStackedWidget *buildPageStack()
{
    auto *pageStack = new QStackedWidget();
    // Page 0 is the main window and page 1 the viewer. Each one is given the stack so it can
    // switch pages itself.
    auto *mainWindow = new MainWindow(nullptr);
    pageStack->addWidget(mainWindow);
    mainWindow->setPageStack(pageStack);
    auto *viewer = new Medidas(nullptr);
    pageStack->addWidget(viewer);
    viewer->setPageStack(pageStack);

    pageStack->setWindowTitle(QStringLiteral("Dosímetro de Ruído - Tervanis"));
    pageStack->setCurrentIndex(0);
    pageStack->setGeometry(0, 0, 1300, 600);
    pageStack->show();
    // Set once the window is up; it affects the dialogs created from now on.
    QCoreApplication::setAttribute(Qt::AA_DisableWindowContextHelpButton);
    return pageStack;
}

int run(QApplication &app)
{
    applyOptions(parseOptions(app.arguments()));
    setApplicationFont();
    QTranslator translator;
    chooseLanguage(translator);
    buildPageStack();
    // The translator lives on this stack frame, so it stays valid for the whole event loop.
    return app.exec();
}

} // namespace Startup
