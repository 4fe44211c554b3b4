#pragma once
#include <qcustomplot.h>

// Bars that write each bar's value beside the bar: above it on a bottom key
// axis, below it on a top one, right of it on a left one, left of it on a
// right one. The value is shown in its shortest form with up to six
// significant digits ("12.5", "0", "93.4").
class CustomBars : public QCPBars
{
    Q_OBJECT

public:
    CustomBars(QCPAxis *keyAxis, QCPAxis *valueAxis);

    Qt::Alignment textAlignment() const { return mTextAlignment; }
    double spacing() const { return mSpacing; }
    QFont font() const { return mFont; }

    void setTextAlignment(Qt::Alignment alignment);
    void setSpacing(double spacing);
    void setFont(const QFont &font);

protected:
    void draw(QCPPainter *painter) override;

    Qt::Alignment mTextAlignment; // of each label inside its rectangle
    double mSpacing;              // pixels between bar and label
    QFont mFont;                  // of the labels

private:
    QRectF labelRect(const QRectF &barRect, const QFontMetrics &metrics, const QString &text) const;
};
