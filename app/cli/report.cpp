// report BASEPATH...: the viewer's PDF report of measurements, charts
// included, without a window.
#include "cli/command.h"
#include "cli/inputfile.h"

#include "data/measurementfileset.h"
#include "platform/privatefolder.h"
#include "report/pages/reportpages.h"
#include "viewer/charts/measurementcharts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cstdio>
#include <unistd.h>

namespace {

// Each of the three options takes a value, and the third argument names that value (LIST, FILE,
// DIR). The descriptions are left empty because the help for `report` is printed from the details
// text of reportCommand, not from the parser.
const QCommandLineOption kProfiles(QStringLiteral("profiles"), QString(), QStringLiteral("LIST"));
const QCommandLineOption kOut(QStringLiteral("out"), QString(), QStringLiteral("FILE"));
const QCommandLineOption kOutDir(QStringLiteral("out-dir"), QString(), QStringLiteral("DIR"));

// main calls this hook after it has added -h/--help and before it parses, so these options are
// known by the time the positional BASEPATHs are split off.
void reportOptions(QCommandLineParser &parser)
{
    parser.addOptions({kProfiles, kOut, kOutDir});
}

// One measurement to report. Every job is built, and checked for clashing outputs, before any PDF
// is written, so a usage error leaves nothing behind.
struct Job
{
    // The input file names are built from these bytes, so a base whose bytes do not decode in the
    // current locale still opens. `base` is only the decoded form, used in messages and for
    // BASENAME.pdf.
    QByteArray nativeBase; // as the user gave it, extension cut
    QString base;
    QString out;
};

// One line on a terminal that is rewritten as the reports are made; nothing
// when stderr is a file or a pipe.
class Progress
{
public:
    // Whether the line is shown is decided once. There must be at least one job and stderr must be
    // a terminal; otherwise show() and clear() do nothing.
    explicit Progress(int total) : m_total(total), m_shown(total > 0 && ::isatty(::fileno(stderr))) {}
    ~Progress() { clear(); }

