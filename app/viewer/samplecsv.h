#pragma once
#include <QByteArray>
#include <QString>

class Medicao;

// The sample series of a measurement as CSV for spreadsheets (RFC 4180): a
// header row with the ten column names, one row per sample with the values as
// stored, fields quoted where they hold a comma, a quote or a line break,
// rows ending in CR LF, UTF-8.
namespace SampleCsv {

QByteArray toCsv(const Medicao &data);

// One field, quoted when it needs to be.
QString field(const QString &value);

} // namespace SampleCsv
