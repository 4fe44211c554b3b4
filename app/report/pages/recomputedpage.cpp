// The page "Resultados Recalculados" that follows page 1 when the technician
// excluded stretches of the measurement: the ranges and their reasons, the
// time counted, and the results recomputed without them in the layout of
// page 1's results block. The instrument's own pages stay as they are.
#include "report/pages/reportpages.h"

#include "report/pages/reportstate.h"

#include "data/recomputation.h"

#include <QObject>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// The ranges stand 20 apart below the heading at y 110: on the page itself
// above the results grid (y 340), on the pages that follow down to the
// bottom of the printable area.
constexpr int kRangesTitleY = 110;
constexpr int kLastRangeY = 340;

int rangesOnFirstPage(int pitch)
{
    return (kLastRangeY - kRangesTitleY) / pitch;
}

int rangesOnFollowingPage(int pitch, qreal pageHeight)
{
    return std::max(1, int((pageHeight - 10 - kRangesTitleY) / pitch));
}

} // namespace

int ReportPages::recomputedPageCount() const
{
    if (!hasRecomputedPage())
        return 0;
    if (!m_exclusionsError.isEmpty())
        return 1;
    const int pitch = reportState().rowPitch;
    const int rest = std::max(0, int(m_exclusions.size()) - rangesOnFirstPage(pitch));
    const int perPage = rangesOnFollowingPage(pitch, m_device->height());
    return 1 + (rest + perPage - 1) / perPage;
}

bool ReportPages::readExclusions(const QString &path, QString *error)
{
    m_exclusionsError.clear();
    if (Exclusions::read(path, &m_exclusions, &m_exclusionsError))
        return true;
    if (error)
        *error = m_exclusionsError;
    return false;
}

void ReportPages::drawRecomputedPage(const QVector<int> &columns)
{
    const ReportState &state = reportState();
    drawPageHeader();
    painter.setFont(state.titleFont);
    painter.drawText(QPointF(205, 85), QObject::tr("Resultados Recalculados"));
    painter.setFont(state.textFont);

    int y = kRangesTitleY;
    if (!m_exclusionsError.isEmpty()) {
        // Nothing is recomputed from ranges that could not be read.
        painter.drawText(QPointF(40, y), QObject::tr("Os trechos excluídos não puderam ser lidos: ") + m_exclusionsError);
        return;
    }

    Recomputation::Options options;
    options.exclusions = m_exclusions;
    const Recomputation::Result result = Recomputation::compute(record, record, options);

    painter.drawText(QPointF(40, y), QObject::tr("Trechos excluídos:"));
    // Ranges fill the room above the results grid; the rest follow on pages
    // of their own after it, so that every one is printed.
    const int onThisPage = std::min(int(m_exclusions.size()), rangesOnFirstPage(state.rowPitch));
    int shown = 0;
    for (; shown < onThisPage; ++shown) {
        y += state.rowPitch;
        drawExcludedRange(m_exclusions.at(shown), y);
    }
    if (shown < m_exclusions.size()) {
        y += state.rowPitch;
        painter.drawText(QPointF(60, y), QObject::tr("(continua na página seguinte)"));
    }

    const QString minutes = std::isnan(result.countedMinutes) ? QStringLiteral("--")
                                                              : QString::number(result.countedMinutes);
    y += state.rowPitch + 10;
    painter.drawText(QPointF(40, y), QObject::tr("Tempo contado (min): ") + minutes);
    y += state.rowPitch;
    painter.drawText(QPointF(40, y), QObject::tr("Amostras excluídas: %1    Amostras contadas: %2")
                                         .arg(result.excludedSamples)
                                         .arg(result.countedSamples));
    y += state.rowPitch;
    painter.drawText(QPointF(40, y), QObject::tr("Os resultados do instrumento, na página 1, não são alterados."));

    // The recomputed value of each quantity and profile as the instrument
    // prints it; a blank one as "--", its reason below the grid.
    QStringList reasons;
    auto values = [&](int field) {
        QVector<QString> texts;
        const QString key = Medicao::profileResultKeys().at(field);
        const int q = Recomputation::keys().indexOf(key);
        for (int p = 0; p < 3; ++p) {
            const Recomputation::Value &v = result.profiles[p].values[q];
            if (v.present) {
                texts.append(Recomputation::shown(Recomputation::Quantity(q), v));
            } else {
                texts.append(QStringLiteral("--"));
                if (columns.contains(p) && !reasons.contains(Recomputation::reasonText(v)))
                    reasons.append(Recomputation::reasonText(v));
            }
        }
        return texts;
    };
    drawResultsGrid(columns, QObject::tr("Recalculado (trechos excluídos):"), 170, resultsRows(values));
    if (!reasons.isEmpty())
        painter.drawText(QPointF(60, 815), QObject::tr("-- sem valor: ") + reasons.join(QStringLiteral("; ")));

    // The ranges that did not fit, a page at a time.
    const int perPage = rangesOnFollowingPage(state.rowPitch, painter.device()->height());
    while (shown < m_exclusions.size()) {
        newPage();
        drawPageHeader();
        painter.setFont(state.titleFont);
        painter.drawText(QPointF(205, 85), QObject::tr("Resultados Recalculados"));
        painter.setFont(state.textFont);
        y = kRangesTitleY;
        painter.drawText(QPointF(40, y), QObject::tr("Trechos excluídos (continuação):"));
        const int last = std::min(int(m_exclusions.size()), shown + perPage);
        for (; shown < last; ++shown) {
            y += state.rowPitch;
            drawExcludedRange(m_exclusions.at(shown), y);
        }
    }
}

void ReportPages::drawExcludedRange(const ExcludedRange &range, int y)
{
    painter.drawText(QPointF(60, y), Exclusions::timeText(range.start) + QStringLiteral(" - ")
                                         + Exclusions::timeText(range.end));
    painter.drawText(QPointF(200, y), range.reason);
}
