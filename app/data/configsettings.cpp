/*
 * Converts a measurement's stored configuration strings to and from combo-box indices, times and
 * dates. read maps each stored value to an index into values(choice), with -1 when it matches
 * nothing, and write maps the indices back, keeping the stored string wherever an index is -1, so
 * the record never gets an empty entry. values gives the stored codes and items the labels shown
 * for the same positions, so one index serves both. Times use HH:mm:ss and dates dd/MM/yyyy; a
 * lunch duration of "00:00:00" means no lunch break, and the date "00/00/0000" means no programmed
 * measurement.
 */
#include "data/configsettings.h"

#include "data/medicao.h"

namespace {

QStringList range(int first, int last, int step = 1)
{
    QStringList out;
    for (int v = first; v <= last; v += step)
        out << QString::number(v);
    return out;
}

// A number as the file holds it; a value that is not one selects nothing.
int number(const QString &text, bool *ok)
{
    return text.trimmed().toInt(ok);
}

int within(ConfigSettings::Choice choice, int index)
{
    // Any index outside the choice's list, negative or too large, becomes -1, meaning no
    // selection.
    return index >= 0 && index < ConfigSettings::values(choice).size() ? index : -1;
}

int numberIndex(ConfigSettings::Choice choice, const QString &stored, int first, int step = 1)
{
    bool ok = false;
    const int value = number(stored, &ok);
    // Position from the number's distance to the first item: a threshold of 75 with first 60 gives
    // index 15, and 95 gives 35, past the last item, so -1.
    return ok ? within(choice, (value - first) / step) : -1;
}

} // namespace

QStringList ConfigSettings::values(Choice choice)
{
    switch (choice) {
    // Position in each list is the index used by read and write; items must keep the same order.
    case TimeWeighting: return {QStringLiteral("f"), QStringLiteral("s"), QStringLiteral("i")};
    case FrequencyWeighting: return {QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("z")};
    case Threshold: return range(60, 90);
    case Criterion: return range(70, 90);
    case ExchangeRate: return {QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")};
    case Exceedance: return range(105, 140, 5);
    case SamplingPeriod: return range(1, 10);
    case ShiftHours: return range(0, 14);
    case ShiftMinutes: return range(0, 55, 5);
    // ChoiceCount has no values of its own and falls through to the empty list.
    case ChoiceCount: break;
    }
    return {};
}

QStringList ConfigSettings::items(Choice choice)
{
    switch (choice) {
    case FrequencyWeighting: return {QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("Z")};
    case ExchangeRate: return {QStringLiteral("3 dB"), QStringLiteral("4 dB"), QStringLiteral("5 dB")};
    // Only frequency weighting and exchange rate show labels different from what is stored; every
    // other choice shows its stored values.
    default: return values(choice);
    }
}

QString ConfigSettings::dateFormat() { return QStringLiteral("dd/MM/yyyy"); }
QString ConfigSettings::timeFormat() { return QStringLiteral("HH:mm:ss"); }

QTime ConfigSettings::parseTime(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (parts.size() != 3)
        return QTime();
    bool ok[3];
    const int h = number(parts[0], &ok[0]), m = number(parts[1], &ok[1]), s = number(parts[2], &ok[2]);
    // Each part must be an integer; an out-of-range value such as 25:00:00 still passes here and
    // QTime gives an invalid time.
    return ok[0] && ok[1] && ok[2] ? QTime(h, m, s) : QTime();
}

QDate ConfigSettings::parseDate(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() != 3)
        return QDate();
    bool ok[3];
    const int d = number(parts[0], &ok[0]), m = number(parts[1], &ok[1]);
    int y = number(parts[2], &ok[2]);
    if (!(ok[0] && ok[1] && ok[2]))
        return QDate();
    // A year of at most two digits after trimming is taken as 20yy: "05" becomes 2005. The
    // "00/00/0000" that write stores has month and day 0, so QDate makes it invalid.
    if (parts[2].trimmed().size() <= 2)
        y += 2000;
    return QDate(y, m, d);
}

