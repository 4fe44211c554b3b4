#pragma once
#include "data/exclusions.h"
#include "data/medicao.h"

#include <QList>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QPrinter;

// The pages of the PDF report of one archived measurement: identification,
// settings and results of the selected profiles, three charts per profile,
// signature, observations and the sample table, drawn at fixed positions on
// an A4 PDF printer (one unit = one point, origin at the printable area's
// corner). Opens no window: Relatorio (report/widgets) adds the viewer's
// questions; dosedesk-cli calls readMeasurement() and writeReport() itself.
class ReportPages
{
public:
    enum class Outcome {
        Written,      // the complete PDF is at the destination
        NotStarted,   // the output could not be opened; nothing was drawn
        Incomplete,   // writing failed part-way; the destination is untouched
    };

    // A fresh record filled from basePath (the archive path without
    // extension) + ".head", ".dat" and ".hist".
    void readMeasurement(const QString &basePath);
    // The same from three paths; a file that is missing (or an empty path)
    // leaves its part of the record at its defaults.
    void readFiles(const QString &headerPath, const QString &samplesPath, const QString &resultsPath);
    // Paints the whole document into a temporary file beside outputFile and
    // renames it into place once complete. chartPixmaps: history, histogram
    // and band pictures for NHO-01, NR-15, Usuário (nine, 550 x 200);
    // profiles: the three flags in profile order.
    Outcome writeReport(const QString &outputFile, const QList<QPixmap> &chartPixmaps,
                        const QVector<bool> &profiles);
    // The system's reason for the last report that was not written, when
    // there is one ("No space left on device").
    QString errorString() const { return m_error; }

    // Paints the whole report on a printer that is set up and not yet begun;
    // false when the painter cannot begin on it. writeReport's core.
    bool paint(QPrinter &printer, const QList<QPixmap> &chartPixmaps, const QVector<bool> &profiles);

    const Medicao &measurement() const { return record; }

    // Pages and blocks, drawn with `painter` on the current page.
    void drawPageHeader();
    void drawIdentificationPage();
    void drawChartPage(const QStringList &titles, const QList<QPixmap> &pictures);
    void drawObservationsPage();
    QString pausedMinutes() const;

    void drawResultsAllProfiles();
    void drawResultsTwoProfiles(int first, int second);
    void drawResultsOneProfile(int profile);

    void drawSampleTable(QPrinter &printer, const QVector<bool> &profiles);

    // The measurement's excluded stretches (BASENAME.excl): when there are
    // any, a page "Resultados Recalculados" follows page 1 with the results
    // recomputed without them. A missing file is none; an unreadable one is
    // said on that page (false, *error says why).
    bool readExclusions(const QString &path, QString *error = nullptr);
    const QVector<ExcludedRange> &exclusions() const { return m_exclusions; }
    void drawRecomputedPage(const QVector<int> &columns);

protected:
    Medicao record;

private:
    struct ResultsRow
    {
        QString label;
        int firstX;
        QVector<QString> values; // indexed by profile
    };
    // The twelve rows from the dose to tLmin; values(field) gives the three
    // profiles' texts of a Medicao::ProfileResult.
    static QVector<ResultsRow> resultsRows(const std::function<QVector<QString>(int)> &values);
    void drawResultsGrid(const QVector<int> &columns, const QString &title, int titleX,
                         const QVector<ResultsRow> &rows);
    void drawResults(const QVector<int> &columns);
    void drawExcludedRange(const ExcludedRange &range, int y);
    void newPage();

    QPainter painter;
    QPixmap logo;
    QString m_error;
    QVector<ExcludedRange> m_exclusions;
    QString m_exclusionsError;
};

// Milliseconds (as text) to "hh:mm:ss", rounded to the nearest second with a
// half second going up. Not a number counts as 0; 24 hours or more, or a
// negative time, gives an empty text.
QString formatDuration(const QString &milliseconds);
