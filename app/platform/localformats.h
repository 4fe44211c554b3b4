#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// Dates, times and numbers in the conventions of the language the user chose
// (the translation catalog installed carries them), whatever the system's
// locale: dd/MM/yyyy in Portuguese and Spanish, MM/dd/yyyy in English; the
// time of day HH:mm:ss in all three.
namespace LocalFormats {

QString dateFormat();
QString timeFormat();

QString date(const QDate &date);  // empty for an invalid date
QString time(const QTime &time);  // empty for an invalid time
QString dateTime(const QDateTime &when);  // date and time, one space between

// An instrument's date text ("15/03/2024") in the user's form; any other
// text (a blank value, a broken date) unchanged.
QString instrumentDate(const QString &text);

// Whether the language writes decimals with a comma (Portuguese, Spanish):
// its spreadsheets separate fields with ";".
bool decimalComma();

} // namespace LocalFormats
