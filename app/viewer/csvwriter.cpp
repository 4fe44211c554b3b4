/*
 * CsvWriter turns rows of text into CSV bytes. field() rewrites one value for the dialect: for
 * Excel it swaps the decimal mark, then it quotes the value if needed. addRow() joins the
 * converted fields with the dialect's separator, ends the line with CR LF and appends it to m_rows
 * as UTF-8, so rows come out in the order they were added. bytes() returns those rows and, for
 * Excel only, puts the byte-order mark in front.
 */
#include "viewer/csvwriter.h"

namespace {

// A decimal number as the instrument and our files write it: optional sign,
// digits, one "." and digits. Integers, times and dates are left alone.
bool isPlainDecimal(const QString &value)
{
    int i = 0;
    const int n = value.size();
    // Accepts "-12.5" and "+3.0". Rejects ".5", "12.", "1.2.3", "1e5" and the empty string.
    if (i < n && (value[i] == QLatin1Char('-') || value[i] == QLatin1Char('+')))
        ++i;
    int before = 0;
    // unicode() < 128 keeps only ASCII digits; isDigit() alone would also accept digits from other
    // scripts.
    while (i < n && value[i].isDigit() && value[i].unicode() < 128) {
        ++i;
        ++before;
    }
    // A value with no "." is an integer or some other text, so Excel leaves it unchanged.
    if (before == 0 || i >= n || value[i] != QLatin1Char('.'))
        return false;
    ++i;
    int after = 0;
    while (i < n && value[i].isDigit() && value[i].unicode() < 128) {
        ++i;
        ++after;
    }
    return after > 0 && i == n;
}

QChar separatorOf(CsvWriter::Dialect dialect)
{
    return dialect == CsvWriter::Dialect::Excel ? QLatin1Char(';') : QLatin1Char(',');
}

} // namespace

CsvWriter::CsvWriter(Dialect dialect)
    : m_dialect(dialect)
{
}

QString CsvWriter::field(const QString &value, Dialect dialect)
{
    QString text = value;
    // Example: "-12.5" becomes "-12,5". The Excel separator is ";", so the new comma does not
    // force quotes.
    if (dialect == Dialect::Excel && isPlainDecimal(text))
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    const QChar separator = separatorOf(dialect);
    if (!text.contains(separator) && !text.contains(QLatin1Char('"'))
        && !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text;
    // Inner quotes are doubled, then the whole field is wrapped: a"b becomes "a""b".
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

void CsvWriter::addRow(const QStringList &fields)
{
    const QChar separator = separatorOf(m_dialect);
    QString line;
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += separator;
        line += field(fields.at(i), m_dialect);
    }
    line += QLatin1String("\r\n");
    // An empty field list still writes a row that is just CR LF.
    m_rows += line.toUtf8();
}

QByteArray CsvWriter::bytes() const
{
    if (m_dialect == Dialect::Excel)
        return QByteArray("\xEF\xBB\xBF") + m_rows;
    return m_rows;
}
