#pragma once
#include "viewer/csvwriter.h"

#include <QByteArray>
#include <QString>

class Medicao;

// The sample series of a measurement as CSV for spreadsheets: a header row
// with the ten column names, one row per sample with the values as stored
// (RFC 4180 by default; see CsvWriter for the Excel dialect).
namespace SampleCsv {

QByteArray toCsv(const Medicao &data, CsvWriter::Dialect dialect = CsvWriter::Dialect::Standard);

} // namespace SampleCsv
