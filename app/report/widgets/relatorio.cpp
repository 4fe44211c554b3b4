#include "report/widgets/relatorio.h"

#include "platform/desktopservices.h"
#include "platform/widgets/filedialogs.h"
#include "report/pages/reportstate.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QObject>

void Relatorio::generate(const QString &basePath, const QList<QPixmap> &chartPixmaps,
                         const QVector<bool> &profiles)
{
    readMeasurement(basePath);

    ReportState &state = reportState();
    state.outputFileName = FileDialogs::current().getSaveFileName(
        nullptr, QObject::tr("Destino do Relatório - PDF"), QDir::homePath(), QStringLiteral("*.pdf"));
    // A cancelled dialog ends the request: nothing is written or opened.
    if (state.outputFileName.isEmpty())
        return;
    if (QFileInfo(state.outputFileName).suffix().isEmpty())
        state.outputFileName += QStringLiteral(".pdf");

    const QString destination = state.outputFileName;
    if (writeReport(destination, chartPixmaps, profiles) != Outcome::Written) {
        QMessageBox::warning(nullptr, QObject::tr("Gerar Relatório"), QObject::tr("Erro ao gerar relatório"),
                             QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    // A local-file URL, so that spaces, "#" and accents in the path survive.
    DesktopServices::current().openUrl(QUrl::fromLocalFile(QFileInfo(destination).absoluteFilePath()));
}
