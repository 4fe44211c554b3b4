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

void chooseLanguage(QTranslator &translator)
{
    if (!Language::isStored()) {
        runDriverInstaller();

        const QStringList choices{QStringLiteral("Português"), QStringLiteral("English"), QStringLiteral("Español")};
        bool ok = false;
        const QString choice = QInputDialog::getItem(nullptr, QObject::tr("Selecione o Idioma"), QObject::tr("Idioma:"),
                                                     choices, 0, false, &ok);
        bool stored = true;
        if (ok) {
            const QString catalog = Language::catalogForFirstRunChoice(choice);
            translator.load(catalog);
            stored = Language::store(catalog);
        }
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
    return app.exec();
}

} // namespace Startup