    void show(int index, const QString &base)
    {
        if (!m_shown)
            return;
        // The index is zero-based and the count is shown one-based, with the folder dropped. For
        // example, index 1 of 5 for "/a/MED00002" gives "[2/5] MED00002".
        const QString line = QStringLiteral("[%1/%2] %3").arg(index + 1).arg(m_total).arg(QFileInfo(base).fileName());
        // "\r" moves to column 0 and "\033[K" erases to the end of the line, so each call
        // overwrites the last one. No newline is written, so the line stays where it is.
        fputs(("\r\033[K" + line).toLocal8Bit().constData(), stderr);
        fflush(stderr);
    }
    // Before a message, so that it stands on a line of its own.
    void clear()
    {
        // The destructor calls this too, so the counter line never remains on the terminal after
        // runReport returns.
        if (m_shown) {
            fputs("\r\033[K", stderr);
            fflush(stderr);
        }
    }

private:
    int m_total;
    bool m_shown;
};

// Options are checked first, then every output path is resolved, then each measurement is reported
// in turn. A failure never stops the later measurements. The exit code is the worst one met, by
// qMax: an output failure (3) outranks an input failure (2), which outranks success.
int runReport(const QCommandLineParser &parser)
{
    const QString cmd = QStringLiteral("report");
    const QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        return usageError(cmd, QStringLiteral("expects at least one BASEPATH"));

    // The flags are in the order nho, nr, usuario, matching `names` below. With no --profiles, all
    // three are on.
    QVector<bool> profiles{true, true, true};
    if (parser.isSet(kProfiles)) {
        static const QStringList names{QStringLiteral("nho"), QStringLiteral("nr"), QStringLiteral("usuario")};
        // With --profiles, only the profiles that are named stay on. For example, "--profiles NR,
        // usuario" splits into "NR" and " usuario". Trimmed and lowercased, these are found at
        // indexes 1 and 2, which gives {false, true, true}. Naming a profile twice just sets the
        // same flag again.
        profiles.fill(false);
        const QStringList given = parser.value(kProfiles).split(QLatin1Char(','), Qt::SkipEmptyParts);
        // SkipEmptyParts turns a value of "" or "," into an empty list, which is refused here
        // instead of giving a report with no profiles.
        if (given.isEmpty())
            return usageError(cmd, QStringLiteral("--profiles needs at least one of nho, nr, usuario"));
        for (const QString &name : given) {
            const int index = names.indexOf(name.trimmed().toLower());
            // The message quotes the name as typed, spaces included.
            if (index < 0)
                return usageError(cmd, QStringLiteral("unknown profile \"%1\" (nho, nr, usuario)").arg(name));
            profiles[index] = true;
        }
    }
    // --out names a single file, so it can neither be combined with a folder nor take several
    // measurements.
    if (parser.isSet(kOut) && parser.isSet(kOutDir))
        return usageError(cmd, QStringLiteral("--out and --out-dir exclude each other"));
    if (parser.isSet(kOut) && args.size() > 1)
        return usageError(cmd, QStringLiteral("--out names one file; give --out-dir for several measurements"));

    // Without --out, BASENAME.pdf goes into --out-dir or the current folder.
    const QDir outDir(parser.isSet(kOutDir) ? parser.value(kOutDir) : QStringLiteral("."));
    // `outputs` holds the absolute paths already claimed. Two arguments that lead to the same PDF,
    // such as "a/m" and "b/m" (both ./m.pdf), are refused before anything is written.
    QVector<Job> jobs;
    QSet<QString> outputs;
    for (const QString &arg : args) {
        const QByteArray nativeBase = nativeBasePath(arg);
        const QString base = QFile::decodeName(nativeBase);
        const QString out = parser.isSet(kOut) ? parser.value(kOut)
                                               : outDir.filePath(QFileInfo(base).fileName() + QStringLiteral(".pdf"));
        // absoluteFilePath makes "m.pdf" and "./m.pdf" the same key. It does not resolve symbolic
        // links.
        const QString key = QFileInfo(out).absoluteFilePath();
        if (outputs.contains(key))
            return usageError(cmd, QStringLiteral("two measurements would both be written to %1").arg(out));
        outputs.insert(key);
        jobs.append({nativeBase, base, out});
    }
    // The folder is made only when --out-dir was given. The current folder is used as it is.
    // Failing to make the folder counts as an output error, and no report is tried.
    if (parser.isSet(kOutDir) && !PrivateFolder::ensure(outDir.path())) {
        printError(cmd, QStringLiteral("cannot create the folder %1").arg(outDir.path()));
        return ExitOutput;
    }

    // The code only rises, through qMax, as the jobs go on.
    int code = ExitOk;
    Progress progress(jobs.size());
    for (int i = 0; i < jobs.size(); ++i) {
        const Job &job = jobs[i];
        progress.show(i, job.base);
        // The header is required. Without it this measurement is skipped, the code becomes at
        // least ExitInput, and the loop goes on to the next one.
        const InputFile head(job.nativeBase + MeasurementFileSet::headerExtension);
        if (!head.ok()) {
            // Every message is preceded by clear(), so it starts on a clean line instead of after
            // the counter.
            progress.clear();
            printError(cmd, head.error() + QStringLiteral(" (no report for %1)").arg(job.base));
            code = qMax(code, int(ExitInput));
            continue;
        }
        // As in the viewer, a sample or result file that cannot be read
        // leaves its values blank in the report; say so. One that is there
        // but unreadable (no permission, too large) is an input error: the
        // report is written, and the exit code tells a script it is not whole.
        const InputFile samples(job.nativeBase + MeasurementFileSet::samplesExtension);
        // The two files are checked the same way. A missing one only brings a note. One that is
        // present but cannot be read also sets `unreadable`, which raises the code to ExitInput
        // only once the PDF has been written.
        const InputFile results(job.nativeBase + MeasurementFileSet::resultsExtension);
        bool unreadable = false;
        for (const InputFile *file : {&samples, &results}) {
            if (!file->ok()) {
                progress.clear();
                printError(cmd, QStringLiteral("note: %1; its values are left blank").arg(file->error()));
                unreadable |= !file->missing();
            }
        }

        ReportPages report;
        // A file that could not be read is passed as an empty path, not by its name.
        report.readFiles(head.path(), samples.ok() ? samples.path() : QString(),
                         results.ok() ? results.path() : QString());
        // The technician's excluded stretches add the page of recomputed
        // results; one that cannot be read says so there.
        const QByteArray exclusionsPath = job.nativeBase + MeasurementFileSet::exclusionsExtension;
        // Only existence is tested here. With no exclusions file there is neither a note nor a
        // recomputed page from this block.
        if (::access(exclusionsPath.constData(), F_OK) == 0) {
            const InputFile exclusions(exclusionsPath);
            QString why = exclusions.error();
            // The || runs readExclusions with &why only when the file could be opened. In that
            // case the parser's reason is prefixed with the file name. When opening failed, `why`
            // already holds the InputFile error, which names the file, and readExclusions is given
            // the plain decoded path without a reason.
            if (!exclusions.ok() || !report.readExclusions(exclusions.path(), &why)) {
                if (exclusions.ok())
                    why = QStringLiteral("%1: %2").arg(QFile::decodeName(exclusionsPath), why);
                else
                    report.readExclusions(QFile::decodeName(exclusionsPath));
                progress.clear();
                printError(cmd, QStringLiteral("note: %1; the recomputed page says so").arg(why));
            }
        }
        // The same measurement is passed as both arguments.
        const QList<QPicture> charts = Charts::renderReportPictures(report.measurement(), report.measurement());
        const ReportPages::Outcome outcome = report.writeReport(job.out, charts, profiles);
        // NotStarted and a failure midway get different messages, since only the second states
        // that an earlier file was left as it was. The report's errorString is added in
        // parentheses only when it is not empty.
        if (outcome != ReportPages::Outcome::Written) {
            progress.clear();
            const QString why =
                report.errorString().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(report.errorString());
            printError(cmd, outcome == ReportPages::Outcome::NotStarted
                                ? QStringLiteral("cannot write %1%2").arg(job.out, why)
                                : QStringLiteral("writing %1 failed%2; it was left as it was").arg(job.out, why));
            // `continue` skips printing the path, so stdout lists only the PDFs that were written.
            code = qMax(code, int(ExitOutput));
            continue;
        }
        progress.clear();
        // One path per line, on stdout, in the file-name encoding, so a script can read the list
        // of PDFs written.
        printOut(QFile::encodeName(job.out) + '\n');
        // A report that was written but built from an unreadable sample or result file still ends
        // with ExitInput.
        if (unreadable)
            code = qMax(code, int(ExitInput));
    }
    return code;
}

} // namespace

