#pragma once
#include "instrument/instrumentsession.h"

#include <QMainWindow>
#include <QModelIndex>
#include <QStringList>

class QStackedWidget;
class Perfil;
class Config;
class sobre;

namespace Ui {
class MainWindow;
}

// Page 0 of the page stack: the instrument panel, the big buttons, the
// evaluator profile and the list of measurements on the instrument.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    void setPageStack(QStackedWidget *stack);
    // The instrument as the window knows it: drive, rows, flags.
    InstrumentSession &session() { return instrumentSession; }

    // Scans the mounted volumes; true when a writable instrument drive was found.
    bool checkInstrumentConnection();
    void refreshInstrumentTable();
    void updateSyncLists();
    // Returns how many of the instrument's measurements are not all in the
    // archive afterwards.
    int downloadAllMissingFiles();
    void showInstrumentId();
    void loadProfiles();

private slots:
    void onTableClicked(QModelIndex index);
    void on_actionAdicionar_Perfil_triggered();
    void on_toolButton_Registros_clicked();
    void on_actionSair_triggered();
    void on_actionImportar_triggered();
    void on_actionManual_triggered();
    void on_pushButton_Manual_clicked();
    void on_pushButton_BaixarTudo_clicked();
    void on_actionRegistros_triggered();
    void on_actionConfigurar_triggered();
    void on_toolButton_Configurar_clicked();
    void on_actionSobre_triggered();
    void on_actionDeletar_Tudo_triggered();
    void on_pushButton_clicked();
    void on_radioButton_usuario1_clicked();
    void on_radioButton_usuario2_clicked();
    void on_actionExportar_triggered();
    void on_pushButton_2_clicked();
    void on_actionMudar_Idioma_triggered();
    void on_actionAtualizar_Firmware_triggered();

private:
    void applyConnectedLook();
    // withMessage is false only for the constructor's initial look.
    void applyDisconnectedLook(bool withMessage);
    // The evaluator stamped into downloaded headers: both null when no
    // profile was chosen, and the headers keep the instrument's evaluator.
    QString evaluatorCompany() const;
    QString evaluatorTechnician() const;
    // A download's result in the status bar, with the note that no profile
    // was applied when none was chosen (text may be empty: the note alone).
    void showDownloadResult(const QString &text);

    Ui::MainWindow *ui;
    QStackedWidget *pageStack = nullptr;
    sobre *aboutDialog = nullptr;
    Perfil *profileDialog = nullptr;
    Config *configDialog = nullptr;
    QString archiveDir;
    QString pdfDir;
    QString profileDir;
    // perfil.id names an evaluator (EvaluatorProfile::isChosen).
    bool profileChosen = false;
    // The instrument's root and folder, the stale flag, the rows with their
    // synchronised state and the sync lists, allDownloaded.
    InstrumentSession instrumentSession;
};
