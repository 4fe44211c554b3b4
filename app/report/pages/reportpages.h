#pragma once
#include "data/exclusions.h"
#include "data/medicao.h"

#include <QDateTime>
#include <QList>
#include <QPainter>
#include <QPicture>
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
    // renames it into place once complete. charts: history, histogram and
    // band pictures for NHO-01, NR-15, Usuário (nine, 550 x 200 each, drawn
    // into the PDF as they were recorded: lines, shapes and text stay
    // vectors); profiles: the three flags in profile order.
    Outcome writeReport(const QString &outputFile, const QList<QPicture> &charts,
                        const QVector<bool> &profiles);
    // The system's reason for the last report that was not written, when
    // there is one ("No space left on device").
    QString errorString() const { return m_error; }

    // Paints the whole report on a printer that is set up and not yet begun;
    // false when the painter cannot begin on it. writeReport's core.
    bool paint(QPrinter &printer, const QList<QPicture> &charts, const QVector<bool> &profiles);

    const Medicao &measurement() const { return record; }

    // When the report is written, as page 1 tells; the clock's time when
    // not set.
    void setWrittenAt(const QDateTime &when) { m_writtenAt = when; }

    // Pages and blocks, drawn with `painter` on the current page.
    void drawPageHeader();
    void drawIdentificationPage();
    void drawChartPage(const QStringList &titles, const QList<QPicture> &pictures);
    void drawObservationsPage();
    QString pausedMinutes() const;

    void drawResultsAllProfiles();
    void drawResultsTwoProfiles(int first, int second);
    void drawResultsOneProfile(int profile);

    void drawSampleTable(QPrinter &printer, const QVector<bool> &profiles);
    // Pages of the sample table of `samples` rows with `profileCount`
    // profiles (1 to 3): at least one.
    static int sampleTablePages(int samples, int profileCount);

    // The measurement's excluded stretches (BASENAME.excl): when there are
    // any, a page "Resultados Recalculados" follows page 1 with the results
    // recomputed without them. A missing file is none; an unreadable one is
    // said on that page (false, *error says why).
    bool readExclusions(const QString &path, QString *error = nullptr);
    const QVector<ExcludedRange> &exclusions() const { return m_exclusions; }
    // Whether the report has that page, and how many pages it takes (the
    // ranges that do not fit follow on pages of their own); 0 without it.
    bool hasRecomputedPage() const { return !m_exclusions.isEmpty() || !m_exclusionsError.isEmpty(); }
    int recomputedPageCount() const;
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
    // What goes where once long texts are wrapped, worked out before the
    // first page so that every page header can say how many there are.
    struct IdentificationLine {
        QString left;
        qreal leftX = 0;
        QString right;
        qreal rightX = 0;
    };
    struct Cell {
        QStringList lines;  // the first at x, the others at x + indent
        qreal x = 0;
        qreal indent = 0;
    };
    struct Layout {
        // Page 1's identification block, line by line from y 105 on.
        QVector<IdentificationLine> identification;
        qreal blockShift = 0;         // how far the settings and results block moves down
        bool blockOnOwnPage = false;  // it no longer fits below the identification
        // The observation lines from y 120 on; an empty one keeps its row.
        QStringList observations;
        int pages = 1;
    };
    Layout layOut(const QVector<int> &selected) const;
    QStringList wrap(const QString &text, const QFont &font, qreal firstWidth, qreal otherWidth) const;
    Cell cell(const QString &label, const QString &value, qreal x, qreal width) const;
    void drawResultsBlock(const QVector<int> &selected);
    void drawSignature();
    void drawChart(const QPointF &at, const QPicture &picture);
    void drawResults(const QVector<int> &columns);
    void drawExcludedRange(const ExcludedRange &range, int y);
    void newPage();

    QPainter painter;
    QPaintDevice *m_device = nullptr;  // the printer of the report in progress
    QPixmap logo;
    QString m_error;
    QDateTime m_writtenAt;
    Layout m_layout;
    int m_page = 0;
    QVector<ExcludedRange> m_exclusions;
    QString m_exclusionsError;
};

// Milliseconds (as text) to "hh:mm:ss", rounded to the nearest second with a
// half second going up. Not a number counts as 0; 24 hours or more, or a
// negative time, gives an empty text.
QString formatDuration(const QString &milliseconds);
