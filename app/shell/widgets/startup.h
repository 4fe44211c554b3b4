#pragma once
#include "shell/startupoptions.h"

#include <QString>
#include <QStringList>

class QApplication;
class QStackedWidget;
class QTranslator;

namespace Startup {

void setApplicationFont();
// First run: the driver installer, then the language question. Otherwise the
// stored language. Loads the catalog into translator and installs it.
void chooseLanguage(QTranslator &translator);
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
