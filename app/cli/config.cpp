// config FILE [--settings]: a configuration file's 28 lines as JSON, and the
// settings the configuration dialog would show for them.
#include "cli/command.h"
#include "cli/inputfile.h"
#include "cli/json.h"

#include "data/configsettings.h"
#include "data/medicao.h"

namespace {

// A flag with no value; when it is set, runConfig adds the "ajustes" group to the document.
const QCommandLineOption kSettings(QStringLiteral("settings"));

void configOptions(QCommandLineParser &parser)
{
    parser.addOption(kSettings);
}

// The item of a choice, or null when the stored line is none of them.
void addChoice(JsonObject &out, const char *key, const ConfigSettings &s, ConfigSettings::Choice choice)
{
    // index holds, for each choice, the position of the stored line among
    // ConfigSettings::values(choice), or a negative number when it matches none of them. Example:
    // i == 2 gives the third item of values(choice).
    const int i = s.index[choice];
    if (i < 0)
        out.addNull(QLatin1String(key));
    else
        out.add(QLatin1String(key), ConfigSettings::values(choice).at(i));
}

JsonObject settingsJson(const Medicao &record)
{
    const ConfigSettings s = ConfigSettings::read(record);
    JsonObject out;
    addChoice(out, "ponderacao_tempo", s, ConfigSettings::TimeWeighting);
    addChoice(out, "ponderacao_frequencia", s, ConfigSettings::FrequencyWeighting);
    addChoice(out, "limiar_nivel", s, ConfigSettings::Threshold);
    addChoice(out, "nivel_criterio", s, ConfigSettings::Criterion);
    addChoice(out, "taxa_troca", s, ConfigSettings::ExchangeRate);
    addChoice(out, "exceedance", s, ConfigSettings::Exceedance);
    addChoice(out, "periodo_amostragem", s, ConfigSettings::SamplingPeriod);
    addChoice(out, "jornada_horas", s, ConfigSettings::ShiftHours);
    addChoice(out, "jornada_minutos", s, ConfigSettings::ShiftMinutes);
    // An invalid QTime becomes an empty string, not null, so "inicio", "duracao" and "fim" are
    // always strings whenever their group is present.
    const auto time = [](const QTime &t) { return t.isValid() ? t.toString(ConfigSettings::timeFormat()) : QString(); };
    // Without a lunch break the group is null rather than absent, so the key "almoco" is always in
    // the output; "medicao_programada" below is handled the same way.
    if (s.lunchBreak) {
        JsonObject lunch;
        lunch.add(QStringLiteral("inicio"), time(s.lunchStart));
        lunch.add(QStringLiteral("duracao"), time(s.lunchDuration));
        out.add(QStringLiteral("almoco"), lunch);
    } else {
        out.addNull(QStringLiteral("almoco"));
    }
    if (s.programmed) {
        JsonObject programmed;
        // The date is formatted without a validity check; QDate::toString gives an empty string
        // for an invalid date, which matches the way the times are handled.
        programmed.add(QStringLiteral("data"), s.programmedDate.toString(ConfigSettings::dateFormat()));
        programmed.add(QStringLiteral("inicio"), time(s.programmedStart));
        programmed.add(QStringLiteral("fim"), time(s.programmedEnd));
        out.add(QStringLiteral("medicao_programada"), programmed);
    } else {
        out.addNull(QStringLiteral("medicao_programada"));
    }
    return out;
}

int runConfig(const QCommandLineParser &parser)
{
    const QString cmd = QStringLiteral("config");
    const QStringList args = parser.positionalArguments();
    if (args.size() != 1)
        return usageError(cmd, QStringLiteral("expects one FILE"));
    const QString path = args.first();
    // The file is opened by the argument's native bytes, while path keeps the user's text for the
    // messages.
    const InputFile file(nativeArgument(path));
    if (!file.ok()) {
        printError(cmd, file.error());
        return ExitInput;
    }
    Medicao record;
    // A file that passes InputFile's checks can still be refused here on its content; that case
    // exits with ExitInput, the same code as an unreadable file.
    if (!record.readConfig(file.path())) {
        printError(cmd, QStringLiteral("not a configuration file (fewer than 28 non-empty lines): %1")
                            .arg(path));
        return ExitInput;
    }
    JsonObject config;
    const QStringList lines = record.configLines();
    // Exactly ConfigLineCount lines are taken from configLines and paired with the keys at the
    // same index, so after a successful read there must be at least that many of each.
    for (int i = 0; i < Medicao::ConfigLineCount; ++i)
        config.add(Medicao::configKeys().at(i), lines.at(i));
    JsonObject doc;
    doc.add(QStringLiteral("configuracao"), config);
    // "ajustes" is computed from the same record, and only when --settings is given.
    if (parser.isSet(kSettings))
        doc.add(QStringLiteral("ajustes"), settingsJson(record));
    printOut(doc.toJson());
    return ExitOk;
}

} // namespace

// Defined with extern directly, so it keeps external linkage. The drawing member is left at its
// default of false, so the command runs without widgets.
extern const Command configCommand = {
    "config", "FILE [--settings]",
    "print the 28 fields of a configuration file as JSON",
    "Prints one JSON object with the group \"configuracao\": the 28 lines of the\n"
    "instrument configuration file (config_nvx2200.cfg) under their field names.\n"
    "A file with fewer than 28 non-empty lines is rejected, as the application\n"
    "ignores it.\n"
    "  --settings          also print \"ajustes\": the Usuario profile's settings,\n"
    "                      sampling period, work shift, lunch break and programmed\n"
    "                      measurement as the configuration dialog shows them\n"
    "                      (null where a line is none of the dialog's items)\n",
    configOptions,
    runConfig,
};
