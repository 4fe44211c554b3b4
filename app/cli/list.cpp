// list DIR: the exposure summary of an archive, one row per measurement.
#include "cli/command.h"
#include "cli/json.h"

#include "viewer/archivefilter.h"
#include "viewer/archivelisting.h"
#include "viewer/csvwriter.h"
#include "viewer/identification.h"

#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <numeric>

namespace {

const QCommandLineOption kMatch(QStringLiteral("match"), QString(), QStringLiteral("TEXT"));
const QCommandLineOption kFrom(QStringLiteral("from"), QString(), QStringLiteral("dd/MM/yyyy"));
const QCommandLineOption kTo(QStringLiteral("to"), QString(), QStringLiteral("dd/MM/yyyy"));
// The default "table" means parser.value(kFormat) is never empty; runList still rejects any other
// text.
const QCommandLineOption kFormat(QStringLiteral("format"), QString(), QStringLiteral("table|json|csv"),
                                 QStringLiteral("table"));
const QCommandLineOption kExcel(QStringLiteral("excel"));

// Indexed by the profile number p used with results.value; the names prefix the CSV columns and
// key the nested JSON objects.
const char *const kProfiles[ResultsSummary::ProfileCount] = {"nho", "nr", "usuario"};

void listOptions(QCommandLineParser &parser)
{
    parser.addOptions({kMatch, kFrom, kTo, kFormat, kExcel});
}

// A header value as stored, without the space a save appends.
QString shown(const StoredMeasurement &m, int field)
{
    return Identification::shown(m.header.value(field));
}

// The row's cells: arquivo, the 23 header values, then per profile dose,
// dose_projetada, lavg and twa.
QStringList cells(const StoredMeasurement &m)
{
    // Cells must follow the order of csvHeader exactly, or every CSV column after the first
    // mismatch shifts under the wrong title.
    QStringList out{m.fileName};
    for (int f = 0; f < Medicao::HeaderFieldCount; ++f)
        out << shown(m, f);
    for (int p = 0; p < ResultsSummary::ProfileCount; ++p) {
        for (int v = 0; v < ResultsSummary::ValueCount; ++v)
            out << m.results.value(ResultsSummary::Value(v), p);
    }
    return out;
}

QStringList csvHeader()
{
    QStringList out{QStringLiteral("arquivo")};
    out << Medicao::headerKeys();
    for (const char *profile : kProfiles) {
        for (int v = 0; v < ResultsSummary::ValueCount; ++v)
            out << QStringLiteral("%1_%2").arg(QLatin1String(profile), QLatin1String(ResultsSummary::key(ResultsSummary::Value(v))));
    }
    return out;
}

QByteArray asJson(const QVector<StoredMeasurement> &rows)
{
    QVector<JsonObject> objects;
    objects.reserve(rows.size());
    for (const StoredMeasurement &m : rows) {
        JsonObject o;
        o.add(QStringLiteral("arquivo"), m.fileName);
        for (int f = 0; f < Medicao::HeaderFieldCount; ++f)
            o.add(Medicao::headerKeys().at(f), shown(m, f));
        for (int p = 0; p < ResultsSummary::ProfileCount; ++p) {
            JsonObject results;
            for (int v = 0; v < ResultsSummary::ValueCount; ++v) {
                const auto value = ResultsSummary::Value(v);
                results.add(QLatin1String(ResultsSummary::key(value)), m.results.value(value, p));
            }
            // Each profile becomes a nested object under its name, holding that profile's values
            // under their keys.
            o.add(QLatin1String(kProfiles[p]), results);
        }
        objects.append(o);
    }
    return JsonObject::toJson(objects);
}

QByteArray asCsv(const QVector<StoredMeasurement> &rows, bool excel)
{
    CsvWriter csv(excel ? CsvWriter::Dialect::Excel : CsvWriter::Dialect::Standard);
    csv.addRow(csvHeader());
    for (const StoredMeasurement &m : rows)
        csv.addRow(cells(m));
    return csv.bytes();
}

// For a terminal: the columns a summary needs, aligned, each cut to its
// width; the file's other fields are in the JSON and CSV forms.
QByteArray asTable(const QVector<StoredMeasurement> &rows)
{
    struct Column {
        const char *title;
        int width;  // most characters shown
        std::function<QString(const StoredMeasurement &)> value;
    };
    // header(field) returns a getter capturing field by value, so each column keeps its own field.
    const auto header = [](int field) { return [field](const StoredMeasurement &m) { return shown(m, field); }; };
    const auto result = [](ResultsSummary::Value v, int p) {
        return [v, p](const StoredMeasurement &m) { return m.results.value(v, p); };
    };
    const QVector<Column> columns = {
        {"arquivo", 16, [](const StoredMeasurement &m) { return m.fileName; }},
        {"data", 10, header(Medicao::H_data_medicao)},
        {"inicio", 8, header(Medicao::H_inicio_medicao)},
        {"empresa_avaliada", 22, header(Medicao::H_empresa_avaliada)},
        {"funcionario", 20, header(Medicao::H_funcionario_avaliado)},
        {"setor", 16, header(Medicao::H_setor)},
        {"nho_dose", 8, result(ResultsSummary::Dose, 0)},
        {"nho_lavg", 8, result(ResultsSummary::Lavg, 0)},
        {"nr_dose", 8, result(ResultsSummary::Dose, 1)},
        {"nr_lavg", 8, result(ResultsSummary::Lavg, 1)},
    };
    const auto cut = [](QString text, int width) {
        // Line breaks become spaces so each row stays on one terminal line; text longer than width
        // keeps width - 1 characters plus an ellipsis, e.g. a 30-character company in the 22-wide
        // column shows 21 characters and "…".
        text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
        return text.size() > width ? text.left(width - 1) + QChar(0x2026) : text;
    };
    QVector<QStringList> table;
    QStringList titles;
    QVector<int> widths;
    for (const Column &c : columns) {
        titles << QLatin1String(c.title);
        // Widths start at the title's length, so a column is never narrower than its title even
        // when every cell is shorter.
        widths << int(qstrlen(c.title));
    }
    table << titles;
    for (const StoredMeasurement &m : rows) {
        QStringList line;
        for (int i = 0; i < columns.size(); ++i) {
            line << cut(columns[i].value(m), columns[i].width);
            // A column grows to its longest cut cell, so it is at most the larger of its title and
            // its width.
            widths[i] = std::max(widths[i], int(line.last().size()));
        }
        table << line;
    }
    QString out;
    for (const QStringList &line : qAsConst(table)) {
        QString text;
        for (int i = 0; i < line.size(); ++i)
            text += i + 1 < line.size() ? line[i].leftJustified(widths[i]) + QStringLiteral("  ") : line[i];
        out += text + QLatin1Char('\n');
    }
    // Encoded for the terminal's locale, unlike the UTF-8 JSON and CSV output.
    return out.toLocal8Bit();
}

int runList(const QCommandLineParser &parser)
{
    const QString cmd = QStringLiteral("list");
    const QStringList args = parser.positionalArguments();
    if (args.size() != 1)
        return usageError(cmd, QStringLiteral("expects one DIR"));
    // A bound not given stays a default, invalid QDate, which the filter receives as "no bound".
    QDate bounds[2];
    const QCommandLineOption *boundOptions[2] = {&kFrom, &kTo};
    for (int i = 0; i < 2; ++i) {
        if (!parser.isSet(*boundOptions[i]))
            continue;
        // Parsed strictly against the pattern; an impossible date such as 31/02/2024 is invalid
        // and ends in a usage error.
        bounds[i] = QDate::fromString(parser.value(*boundOptions[i]), QStringLiteral("dd/MM/yyyy"));
        if (!bounds[i].isValid())
            return usageError(cmd, QStringLiteral("--%1 needs a date as dd/MM/yyyy: %2")
                                       .arg(boundOptions[i]->names().first(), parser.value(*boundOptions[i])));
    }
    const QString format = parser.value(kFormat);
    // The format and --excel are checked before DIR is looked at, so a bad option is reported even
    // for a missing folder.
    if (format != QLatin1String("table") && format != QLatin1String("json") && format != QLatin1String("csv"))
        return usageError(cmd, QStringLiteral("unknown format \"%1\" (table, json or csv)").arg(format));
    if (parser.isSet(kExcel) && format != QLatin1String("csv"))
        return usageError(cmd, QStringLiteral("--excel goes with --format csv"));
    const QString dir = args.first();
    // A path that exists but is not a folder and a path that does not exist get different
    // messages, both with ExitInput.
    if (!QFileInfo(dir).isDir()) {
        printError(cmd, QFileInfo::exists(dir) ? QStringLiteral("not a folder: %1").arg(dir)
                                               : QStringLiteral("missing folder: %1").arg(dir));
        return ExitInput;
    }

    ArchiveListing::Options options;
    options.cacheDir = ArchiveListing::defaultCacheDir();
    const ArchiveFilter filter(parser.value(kMatch), bounds[0], bounds[1]);
    QVector<StoredMeasurement> rows;
    for (StoredMeasurement &m : ArchiveListing::list(dir, options)) {
        // An empty filter keeps everything; matching rows are moved out of the listing's result
        // rather than copied.
        if (filter.isEmpty() || filter.matches(m))
            rows.append(std::move(m));
    }

    // Newest first by the measurement's date and start; a measurement
    // without a date last; then by file name.
    struct Key {
        QDate date;
        QString start;
    };
    // Sort keys are parsed once per row, not on every comparison; indices are sorted, then the
    // rows copied in that order.
    QVector<Key> keys;
    keys.reserve(rows.size());
    for (const StoredMeasurement &m : qAsConst(rows))
        keys.append({ArchiveListing::dateCell(m.value(Medicao::H_data_medicao)),
                     ArchiveListing::timeCell(m.value(Medicao::H_inicio_medicao))});
    QVector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const Key &x = keys[a], &y = keys[b];
        // Rows with a valid date sort before those without.
        if (x.date.isValid() != y.date.isValid())
            return x.date.isValid();
        if (x.date != y.date)
            return x.date > y.date;
        // Start times are compared as text, newest first, which matches time order only while they
        // share one zero-padded width, e.g. "08:05" against "14:30".
        if (x.start != y.start)
            return x.start > y.start;
        // File name ascending breaks the remaining ties, so the order does not depend on
        // std::sort's handling of equal keys when names differ.
        return rows[a].fileName < rows[b].fileName;
    });
    QVector<StoredMeasurement> sorted;
    sorted.reserve(rows.size());
    for (int i : qAsConst(order))
        sorted.append(rows[i]);

    // Any other format was already rejected, so the final branch is always the table.
    if (format == QLatin1String("json"))
        printOut(asJson(sorted));
    else if (format == QLatin1String("csv"))
        printOut(asCsv(sorted, parser.isSet(kExcel)));
    else
        printOut(asTable(sorted));
    return ExitOk;
}

} // namespace

