#include "report/widgets/relatorio.h"

#include "platform/desktopservices.h"
#include "platform/localpaths.h"
#include "platform/privatefolder.h"
#include "platform/widgets/filedialogs.h"
#include "report/pages/reportstate.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QObject>

QString Relatorio::generate(const QString &basePath, const QList<QPicture> &charts,
                            const QVector<bool> &profiles)
{
    readMeasurement(basePath);

    // Offered where reports of the archive belong, under the measurement's
    // own name, as dosedesk-cli report names it.
    const QString folder = LocalPaths::pdfDir();
    PrivateFolder::ensure(folder);
    const QString suggested = folder + QFileInfo(basePath).fileName() + QStringLiteral(".pdf");
    ReportState &state = reportState();
    state.outputFileName = FileDialogs::current().getSaveFileName(
        nullptr, QObject::tr("Destino do Relatório - PDF"), suggested, QStringLiteral("*.pdf"));
    // A cancelled dialog ends the request: nothing is written or opened.
    if (state.outputFileName.isEmpty())
        return QString();
    if (QFileInfo(state.outputFileName).suffix().isEmpty())
        state.outputFileName += QStringLiteral(".pdf");

    const QString destination = QFileInfo(state.outputFileName).absoluteFilePath();
    if (writeReport(destination, charts, profiles) != Outcome::Written) {
        QMessageBox::warning(nullptr, QObject::tr("Gerar Relatório"), QObject::tr("Erro ao gerar relatório"),
                             QMessageBox::Ok, QMessageBox::NoButton);
        return QString();
    }
    // A local-file URL, so that spaces, "#" and accents in the path survive.
    // Without a PDF viewer the user still learns where the report is.
    if (!DesktopServices::current().openUrl(QUrl::fromLocalFile(destination))) {
        QMessageBox::information(nullptr, QObject::tr("Gerar Relatório"),
                                 QObject::tr("Nenhum visualizador de PDF pôde ser aberto. O relatório foi salvo em:\n%1")
                                     .arg(QDir::toNativeSeparators(destination)),
                                 QMessageBox::Ok);
    }
    return destination;
}
