#pragma once
#include <QDate>
#include <QString>
#include <QStringMatcher>

struct StoredMeasurement;

// Which stored measurements a search shows, in the viewer and in
// dosedesk-cli list alike: the text is found, ignoring case and accents, as
// a part of the measurement's name, either company, the technician, the
// worker, the sector, the instrument's serial number or the observations;
// the date of the measurement (data_medicao) lies within from..to, each
// bound included and either one left out when invalid. A measurement whose
// date is not a date is shown only while neither bound is set. An empty
// text and no bounds show everything.
class ArchiveFilter
{
public:
    ArchiveFilter() = default;
    ArchiveFilter(const QString &text, const QDate &from, const QDate &to);

    bool isEmpty() const { return m_text.isEmpty() && !m_from.isValid() && !m_to.isValid(); }
    QString text() const { return m_text; }  // folded
    QDate from() const { return m_from; }
    QDate to() const { return m_to; }

    // key: searchKey() of the measurement; date: its dateCell().
    bool matches(const QString &key, const QDate &date) const;
    bool matches(const StoredMeasurement &measurement) const;

    // The text that the search looks in: the searched fields, folded, each
    // after a separator no typed text holds.
    static QString searchKey(const StoredMeasurement &measurement);
    // Lower case without accents or other marks ("São JOÃO" -> "sao joao",
    // "Eng.ª" -> "eng.a"), through the compatibility decomposition.
    static QString fold(const QString &text);

private:
    QString m_text;
    QStringMatcher m_matcher;
    QDate m_from;
    QDate m_to;
};
