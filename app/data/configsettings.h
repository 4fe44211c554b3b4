#pragma once
#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTime>

class Medicao;

// The instrument's configuration as the configuration dialog offers it: the
// choices with their items, the setting code or number each item writes, and
// the rules that turn stored lines into choices and choices back into lines.
// The dialog shows it; dosedesk-cli prints it (config FILE --settings).
class ConfigSettings
{
public:
    // The dialog's choices, each a list of items.
    enum Choice {
        TimeWeighting,      // "f" "s" "i"
        FrequencyWeighting, // "a" "c" "z", shown "A" "C" "Z"
        Threshold,          // 60..90 dB
        Criterion,          // 70..90 dB
        ExchangeRate,       // "3" "4" "5", shown "3 dB" ...
        Exceedance,         // 105..140 dB in steps of 5
        SamplingPeriod,     // 1..10 minutes
        ShiftHours,         // 0..14
        ShiftMinutes,       // 0..55 in steps of 5
        ChoiceCount
    };

    // What each item writes to the file, in item order.
    static QStringList values(Choice choice);
    // What each item shows, where that is not the value. The time
    // weighting's labels are translated, so the dialog has them.
    static QStringList items(Choice choice);

    static QString dateFormat();  // "dd/MM/yyyy", in the file and the dialog
    static QString timeFormat();  // "HH:mm:ss"
    // "HH:mm:ss"; anything else gives an invalid time.
    static QTime parseTime(const QString &text);
    // Day "/" month "/" year; a two-digit year (the instrument's own
    // "00/00/00") is 20yy. Anything else gives an invalid date.
    static QDate parseDate(const QString &text);

    // The item of each choice; -1 when the stored value is none of them. The
    // weightings always select one ("f" / "a", "s" / "c", anything else the
    // third).
    int index[ChoiceCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    bool lunchBreak = false;  // a lunch duration other than "00:00:00"
    QTime lunchStart, lunchDuration;  // invalid when not "HH:mm:ss"
    // A programmed measurement exists only with a real date; "00/00/0000"
    // and the never-set "00/00/00" mean none.
    bool programmed = false;
    QDate programmedDate;
    QTime programmedStart, programmedEnd;

    // The prefill rules of the dialog.
    static ConfigSettings read(const Medicao &config);

    // Sets the lines "Salvar" sets, with savedAt as the time of saving. A
    // choice without an item (-1) keeps its stored line rather than write an
    // empty one, which would make the file unreadable; an unchecked lunch
    // break writes the duration "00:00:00" and keeps the start, no
    // programmed measurement writes the date "00/00/0000" and keeps the
    // times.
    void write(Medicao &config, const QDateTime &savedAt) const;
};
