#pragma once
#include "report/pages/reportpages.h"

// The viewer's report request: asks where to save, writes the report's pages
// and opens the finished PDF with the desktop's PDF handler. The viewer
// creates one for every request and calls generate() once.
class Relatorio : public ReportPages
{
public:
    // basePath: archive path of the measurement without extension.
    // chartPixmaps: the nine print-style chart pictures (history, histogram,
    // bands; NHO-01, NR-15, Usuário each). profiles: the three flags.
    void generate(const QString &basePath, const QList<QPixmap> &chartPixmaps,
                  const QVector<bool> &profiles);
};
