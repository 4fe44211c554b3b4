// dosedesk-cli: the command-line companion of dosedesk. It uses the logic and
// drawing libraries of the application and needs no display.
#include "cli/command.h"
#include "cli/inputfile.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <memory>

namespace {

void printUsage(FILE *to)
{
    QByteArray text = "usage: dosedesk-cli COMMAND [ARGUMENTS]\n"
                      "       dosedesk-cli help [COMMAND]\n\n"
                      "Commands:\n";
    for (const Command *c : commands()) {
        const QByteArray head = QByteArray("  ") + c->name + ' ' + c->synopsis;
        // A long synopsis takes its own line, so that the summaries stay in
        // one column, at least two spaces from their synopsis (as manual
        // page tools expect them).
        if (head.size() > 25)
            text += head + '\n' + QByteArray(27, ' ') + c->summary + '\n';
        else
            text += head.leftJustified(25) + "  " + c->summary + '\n';
    }
    text += "\nExit codes: 0 success, 1 usage error, 2 input file missing, unreadable,\n"
            "not a regular file or too large (fw-*: or not a valid package or image),\n"
            "3 output could not be written; verify: 4 a stored result disagrees;\n"
            "identify: 5 a field was changed in the file meanwhile; fw-update: 6 no\n"
            "device to update, 7 the device failed or was refused.\n"
            "\ndosedesk-cli --version prints the version.\n";
    fputs(text.constData(), to);
}

const Command *findCommand(const QString &name)
{
    for (const Command *c : commands()) {
        if (name == QLatin1String(c->name))
            return c;
    }
    return nullptr;
}

void printCommandHelp(const Command &c)
{
    printf("usage: dosedesk-cli %s %s\n\n%s\n%s", c.name, c.synopsis, c.summary, c.details);
}

// QCommandLineParser's complaint, in the words of the other messages.
QString parseError(const QCommandLineParser &parser)
{
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        const QString name = unknown.first();
        return QStringLiteral("unknown option %1%2").arg(name.size() == 1 ? "-" : "--", name);
    }
    const QString text = parser.errorText();
    const int open = text.indexOf(QLatin1Char('\''));
    const int close = text.lastIndexOf(QLatin1Char('\''));
    if (text.startsWith(QLatin1String("Missing value after")) && open >= 0 && close > open)
        return QStringLiteral("%1 needs a value").arg(text.mid(open + 1, close - open - 1));
    return text;
}

// Qt's own notes (a missing runtime folder on a headless machine, font
// fallbacks) are not for the user of a command; only critical messages pass,
// unless QT_LOGGING_RULES asks for more.
void quietQtMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg || qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
        fputs((message + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
}

} // namespace

void printError(const QString &command, const QString &message)
{
    const QString prefix = command.isEmpty() ? QStringLiteral("dosedesk-cli: ")
                                             : QStringLiteral("dosedesk-cli %1: ").arg(command);
    fputs((prefix + message + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
}

void printOut(const QByteArray &bytes)
{
    fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    fflush(stdout);
}

int usageError(const QString &command, const QString &message)
{
    printError(command, message + QStringLiteral(" (see dosedesk-cli help %1)").arg(command));
    return ExitUsage;
}

int main(int argc, char **argv)
{
    // A command that draws needs a QApplication; it draws off-screen, with no
    // display, unless the user names a platform.
    const Command *drawing = argc > 1 ? findCommand(QString::fromLocal8Bit(argv[1])) : nullptr;
    std::unique_ptr<QCoreApplication> app;
    // QApplication would take options such as --style for its own: it gets
    // the program name only.
    int appArgc = 1;
    if (drawing && drawing->drawing) {
        qInstallMessageHandler(quietQtMessages);
        // Fonts in points take as many pixels as on a standard 96-dpi desktop,
        // whatever the platform says (the off-screen one says 100): pictures
        // come out as the viewer draws them there.
        QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(appArgc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    setNativeArguments(argc, argv);
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    const QString program = args.takeFirst();

    if (args.isEmpty()) {
        printUsage(stderr);
        return ExitUsage;
    }
    const QString name = args.takeFirst();
    if (name == QLatin1String("--version")) {
        printOut("dosedesk-cli " DOSEDESK_VERSION "\n");
        return ExitOk;
    }
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
        if (args.isEmpty()) {
            printUsage(stdout);
            return ExitOk;
        }
        if (const Command *c = findCommand(args.first())) {
            printCommandHelp(*c);
            return ExitOk;
        }
        printError(QString(), QStringLiteral("unknown command \"%1\"").arg(args.first()));
        return ExitUsage;
    }
    const Command *command = findCommand(name);
    if (!command) {
        printError(QString(), QStringLiteral("unknown command \"%1\" (see dosedesk-cli --help)").arg(name));
        return ExitUsage;
    }

    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOption(help);
    if (command->options)
        command->options(parser);
    if (!parser.parse(QStringList{program} + args)) {
        // Asking for help wins over a mistake in the rest.
        if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
            printCommandHelp(*command);
            return ExitOk;
        }
        return usageError(QLatin1String(command->name), parseError(parser));
    }
    if (parser.isSet(help)) {
        printCommandHelp(*command);
        return ExitOk;
    }
    return command->run(parser);
}