// The fields are, in order: name, synopsis, summary, details, options hook, run function and the
// drawing flag. Because the flag is true, main builds a QApplication at 96 dpi on the offscreen
// platform before running this command.
extern const Command reportCommand = {
    "report", "BASEPATH... [--profiles LIST] [--out FILE | --out-dir DIR]",
    "write the PDF report of measurements, as the viewer does",
    "Writes the report that the viewer's \"Gerar Relatorio\" writes, charts\n"
    "included, for each measurement (BASEPATH.head, .dat and .hist; BASEPATH may\n"
    "carry one of the extensions), and prints the path of each PDF written.\n"
    "  --profiles LIST   profiles in the report, comma-separated: nho, nr,\n"
    "                    usuario (default: all three)\n"
    "  --out FILE        the PDF of the one measurement given\n"
    "  --out-dir DIR     folder for BASENAME.pdf of each measurement (created\n"
    "                    when missing); default: the current folder\n"
    "A measurement without its header file is skipped with a message (exit code\n"
    "2) and the others are still written; a missing sample or result file leaves\n"
    "its values blank, as in the viewer. One that is there but cannot be read\n"
    "(permission denied, too large) also leaves them blank, with a note naming it\n"
    "and the reason, and gives exit code 2. A PDF that cannot be written completely\n"
    "leaves any earlier file of that name as it was (exit code 3). On a terminal\n"
    "one line counts the reports as they are made. No display is needed.\n",
    reportOptions,
    runReport,
    true,
};
