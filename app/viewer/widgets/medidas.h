#pragma once
#include "data/exclusions.h"
#include "data/measurementfileset.h"
#include "viewer/archivelisting.h"
#include "data/recomputation.h"
#include "viewer/charts/measurementcharts.h"
#include "viewer/identification.h"

#include <QList>
#include <QMainWindow>
#include <QModelIndex>
#include <QPicture>
#include <QStringList>
#include <QVector>

#include <memory>

class ArchiveFilterModel;
class ArchiveTableModel;
class Medicao;
class QMessageBox;
class QThread;
class Relatorio;
class QStackedWidget;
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

    // Rebuilds the table from the archive folder last synchronised. The
    // folder is listed off the GUI thread (tableRefreshed() follows); before
    // the first synchronisation the table is emptied at once.
    void refreshStoredTable();
    // Whether a listing is under way.
    bool isListing() const { return listingThread != nullptr; }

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
    // The table shows a new listing of the archive.
    void tableRefreshed();
    // The report request is ready: the identification is written back and
    // the nine print-style pictures and the three profile flags are drawn.
    // basePath is the measurement's files' path without extension. The
    // report itself (Relatorio::generate) follows at once.
    void reportRequested(const QString &basePath, const QList<QPicture> &pictures,
                         const QVector<bool> &profiles);

private slots:
    void on_voltarMenu_clicked();
    void applyFilter();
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
    void startListing();
    void listingDone(const QVector<StoredMeasurement> &rows);
    void showListingProgress(int done, int total);
    void setUpTableView();
    void showSavedRow();
    Identification::Values shownIdentification() const;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // The check of the stored results against the time history (the marks
    // of the results tab) and the technician's excluded stretches (the
    // history tab: list, shading, recomputed results).
    void checkStoredResults();
    void loadExclusions();
    // Adds or removes one range in the file, keeping what others saved.
    bool saveExclusions(const ExcludedRange &range, bool add);
    void showExclusions();
    void showRecomputed();
    void historyMousePressed(QMouseEvent *event);
    void historyMouseMoved(QMouseEvent *event);
    void historyMouseReleased(QMouseEvent *event);
    void makeRoomForTabs();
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
    int selectedIndex = -1;
    // The header file of the measurement last clicked, and its six editable
    // values as loaded (or last saved): what an identification save changes
    // is measured against them.
    QString currentFileName;
    Identification::Values loadedIdentification;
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

    ArchiveTableModel *model = nullptr;
    ArchiveFilterModel *proxy = nullptr;
    std::unique_ptr<Charts::MeasurementCharts> charts;

    // The listing under way off the GUI thread, and whether another was
    // asked for meanwhile; the synchronisation's busy box while it lasts.
    QThread *listingThread = nullptr;
    bool listAgain = false;
    QMessageBox *syncBox = nullptr;
    QVector<ExcludedRange> exclusions;
    QString exclusionsError; // the .excl could not be read: nothing is written over it
    int historyProfile = 0;
    double dragStartKey = -1; // a drag across the history in progress, or < 0
};
