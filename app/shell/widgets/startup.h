#pragma once
#include "shell/startupoptions.h"

#include <QLocale>
#include <QString>
#include <QStringList>

class QApplication;
class QStackedWidget;
class QTranslator;

namespace Startup {

void setApplicationFont();
// First run: the driver installer, then the language question. Otherwise the
// stored language. Loads the catalog into translator and installs it. Qt's
// own catalogs (the texts of its dialogs) go into qtTranslator, when given:
// those of the chosen language, and at the first-run question, before any
// is chosen, those of the system's locale.
void chooseLanguage(QTranslator &translator, QTranslator *qtTranslator = nullptr);
// Loads Qt's own catalogs for locale into translator and installs it; false
// (and nothing installed) when there are none for it.
bool installQtCatalogs(QTranslator &translator, const QLocale &locale);
// The page stack with the main window (page 0) and the viewer (page 1),
// titled, placed and shown.
QStackedWidget *buildPageStack();

// The whole start-up, from the font to the event loop.
int run(QApplication &app);

// Path of the first-run driver installer, beside the executable.
QString installerPath();
constexpr int installerTimeoutMs = 30000;
// On Windows runs the installer and waits for it; elsewhere a batch file is
// no driver installer and is never run: the log says what Windows would do.
void runDriverInstaller();

} // namespace Startup