ConfigSettings ConfigSettings::read(const Medicao &r)
{
    ConfigSettings s;
    const QString tempo = r.cfg_ponderacao_tempo();
    // Anything but "f" or "s", including an empty value, selects the third item.
    s.index[TimeWeighting] = tempo == QLatin1String("f") ? 0 : tempo == QLatin1String("s") ? 1 : 2;
    const QString freq = r.cfg_ponderacao_frequencia();
    s.index[FrequencyWeighting] = freq == QLatin1String("a") ? 0 : freq == QLatin1String("c") ? 1 : 2;
    s.index[Threshold] = numberIndex(Threshold, r.cfg_limiar_nivel(), 60);
    s.index[Criterion] = numberIndex(Criterion, r.cfg_nivel_criterio(), 70);
    // Exact match against "3", "4" and "5", with no trimming; anything else gives -1.
    s.index[ExchangeRate] = values(ExchangeRate).indexOf(r.cfg_taxa_troca());
    {
        bool ok = false;
        const int v = number(r.cfg_exceedance(), &ok);
        // Items start at 105 in steps of 5: 105 gives (5)/5-1 = 0, 140 gives 7, and 100 gives -1,
        // which stays -1.
        s.index[Exceedance] = ok ? within(Exceedance, (v - 100) / 5 - 1) : -1;
    }
    // Hours ":" minutes; a part that is missing or not a number selects nothing.
    const QStringList shift = r.cfg_jornada().split(QLatin1Char(':'), Qt::SkipEmptyParts);
    bool hoursOk = false, minutesOk = false;
    const int hours = shift.size() >= 1 ? number(shift[0], &hoursOk) : 0;
    const int minutes = shift.size() >= 2 ? number(shift[1], &minutesOk) : 0;
    s.index[ShiftHours] = hoursOk ? within(ShiftHours, hours) : -1;
    // Minutes are in steps of 5: 30 selects index 6.
    s.index[ShiftMinutes] = minutesOk ? within(ShiftMinutes, minutes / 5) : -1;
    s.index[SamplingPeriod] = numberIndex(SamplingPeriod, r.cfg_periodo_amostragem(), 1);

    s.lunchStart = parseTime(r.cfg_almoco_inicio());
    s.lunchDuration = parseTime(r.cfg_almoco_duracao());
    // The stored start time is read even when there is no lunch break, so a later write that turns
    // the break on has a start to show.
    s.lunchBreak = r.cfg_almoco_duracao() != QLatin1String("00:00:00");
    s.programmedDate = parseDate(r.cfg_programa_data());
    // Only a date that parses to a valid QDate marks a programmed measurement; the start and end
    // times are read either way.
    s.programmed = s.programmedDate.isValid();
    s.programmedStart = parseTime(r.cfg_programa_inicio());
    s.programmedEnd = parseTime(r.cfg_programa_fim());
    return s;
}

void ConfigSettings::write(Medicao &r, const QDateTime &savedAt) const
{
    const auto valueOr = [this](Choice choice, const QString &stored) {
        const int i = index[choice];
        const QStringList all = values(choice);
        // An index of -1 or out of range keeps the stored value.
        return i >= 0 && i < all.size() ? all[i] : stored;
    };
    r.setCfg_ponderacao_tempo(valueOr(TimeWeighting, r.cfg_ponderacao_tempo()));
    r.setCfg_ponderacao_frequencia(valueOr(FrequencyWeighting, r.cfg_ponderacao_frequencia()));
    r.setCfg_limiar_nivel(valueOr(Threshold, r.cfg_limiar_nivel()));
    r.setCfg_nivel_criterio(valueOr(Criterion, r.cfg_nivel_criterio()));
    r.setCfg_taxa_troca(valueOr(ExchangeRate, r.cfg_taxa_troca()));
    r.setCfg_exceedance(valueOr(Exceedance, r.cfg_exceedance()));
    // The shift is written only when both parts are selected; a half-known shift leaves the stored
    // one unchanged.
    if (index[ShiftHours] >= 0 && index[ShiftMinutes] >= 0)
        r.setCfg_jornada(valueOr(ShiftHours, QString()) + QLatin1Char(':') + valueOr(ShiftMinutes, QString()));
    r.setCfg_periodo_amostragem(valueOr(SamplingPeriod, r.cfg_periodo_amostragem()));

    r.setCfg_data(savedAt.date().toString(dateFormat()));
    r.setCfg_hora(savedAt.time().toString(QStringLiteral("hh:mm:ss")));

    if (lunchBreak) {
        r.setCfg_almoco_inicio(lunchStart.toString(timeFormat()));
        r.setCfg_almoco_duracao(lunchDuration.toString(timeFormat()));
    } else {
        // With no break only the duration is overwritten; the stored start stays as it was.
        r.setCfg_almoco_duracao(QStringLiteral("00:00:00"));
    }
    if (programmed) {
        r.setCfg_programa_data(programmedDate.toString(dateFormat()));
        r.setCfg_programa_inicio(programmedStart.toString(timeFormat()));
        r.setCfg_programa_fim(programmedEnd.toString(timeFormat()));
    } else {
        // Written in a form that parseDate turns into an invalid date, so a later read finds no
        // programmed measurement.
        r.setCfg_programa_data(QStringLiteral("00/00/0000"));
    }
}
