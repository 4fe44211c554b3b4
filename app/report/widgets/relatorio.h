#pragma once
#include "report/pages/reportpages.h"

// The viewer's report request: asks where to save, writes the report's pages
// and opens the finished PDF with the desktop's PDF handler. The viewer
// creates one for every request and calls generate() once.
class Relatorio : public ReportPages
{
public:
    // basePath: archive path of the measurement without extension.
    // charts: the nine print-style chart pictures (history, histogram,
    // bands; NHO-01, NR-15, Usuário each). profiles: the three flags.
    // The destination dialog starts in the archive's "Arquivos PDF" folder
    // with BASENAME.pdf. Returns the file written: empty when the dialog was
    // cancelled or the report could not be written (the user was told).
    QString generate(const QString &basePath, const QList<QPicture> &charts,
                     const QVector<bool> &profiles);
};
