// The page "Resultados Recalculados" that follows page 1 when the technician
// excluded stretches of the measurement: the ranges and their reasons, the
// time counted, and the results recomputed without them in the layout of
// page 1's results block. The instrument's own pages stay as they are.
#include "report/pages/reportpages.h"

#include "report/pages/reportstate.h"

#include "data/recomputation.h"

#include <QObject>
#include <QStringList>

#include <cmath>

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

    int y = 110;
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
    constexpr int lastRangeY = 340;
    int shown = 0;
    for (; shown < m_exclusions.size(); ++shown) {
        if (y + state.rowPitch > lastRangeY)
            break;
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
    const qreal bottom = painter.device()->height() - 10;
    while (shown < m_exclusions.size()) {
        newPage();
        drawPageHeader();
        painter.setFont(state.titleFont);
        painter.drawText(QPointF(205, 85), QObject::tr("Resultados Recalculados"));
        painter.setFont(state.textFont);
        y = 110;
        painter.drawText(QPointF(40, y), QObject::tr("Trechos excluídos (continuação):"));
        for (; shown < m_exclusions.size() && y + state.rowPitch <= bottom; ++shown) {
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