// The command's name, usage, summary and help text, followed by its option setup and the function
// that runs it.
extern const Command listCommand = {
    "list", "DIR [--match TEXT] [--from DATE] [--to DATE] [--format table|json|csv] [--excel]",
    "list the measurements of an archive folder: the exposure summary",
    "Lists every measurement of DIR (an archive folder, or any folder of .head\n"
    "files), newest first by data_medicao and inicio_medicao. Each row: arquivo\n"
    "(the header file's name), the 23 header fields by their keys (as stored,\n"
    "without the space a save appends) and per profile (nho, nr, usuario) dose,\n"
    "dose_projetada, lavg and twa from the .hist (empty when absent).\n"
    "  --match TEXT        only measurements whose name, companies, technician,\n"
    "                      worker, sector, serial number or observations hold\n"
    "                      TEXT, ignoring case and accents (as the viewer's search)\n"
    "  --from dd/MM/yyyy   only measurements of that day or later\n"
    "  --to dd/MM/yyyy     only measurements of that day or earlier\n"
    "  --format table      aligned columns for a terminal, the main ones, cut\n"
    "  --format json       an array of objects, the results nested per profile\n"
    "  --format csv        one header row (nho_dose ... usuario_twa), RFC 4180, UTF-8\n"
    "  --excel             with csv: \";\" between fields, decimal commas and a\n"
    "                      byte-order mark, for a spreadsheet in Portuguese\n"
    "Headers and .hist files are read once while they stay the same: a cache in\n"
    "the user's cache folder ($XDG_CACHE_HOME/dosedesk), never in DIR.\n"
    "Exit codes: 2 DIR missing, 1 a bad date or format.\n",
    listOptions,
    runList,
};
