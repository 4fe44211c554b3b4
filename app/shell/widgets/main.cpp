#include "shell/widgets/startup.h"

#include <QApplication>
#include <QIcon>
#include <cstring>

namespace {
void nameApplication()
{
    // Names the user's data folder (~/.local/share/dosedesk) and ties the
    // windows to the desktop entry, whatever the executable is called.
    QCoreApplication::setApplicationName(QStringLiteral("dosedesk"));
    QCoreApplication::setApplicationVersion(QStringLiteral(DOSEDESK_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("dosedesk"));
}

// Help or version: answered with no display.
bool asksForText(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--"))
            return false;
        for (const char *option : {"-h", "--help", "-?", "--help-all", "-v", "--version"})
            if (!std::strcmp(argv[i], option))
                return true;
    }
    return false;
}
} // namespace

int main(int argc, char *argv[])
{
    // The usage needs no display, so it can be read over a terminal session.
    if (asksForText(argc, argv)) {
        QCoreApplication app(argc, argv);
        nameApplication();
        Startup::parseOptions(app.arguments());  // prints the usage or the version and exits
        return 0;
    }
    QApplication app(argc, argv);
    nameApplication();
    // The same picture as the desktop entry's, also for a copy not installed.
    QIcon icon(QStringLiteral(":/imagens/icons/dosedesk-256.png"));
    icon.addFile(QStringLiteral(":/imagens/icons/dosedesk-48.png"));
    QApplication::setWindowIcon(icon);
    return Startup::run(app);
}
