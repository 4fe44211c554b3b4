#pragma once
#include <QFont>
#include <QList>
#include <QPen>
#include <QPicture>
#include <QString>
#include <QStringList>

// State shared by every report of the application: the fonts, the row pitch,
// the chart lists of the run in progress and the two grid baselines of the
// results block. One instance, created on first use (after the application
// object, so that the fonts resolve against a running font database).
struct ReportState
{
    QFont headerFont{QStringLiteral("Arial"), 10, 50, false};
    QFont textFont{QStringLiteral("Arial"), 12, 50, false};
    QFont titleFont{QStringLiteral("Arial"), 12, 75, false};
    int rowPitch = 20;
    QString outputFileName;

    QStringList historyTitles;
    QStringList histogramTitles;
    QStringList bandTitles;
    QList<QPicture> historyPictures;
    QList<QPicture> histogramPictures;
    QList<QPicture> bandPictures;

    int settingsRowY = 300;
    int resultsRowY = 510;
};

ReportState &reportState();

// Nothing of the report passes this x: the end of the page header's rule.
constexpr int kRightEdge = 550;

// The pen of every line of the report.
inline QPen reportPen()
{
    return QPen(QBrush(Qt::black, Qt::SolidPattern), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}
