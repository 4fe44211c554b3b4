/*
 * A QCPBars that draws each visible bar itself and writes the bar's value as a label just past its
 * end, with a configurable alignment, spacing and font. draw walks the unselected data segments
 * and then the selected ones, and paints each bar with the plain or the selection brush and pen.
 * For each label it asks labelRect where the text goes, which depends on the key axis's side. Once
 * the bars are drawn, the selection decorator, if there is one, draws over them.
 */
#include "viewer/charts/custombars.h"

CustomBars::CustomBars(QCPAxis *keyAxis, QCPAxis *valueAxis)
    : QCPBars(keyAxis, valueAxis)
    , mTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter)
    , mSpacing(5)
    , mFont(QFont(QStringLiteral("Arial"), 12))
{
}

void CustomBars::setTextAlignment(Qt::Alignment alignment)
{
    mTextAlignment = alignment;
}

void CustomBars::setSpacing(double spacing)
{
    mSpacing = spacing;
}

void CustomBars::setFont(const QFont &font)
{
    mFont = font;
}

// Where a bar's label goes: beside the bar's end away from the key axis.
QRectF CustomBars::labelRect(const QRectF &barRect, const QFontMetrics &metrics,
                             const QString &text) const
{
    // TextDontClip lets a label extend beyond its rectangle, and the zero-sized rect makes
    // boundingRect report the text's natural size.
    const int flags = int(mTextAlignment | Qt::TextDontClip);
    QRectF textRect = metrics.boundingRect(QRect(0, 0, 0, 0), flags, text);
    QCPAxis *keyAxis = mKeyAxis.data();
    if (keyAxis->orientation() == Qt::Horizontal) {
        // With the key axis at the top, bars grow downward, so the label goes below the bar's
        // bottom edge; otherwise it goes above the bar's top.
        if (keyAxis->axisType() == QCPAxis::atTop)
            textRect.moveTopLeft(barRect.bottomLeft() + QPointF(0, mSpacing));
        else
            textRect.moveBottomLeft(barRect.topLeft() - QPointF(0, mSpacing));
        // The label is made as wide as the bar, so its horizontal alignment is measured against
        // the bar.
        textRect.setWidth(barRect.width());
    } else {
        // With a vertical key axis on the left, bars grow rightward, so the label sits to the
        // right of the bar; otherwise it sits to the left.
        if (keyAxis->axisType() == QCPAxis::atLeft)
            textRect.moveTopLeft(barRect.topRight() + QPointF(mSpacing, 0));
        else
            textRect.moveTopRight(barRect.topLeft() - QPointF(mSpacing, 0));
        textRect.setHeight(barRect.height());
    }
    return textRect;
}

void CustomBars::draw(QCPPainter *painter)
{
    if (!mKeyAxis || !mValueAxis) {
        qDebug() << Q_FUNC_INFO << "invalid key or value axis";
        return;
    }
    // With no data, nothing is drawn, including the selection decoration.
    if (mDataContainer->isEmpty())
        return;

    QCPBarsDataContainer::const_iterator visibleBegin, visibleEnd;
    getVisibleDataBounds(visibleBegin, visibleEnd);

    QList<QCPDataRange> selectedSegments, unselectedSegments;
    getDataSegments(selectedSegments, unselectedSegments);
    // Unselected segments come first, so selected bars are painted over them, and a segment's
    // index shows which kind it is.
    const QList<QCPDataRange> allSegments = unselectedSegments + selectedSegments;
    const int flags = int(mTextAlignment | Qt::TextDontClip);

    for (int i = 0; i < allSegments.size(); ++i) {
        const bool isSelectedSegment = i >= unselectedSegments.size();
        QCPBarsDataContainer::const_iterator begin = visibleBegin;
        QCPBarsDataContainer::const_iterator end = visibleEnd;
        mDataContainer->limitIteratorsToDataRange(begin, end, allSegments.at(i));
        if (begin == end)
            continue;

        for (QCPBarsDataContainer::const_iterator it = begin; it != end; ++it) {
            // Without a selection decorator, selected bars use the plain brush and pen.
            if (isSelectedSegment && mSelectionDecorator) {
                mSelectionDecorator->applyBrush(painter);
                mSelectionDecorator->applyPen(painter);
            } else {
                painter->setBrush(mBrush);
                painter->setPen(mPen);
            }
            applyDefaultAntialiasingHint(painter);
            const QRectF barRect = getBarRect(it->key, it->value);
            painter->drawPolygon(QPolygonF(barRect));

            painter->setFont(mFont);
            // At most six significant digits: 12.5 stays "12.5" and 1234567 becomes "1.23457e+06".
            const QString text = QString::number(it->value, 'g', 6);
            const QRectF textRect = labelRect(barRect, painter->fontMetrics(), text);
            painter->drawText(textRect, flags, text);
        }
    }

    if (mSelectionDecorator)
        mSelectionDecorator->drawDecoration(painter, selection());
}
