#pragma once
#include <QByteArray>
#include <QCommandLineParser>
#include <QList>
#include <QString>

// Exit codes of dosedesk-cli, shared by every command.
enum ExitCode {
    ExitOk = 0,
    ExitUsage = 1,       // unknown command, missing or bad argument
    ExitInput = 2,       // an input file is missing, unreadable, not a regular file or too large
    ExitOutput = 3,      // an output file could not be written
    ExitDisagrees = 4,   // verify: a stored result disagrees with the time history
    ExitConflict = 5,    // identify: a field was changed in the file meanwhile; nothing written
    ExitNoDevice = 6,    // fw-update: no device, more than one and none named, or none at the index named
    ExitDeviceFailed = 7,  // fw-update: the device failed or was refused
};

// One command of dosedesk-cli. A new command is a source file that defines
// its Command, and one line in the list of commands.cpp.
struct Command
{
    const char *name;
    const char *synopsis; // arguments, as shown in the usage line
    const char *summary;  // one line for the command list
    const char *details;  // the rest of "help COMMAND"
    // Adds the command's options to its parser; null when it has none.
    void (*options)(QCommandLineParser &parser);
    // Runs the command on its parsed command line.
    int (*run)(const QCommandLineParser &parser);
    // Draws with widgets (QCustomPlot): runs under a QApplication, off-screen
    // unless the user names a platform.
    bool drawing = false;
};

// Every command, in the order of the help.
const QList<const Command *> &commands();

// Messages go to stderr prefixed with the program and command name.
void printError(const QString &command, const QString &message);
void printOut(const QByteArray &bytes);
// A wrong argument count, a bad value: the message and ExitUsage.
int usageError(const QString &command, const QString &message);
