/*
 * Writes coloured log messages and a text progress bar to stdout or to an output set with
 * setOutput. All calls share one function-local LogState: the verbosity that filters messages and
 * the bar, the bar's filled cell count, the output and whether it is a terminal. Colour and cursor
 * escapes go only to a terminal. Elsewhere the bar is plain cells, or percentage lines when
 * setProgressLines is on. Each bar needs initProgressBar before its loadBar calls, since that
 * resets the position.
 */
#include "firmware/firmwarelog.h"

#include "firmware/widetext.h"

#include <unistd.h>

#include <cstdarg>
#include <cstring>
#include <string>

namespace {

struct LogState
{
    int verbosity = 1;
    int barPosition = 0;
    FILE *out = nullptr;  // null: stdout
    bool terminal = false;
    bool terminalKnown = false;
    bool progressLines = false;
};

LogState &state()
{
    static LogState s;
    return s;
}

FILE *output()
{
    return state().out ? state().out : stdout;
}

// Looked up on first use and again whenever a progress bar starts, since the
// output may have been redirected meanwhile.
bool refreshTerminal()
{
    LogState &s = state();
    if (!s.out) {
        // Only stdout is probed; an output given to setOutput keeps the terminal flag passed with
        // it.
        s.terminal = isatty(fileno(stdout)) == 1;
        s.terminalKnown = true;
    }
    return s.terminal;
}

bool terminal()
{
    if (!state().terminalKnown)
        refreshTerminal();
    return state().terminal;
}

const char kBrightWhite[] = "\033[0;97m";
const char kLightGrey[] = "\033[0;37m";
const char kGreen[] = "\033[0;32m";
const char kBrightCyan[] = "\033[0;96m";
const char kYellow[] = "\033[0;93m";
const char kRed[] = "\033[0;31m";
const char kCyan[] = "\033[0;36m";
// Back to the terminal's own colour rather than forcing bright white on it.
const char kRestore[] = "\033[0m";

const char *colourOf(int type)
{
    switch (type) {
    case 1: return kLightGrey;
    case 2: return kGreen;
    case 3: return kBrightCyan;
    case 4:
    case 10: return kYellow;
    case 5:
    case 11: return kRed;
    case 6:
    case 7:
    case 8: return kCyan;
    default: return kBrightWhite;
    }
}

void put(const char *text)
{
    fputs(text, output());
}

void putColour(const char *escape)
{
    if (terminal())
        put(escape);
}

void printInColour(int type, const char *text)
{
    putColour(colourOf(type));
    put(text);
    putColour(kRestore);
    fflush(output());
}

const char kTodoCell[] = "\u2592";  // ▒
const char kDoneCell[] = "\u2588";  // █

} // namespace

namespace FirmwareLog {

int verbosity()
{
    return state().verbosity;
}

void setVerbosity(int level)
{
    state().verbosity = level;
}

int barPosition()
{
    return state().barPosition;
}

void setOutput(FILE *out, bool isTerminal)
{
    LogState &s = state();
    s.out = out;
    s.terminal = out ? isTerminal : false;
    // With a null output the flag stays unknown, so stdout is probed on next use.
    s.terminalKnown = out != nullptr;
}

void setProgressLines(bool on)
{
    state().progressLines = on;
}

void initProgressBar()
{
    LogState &s = state();
    if (s.verbosity != 1)
        return;
    if (refreshTerminal()) {
        put(kLightGrey);
        for (int i = 0; i < kBarCells; ++i)
            put(kTodoCell);
        // ESC 7 saves the cursor; loadBar returns there with ESC 8 to rewrite the percentage.
        put("\0337");  // save the cursor right after the placeholder cells
        fprintf(output(), " %d%%", s.barPosition);
        put(kBrightCyan);
        put("\r");
        fflush(output());
    }
    // Reset even when nothing was drawn, so the next bar counts from zero.
    s.barPosition = 0;
}

void displayMessage(int messageType, const wchar_t *text)
{
    const int v = state().verbosity;
    // Type 6 shows at verbosity 1 or more, 7 at 2 or more, 8 only at 3; any other type always
    // shows.
    if ((messageType == 6 && v < 1) || (messageType == 7 && v < 2) || (messageType == 8 && v != 3))
        return;
    const std::string line = wideToUtf8(text) + '\n';
    printInColour(messageType, line.c_str());
}

void loadBar(int done, int total)
{
    LogState &s = state();
    if (total <= 0)
        return;
    // done is clamped to total; end is the number of cells to fill, rounded down.
    const double ratio = double(done < total ? done : total) / total;
    const int end = int(ratio * kBarCells);
    if (end <= 0 || s.verbosity != 1)
        return;
    FILE *out = output();
    const bool tty = terminal();
    if (!tty && s.progressLines) {
        // A line at each tenth passed.
        const int before = s.barPosition * 10 / kBarCells;
        // With 50 cells, moving from 12 to 17 passes the third tenth and prints "progress: 30%".
        const int now = end * 10 / kBarCells;
        if (now > before)
            fprintf(out, "progress: %d%%\n", now * 10);
        s.barPosition = end;
        fflush(out);
        return;
    }
    if (tty)
        put(kGreen);
    // Draws only the cells filled since the previous call.
    for (int i = s.barPosition; i < end; ++i)
        put(kDoneCell);
    const int before = s.barPosition;
    s.barPosition = end;
    if (tty) {
        char percent[16];
        const int n = snprintf(percent, sizeof percent, " %d%%", int(ratio * 100));
        put("\0338");  // to the saved position after the cells
        put(percent);
        // back to where the bar ends
        fprintf(out, "\033[%dD", n + kBarCells - s.barPosition);
    } else if (s.barPosition == kBarCells && before < kBarCells) {
        // Without a terminal, " 100%" ends the bar once, when it first reaches its last cell.
        put(" 100%\n");
    }
    fflush(out);
}

} // namespace FirmwareLog

void logMessage(int messageType, const char *format, ...)
{
    char buffer[260];
    va_list args;
    va_start(args, format);
    // Longer messages are cut to the buffer's 259 characters.
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    printInColour(messageType, buffer);
}
