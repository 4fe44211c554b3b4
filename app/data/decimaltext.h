#pragma once
#include <QString>

// Numbers in the texts of the instrument's files.
namespace DecimalText {

// The plain decimals the instrument writes ("85.3", "-2", "0.45"): up to 15
// digits with at most 22 after the point. The digits as an integer and the
// power of ten are both exact doubles, so one division gives the correctly
// rounded value, the one QString::toDouble() gives, at a fraction of its
// cost. False for any other form (signs other than a leading "-", exponents,
// spaces, commas).
bool parsePlain(const QString &text, double *value);

// Any text QString::toDouble() reads (surrounding spaces allowed), plain
// decimals the fast way; false for anything else and for infinities and NaN.
bool parse(const QString &text, double *value);

} // namespace DecimalText
