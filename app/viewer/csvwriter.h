#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// Rows of text as CSV, in one of two dialects:
//  - Standard: RFC 4180, "," between fields, "." decimals as stored, UTF-8
//    without a byte-order mark, CR LF after every row;
//  - Excel: what a spreadsheet in a Portuguese or Spanish locale opens in
//    columns: ";" between fields, "," as the decimal mark of numeric values,
//    a UTF-8 byte-order mark, CR LF.
// Fields are quoted where they hold the separator, a quote or a line break.
class CsvWriter
{
public:
    enum class Dialect { Standard, Excel };

    explicit CsvWriter(Dialect dialect = Dialect::Standard);

    void addRow(const QStringList &fields);
    // The document: byte-order mark (Excel) and every row added so far.
    QByteArray bytes() const;

    Dialect dialect() const { return m_dialect; }

    // One field as this dialect writes it: the decimal mark of a plain
    // decimal number ("-12.5") changed for Excel, then quoted if needed.
    static QString field(const QString &value, Dialect dialect);

private:
    Dialect m_dialect;
    QByteArray m_rows;
};
