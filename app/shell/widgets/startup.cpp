#include "shell/widgets/startup.h"

#include "platform/processrunner.h"
#include "shell/language.h"
#include "shell/widgets/mainwindow.h"
#include "viewer/widgets/medidas.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFont>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QStackedWidget>
#include <QTranslator>

namespace Startup {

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

void runDriverInstaller()
{
#ifdef Q_OS_WIN
    ProcessRunner::current().runAndWait(installerPath(), installerTimeoutMs);
#else
    // Here a ".bat" would run as whatever the file really is, from a folder
    // that others may be able to write (a portable copy on a shared drive),
    // as every user who starts the program. Drivers come from udev rules.
    qInfo().noquote() << QStringLiteral("first start: on Windows the USB driver installer %1 runs now "
                                        "(at most %2 s); not run on this system")
                             .arg(QDir::toNativeSeparators(installerPath()))
                             .arg(installerTimeoutMs / 1000);
#endif
}

bool installQtCatalogs(QTranslator &translator, const QLocale &locale)
{
    QCoreApplication::removeTranslator(&translator);
    // Debian's qttranslations5-l10n: qt_pt_BR.qm, qt_es.qm, ... (English is
    // Qt's own language and has none).
    if (!translator.load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                         QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(&translator);
}

void chooseLanguage(QTranslator &translator, QTranslator *qtTranslator)
{
    auto qtCatalogs = [qtTranslator](const QLocale &locale) {
        if (qtTranslator)
            installQtCatalogs(*qtTranslator, locale);
    };
    if (!Language::isStored()) {
        runDriverInstaller();

        // No language chosen yet: the question's buttons in the system's.
        qtCatalogs(QLocale::system());
        const QStringList choices{QStringLiteral("Português"), QStringLiteral("English"), QStringLiteral("Español")};
        bool ok = false;
        const QString choice = QInputDialog::getItem(nullptr, QObject::tr("Selecione o Idioma"), QObject::tr("Idioma:"),
                                                     choices, 0, false, &ok);
        bool stored = true;
        QString catalog;
        if (ok) {
            catalog = Language::catalogForFirstRunChoice(choice);
            translator.load(catalog);
            stored = Language::store(catalog);
        }
        // Cancelled: the source texts, Portuguese, and Qt's to match.
        qtCatalogs(Language::localeOf(catalog));
        QCoreApplication::installTranslator(&translator);
        // This run keeps the chosen language; the user learns why the next
        // one asks again.
        if (!stored)
            QMessageBox::warning(nullptr, QObject::tr("Selecione o Idioma"), Language::storeFailedText(), QMessageBox::Ok);
        return;
    }
    // A failed load leaves the source texts; it is not reported.
    const QString catalog = Language::storedCatalog();
    translator.load(catalog);
    qtCatalogs(Language::localeOf(translator.isEmpty() ? QString() : catalog));
    QCoreApplication::installTranslator(&translator);
}

QStackedWidget *buildPageStack()
{
    auto *pageStack = new QStackedWidget();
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
    QTranslator qtTranslator;
    chooseLanguage(translator, &qtTranslator);
    buildPageStack();
    return app.exec();
}

} // namespace Startup
