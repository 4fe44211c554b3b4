#pragma once
#include <cstdio>

// The firmware update's console log and text progress bar, on standard output.
//
// On a terminal each message type has its colour (ANSI), the bar's cells are
// "▒" (to do) and "█" (done) and its percentage is redrawn in place. When the
// output is not a terminal the text is plain: no escape codes, the bar only
// grows by its done cells and ends with " 100%" on its own line.
//
// Message types: 1 light grey, 2 green, 3 bright cyan, 4 and 10 yellow,
// 5 and 11 red, 6 to 8 cyan, any other bright white. The library's messages
// of types 6, 7 and 8 show only at verbosity ≥ 1, ≥ 2 and = 3; the
// application's own (logMessage) always show.
namespace FirmwareLog {

constexpr int kBarCells = 50;

int verbosity();
void setVerbosity(int level);
int barPosition();

// Where the log goes (default stdout, a terminal when isatty says so). For
// tests; null restores stdout.
void setOutput(FILE *out, bool terminal);

// Off a terminal, the bar as progress lines ("progress: 40%", one each tenth)
// instead of a row of cells: for logs that scripts read (dosedesk-cli).
void setProgressLines(bool on);

// The three display callbacks handed to the programming library.
void initProgressBar();
void displayMessage(int messageType, const wchar_t *text);
void loadBar(int done, int total);

} // namespace FirmwareLog

// The application's own log: printf-style into a 260-byte buffer (at most
// 259 characters), printed in the colour of its type.
void logMessage(int messageType, const char *format, ...) __attribute__((format(printf, 2, 3)));
