#pragma once
#include "data/exclusions.h"
#include "data/measurementfileset.h"
#include "data/recomputation.h"
#include "viewer/charts/measurementcharts.h"

#include <QList>
#include <QMainWindow>
#include <QModelIndex>
#include <QPicture>
#include <QStringList>
#include <QVector>

#include <memory>

class Medicao;
class Relatorio;
class QStackedWidget;
class QStandardItemModel;
class QTextDocument;
class QMouseEvent;

namespace Ui {
class Medidas;
}

// Page 1 of the page stack: the viewer over the local archive. It lists the
// archive's measurements, loads one into its tabs and charts, lets the user
// edit the identification, deletes measurements and prepares the report.
class Medidas : public QMainWindow
{
    Q_OBJECT

public:
    explicit Medidas(QWidget *parent = nullptr);
    ~Medidas() override;

    void setPageStack(QStackedWidget *stack);

    // Rebuilds the table from the archive folder last synchronised.
    void refreshStoredTable();

    // Tabs
    void fillIdentification();
    void fillConfiguration();
    void loadResults();
    void fillObservations();
    void saveIdentification(const QString &observations);
    QString wrappedObservationText(QTextDocument *document);

    // Charts
    void plotHistory(int profile);
    void plotHistogram(int profile);
    void plotBands(int profile);
    void applyPrintStyleHistory();
    void applyPrintStyleHistogram();
    void applyPrintStyleBands();

signals:
    // The report request is ready: the identification is written back and
    // the nine print-style pictures and the three profile flags are drawn.
    // basePath is the measurement's files' path without extension. The
    // report itself (Relatorio::generate) follows at once.
    void reportRequested(const QString &basePath, const QList<QPicture> &pictures,
                         const QVector<bool> &profiles);

private slots:
    void on_voltarMenu_clicked();
    void onTableClicked(QModelIndex index);
    void on_pushButton_Sincronizar_clicked();
    void on_pushButton_GerarPDF_clicked();
    void on_pushButton_ExportarCSV_clicked();
    void on_pushButton_Editar_toggled(bool checked);
    void on_radioButton_nho_clicked();
    void on_radioButton_nr_clicked();
    void on_radioButton_usuario_clicked();
    void on_radioButton_nho_histograma_clicked();
    void on_radioButton_nr_histograma_clicked();
    void on_radioButton_usuario_histograma_clicked();
    void on_pushButton_ExcluirTrecho_clicked();
    void on_pushButton_RemoverTrecho_clicked();

private:
    // The check of the stored results against the time history (the marks
    // of the results tab) and the technician's excluded stretches (the
    // history tab: list, shading, recomputed results).
    void checkStoredResults();
    void loadExclusions();
    bool saveExclusions(const QVector<ExcludedRange> &ranges);
    void showExclusions();
    void showRecomputed();
    void historyMousePressed(QMouseEvent *event);
    void historyMouseMoved(QMouseEvent *event);
    void historyMouseReleased(QMouseEvent *event);
    int sampleAtKey(double key) const;

    void deleteSelected();
    void loadSelected();
    bool loadedMeasurementIsGone() const;
    QString basePath() const;
    MeasurementFileSet files() const { return MeasurementFileSet(basePath()); }

    Ui::Medidas *ui;
    QStackedWidget *pageStack = nullptr;
    Medicao *headerRecord = nullptr;
    Medicao *dataRecord = nullptr;
    QStringList storedFileNames;
    int selectedIndex = -1;
    QList<QPicture> reportPictures;
    QVector<bool> reportProfiles;
    std::unique_ptr<Relatorio> reportGenerator;

    // The archive folder the table lists (empty until the first
    // synchronisation) and the base name of the measurement last clicked.
    QString syncedArchiveDir;
    QString currentBaseName;
    // Which of the files of the measurement on display were there when
    // it was loaded: a report of files deleted since then is refused.
    QStringList loadedFiles;

    QStandardItemModel *model = nullptr;
    std::unique_ptr<Charts::MeasurementCharts> charts;

    QVector<ExcludedRange> exclusions;
    QString exclusionsError; // the .excl could not be read: nothing is written over it
    int historyProfile = 0;
    double dragStartKey = -1; // a drag across the history in progress, or < 0
};
