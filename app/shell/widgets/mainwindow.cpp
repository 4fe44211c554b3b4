/*
 * Drives the main page: it finds the instrument among mounted volumes, lists its measurements in a
 * table against the local archive, downloads one or all of them, deletes them, imports and exports
 * files, loads evaluator profiles, changes the language and updates firmware. The instrument's
 * state lives in instrumentSession. Each instrument action first calls checkInstrumentConnection,
 * which sets the connected or disconnected look and redoes the table when the session reports
 * itself stale. The folder paths are read from LocalPaths once in the constructor, so options must
 * be applied before a MainWindow is built, and setPageStack must be called before the records
 * button is used.
 */
#include "shell/widgets/mainwindow.h"
#include "ui_mainwindow.h"

#include "data/widgets/config.h"
#include "firmware/firmwareupdate.h"
#include "firmware/programminglibrary.h"
#include "instrument/evaluatorprofile.h"
#include "instrument/measurementfiles.h"
#include "instrument/widgets/perfil.h"
#include "platform/desktopservices.h"
#include "platform/localformats.h"
#include "platform/localpaths.h"
#include "platform/mountedvolumes.h"
#include "platform/privatefolder.h"
#include "platform/processrunner.h"
#include "platform/widgets/darklook.h"
#include "platform/widgets/filedialogs.h"
#include "platform/widgets/messageboxes.h"
#include "shell/language.h"
#include "shell/startupoptions.h"
#include "shell/widgets/sobre.h"
#include "shell/widgets/updatemessagebox.h"

#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QInputDialog>
#include <QMessageBox>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTranslator>
#include <QUrl>

namespace {
// Status bar times in milliseconds: connection messages stay 1 s and download results 2 s.
const int connectionMessageMs = 1000;
const int resultMessageMs = 2000;
// Long enough to read a sentence.
const int noProfileMessageMs = 6000;
// The manual page opened by both the manual button and the menu action.
const char *const manualUrl = "https://www.tervanis.com.br/produtos/nvx-2200";
} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
{
    ui->setupUi(this);
    showIndicatorsOnDark(this);
    // Created once without a parent and only shown on demand, so the same dialog is reused on each
    // About.
    aboutDialog = new sobre(nullptr);
    // Starts disconnected without a status message; the first scan decides the real look.
    applyDisconnectedLook(false);
    ui->radioButton_usuario1->setChecked(true);

    // Fixed for this window's lifetime; options applied later do not move them.
    archiveDir = LocalPaths::archiveDir();
    pdfDir = LocalPaths::pdfDir();
    profileDir = LocalPaths::profileDir();
    // A shared archive that is there already keeps its own permissions.
    for (const QString &dir : {archiveDir, pdfDir, profileDir})
        PrivateFolder::ensure(dir);
    // Sets profileChosen, which decides what every later download passes as evaluator.
    loadProfiles();
}

MainWindow::~MainWindow()
{
    delete ui;
}

// Page 1 of this stack is the records viewer; on_toolButton_Registros_clicked uses the pointer
// without checking it.
void MainWindow::setPageStack(QStackedWidget *stack)
{
    pageStack = stack;
}

// ---- connection state ----

void MainWindow::applyConnectedLook()
{
    // Enables downloading and configuring and colours them red; applyDisconnectedLook resets
    // exactly these controls to grey.
    ui->statusBar->showMessage(tr("Dispositivo conectado"), connectionMessageMs);
    ui->pushButton_BaixarTudo->setEnabled(true);
    ui->pushButton_BaixarTudo->setStyleSheet(QStringLiteral(
        "QPushButton{ color:white; border-radius: 10px; background-color: rgb(230, 0, 0); }"
        "QPushButton:pressed{ background-color: rgb(150, 0, 0);}"));
    ui->label_Status->setText(tr("Conectado"));
    ui->toolButton_Configurar->setEnabled(true);
    ui->toolButton_Configurar->setStyleSheet(QStringLiteral("background-color: rgb(230, 0, 0); "));
    ui->toolButton_Configurar->setIcon(QIcon(QStringLiteral(":/imagens/icons/ICON_CONFIG2.png")));
    ui->actionConfigurar->setEnabled(true);
}

void MainWindow::applyDisconnectedLook(bool withMessage)
{
    // Only the constructor passes false, so start-up shows no "disconnected" message.
    if (withMessage)
        ui->statusBar->showMessage(tr("Dispositivo desconectado"), connectionMessageMs);
    ui->pushButton_BaixarTudo->setEnabled(false);
    ui->pushButton_BaixarTudo->setStyleSheet(
        QStringLiteral("color:white;\nborder-radius: 10px;\nbackground-color: rgb(176, 176, 176);"));
    ui->label_Status->setText(tr("Desconectado"));
    ui->toolButton_Configurar->setEnabled(false);
    ui->toolButton_Configurar->setStyleSheet(QStringLiteral("background-color: rgb(176, 176, 176);"));
    ui->toolButton_Configurar->setIcon(QIcon(QStringLiteral(":/imagens/icons/ICON_CONFIG2_off.png")));
    ui->actionConfigurar->setEnabled(false);
}

bool MainWindow::checkInstrumentConnection()
{
    const InstrumentScan::Outcome outcome = instrumentSession.scan(MountedVolumes::list());
    // The scan may pass several volumes; only the look it ends with is seen.
    if (outcome.look == InstrumentScan::Look::Connected)
        applyConnectedLook();
    else if (outcome.look == InstrumentScan::Look::Disconnected)
        applyDisconnectedLook(true);

    // Only a stale session redoes the table and the ID label, so checks against an unchanged
    // instrument leave them as they are.
    if (instrumentSession.isStale()) {
        refreshInstrumentTable();
        showInstrumentId();
    }
    // Callers act on the connected flag, not on the look, which a scan may leave unchanged.
    return outcome.connected;
}

void MainWindow::showInstrumentId()
{
    ui->label_IdEquipamento->setText(QStringLiteral("ID: ")
                                     + InstrumentScan::readInstrumentId(instrumentSession.instrumentDir()));
}

void MainWindow::on_pushButton_2_clicked()
{
    // The busy box stays up during the scan; finish replaces its text with the result.
    QMessageBox *box = BusyBox::show(QMessageBox::NoIcon, tr("Conectar"), tr("Procurando e conectando com o instrumento..."));
    ui->statusBar->showMessage(tr("Procurando e conectando com o instrumento..."), connectionMessageMs);
    const bool connected = checkInstrumentConnection();
    BusyBox::finish(box, connected ? tr("Dispositivo conectado!") : tr("Dispositivo desconectado!"), true);
}

// ---- records table ----

QString MainWindow::evaluatorCompany() const
{
    // Without a chosen profile, downloads are given an empty company and technician, and
    // showDownloadResult explains that the instrument's recorded evaluator is kept.
    if (!profileChosen)
        return QString();
    return ui->label_TextEmpAvaliadora->text();
}

QString MainWindow::evaluatorTechnician() const
{
    if (!profileChosen)
        return QString();
    // The technician is the name on whichever of the two radio buttons is checked.
    return ui->radioButton_usuario1->isChecked() ? ui->radioButton_usuario1->text() : ui->radioButton_usuario2->text();
}

void MainWindow::showDownloadResult(const QString &text)
{
    // With a profile, an empty result text shows nothing at all.
    if (profileChosen) {
        if (!text.isEmpty())
            ui->statusBar->showMessage(text, resultMessageMs);
        return;
    }
    const QString note = tr("Nenhum perfil de avaliador escolhido: as medições mantêm o avaliador gravado no "
                            "instrumento.");
    // Without a profile the note always shows, for 6 s, after the result text or alone; e.g. a
    // single-row download passes an empty text and gets only the note.
    ui->statusBar->showMessage(text.isEmpty() ? note : text + QStringLiteral("  ") + note, noProfileMessageMs);
}

void MainWindow::updateSyncLists()
{
    instrumentSession.updateSyncState(archiveDir);
}

void MainWindow::refreshInstrumentTable()
{
    // A new model on each refresh; the old one is released further down, once the view has taken
    // the new one.
    auto *model = new QStandardItemModel();
    model->setColumnCount(5);
    // Four columns come from the measurement header values, the fifth is the status that
    // onTableClicked reacts to.
    model->setHorizontalHeaderLabels({tr("Nome da Medição"), tr("Data"), tr("Horário Inicio"), tr("Duração"), tr("Status")});
    ui->tableView->setStyleSheet(QStringLiteral(
        "QHeaderView::section:enabled { background-color: rgb(230, 0, 0);font-weight: bold }QTableView::enabled{color:white}"));

    // Lists the instrument's header files and the archive's, reading only
    // the headers that are new or changed since the last rebuild.
    instrumentSession.rebuild(archiveDir);
    const auto centred = [](QStandardItem *item) {
        item->setData(int(Qt::AlignHCenter | Qt::AlignVCenter), Qt::TextAlignmentRole);
        return item;
    };
    const QIcon downloadIcon(QStringLiteral(":/imagens/icons/baixar_dados.png"));
    for (const InstrumentSession::Row &row : instrumentSession.rows()) {
        // Header values are never empty, so the row always has its four cells.
        QList<QStandardItem *> items;
        // The date as the chosen language writes it.
        for (const QString &cell : {row.name, LocalFormats::instrumentDate(row.date), row.start, row.duration})
            items << centred(new QStandardItem(cell));
        // Synced rows say so; the others show a dash mark with the download icon, where a click
        // downloads that measurement.
        if (row.synced) {
            items << centred(new QStandardItem(tr("Sincronizado")));
        } else {
            auto *mark = centred(new QStandardItem(QStringLiteral("------------")));
            mark->setData(downloadIcon, Qt::DecorationRole);
            items << mark;
        }
        model->appendRow(items);
    }

    // The view does not own its model or selection model; the old ones go
    // once the current event (possibly a click on the old model) is done.
    QAbstractItemModel *oldModel = ui->tableView->model();
    // Read before setModel, which gives the view a new selection model.
    QItemSelectionModel *oldSelection = ui->tableView->selectionModel();
    ui->tableView->setModel(model);
    if (oldSelection)
        oldSelection->deleteLater();
    if (oldModel)
        oldModel->deleteLater();

    ui->tableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ui->tableView->horizontalHeader()->setStyleSheet(QStringLiteral("color:white;background-color:  transparent;"));
    ui->tableView->verticalHeader()->setDefaultSectionSize(10);
    ui->tableView->verticalHeader()->hide();

    // Disconnecting first keeps exactly one connection, however often the table is redone.
    disconnect(ui->tableView, &QTableView::clicked, this, &MainWindow::onTableClicked);
    connect(ui->tableView, &QTableView::clicked, this, &MainWindow::onTableClicked);
    ui->tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

int MainWindow::downloadAllMissingFiles()
{
    updateSyncLists();
    // Returns how many measurements were not downloaded, for the incomplete message.
    return instrumentSession.downloadAll(archiveDir, evaluatorCompany(), evaluatorTechnician()).notDownloaded;
}

void MainWindow::on_pushButton_BaixarTudo_clicked()
{
    // A failed scan shows only the message; the table is still redone at the end.
    if (!checkInstrumentConnection()) {
        QMessageBox::information(nullptr, tr("Baixar todos os dados"), tr("Instrumento desconectado.\nNão foi possível baixar dados"),
                                 QMessageBox::Ok);
    } else {
        QMessageBox *box = BusyBox::show(QMessageBox::Information, tr("Baixar todos os dados"), tr("Baixando dados do instrumento..."));
        ui->statusBar->showMessage(tr("Baixando dados do instrumento..."));
        // Redone before downloading so the session's rows match the instrument just scanned.
        refreshInstrumentTable();
        // Only a complete archive lets "Deletar Tudo" ask its milder question.
        const int notDownloaded = downloadAllMissingFiles();
        // allDownloaded, not the returned count, decides success, and it also picks the question
        // that Delete All asks.
        if (instrumentSession.allDownloaded()) {
            BusyBox::finish(box, tr("Download Concluído!!"), true);
            showDownloadResult(tr("Dados do instrumento foram baixados no computador !!"));
        } else {
            const QString text = tr("Download incompleto!\nMedições que não puderam ser baixadas: %1").arg(notDownloaded);
            box->setIcon(QMessageBox::Warning);
            BusyBox::finish(box, text, false);
            // The status bar is one line, so the message's line break becomes a space.
            showDownloadResult(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        }
    }
    // Runs on both paths, so the status column also shows what was just downloaded.
    refreshInstrumentTable();
}

void MainWindow::onTableClicked(QModelIndex index)
{
    // Only the status column starts a download.
    if (index.column() != 4)
        return;
    const int row = index.row();
    // A synchronised row has nothing to download.
    if (row < 0 || row >= instrumentSession.rows().size() || instrumentSession.rows().at(row).synced)
        return;
    if (!checkInstrumentConnection()) {
        QMessageBox::information(nullptr, tr("Baixar Dado"), tr("Instrumento desconectado.\nNão é possivel baixar medida"),
                                 QMessageBox::Ok);
        return;
    }
    // A "Não" answer leaves everything as it was.
    if (!Confirmation::ask(tr("Baixar Dado !!"), tr("Tem certeza que deseja baixar esta medida?"), tr("Sim"), tr("Não")))
        return;
    // The scan may have rebuilt the table; the row then names the same
    // file as long as the instrument's content did not change.
    instrumentSession.download(row, archiveDir, evaluatorCompany(), evaluatorTechnician());
    // Redone so the downloaded row shows as synced; the empty text leaves only the profile note,
    // if any.
    refreshInstrumentTable();
    showDownloadResult(QString());
}

// ---- simple actions ----

void MainWindow::on_toolButton_Registros_clicked()
{
    // Index 1 is the records page.
    pageStack->setCurrentIndex(1);
}

void MainWindow::on_actionRegistros_triggered()
{
    on_toolButton_Registros_clicked();
}

void MainWindow::on_actionSair_triggered()
{
    QCoreApplication::quit();
}

void MainWindow::on_pushButton_Manual_clicked()
{
    DesktopServices::current().openUrl(QUrl(QString::fromLatin1(manualUrl)));
}

void MainWindow::on_actionManual_triggered()
{
    on_pushButton_Manual_clicked();
}

void MainWindow::on_actionSobre_triggered()
{
    aboutDialog->show();
}

void MainWindow::on_actionConfigurar_triggered()
{
    if (checkInstrumentConnection()) {
        // The dialog edits the configuration file of the instrument just found; it is shown
        // without blocking the main window.
        configDialog = new Config(nullptr, InstrumentScan::configFile(instrumentSession.instrumentDir()));
        configDialog->show();
    } else {
        QMessageBox::information(nullptr, tr("Configurar Instrumento"),
                                 tr("Equipamento desconectado.\nNão é possivel configurar o instrumento"),
                                 QMessageBox::Ok);
    }
}

void MainWindow::on_toolButton_Configurar_clicked()
{
    on_actionConfigurar_triggered();
}

void MainWindow::on_radioButton_usuario1_clicked()
{
}

void MainWindow::on_radioButton_usuario2_clicked()
{
}

// ---- profiles, deletion, import, export ----

void MainWindow::loadProfiles()
{
    QStringList parts;
    // A missing or unreadable profile file counts as no profile, and the labels keep their current
    // texts.
    if (!EvaluatorProfile::read(LocalPaths::profileFile(), &parts)) {
        profileChosen = false;
        return;
    }
    profileChosen = EvaluatorProfile::isChosen(parts);
    // A file with fewer than three values shows the missing ones empty.
    ui->label_TextEmpAvaliadora->setText(parts.value(0));
    // parts.value returns an empty string past the end, so a short file leaves that radio button
    // blank.
    ui->radioButton_usuario1->setText(parts.value(1));
    ui->radioButton_usuario2->setText(parts.value(2));
}

void MainWindow::on_actionAdicionar_Perfil_triggered()
{
    on_pushButton_clicked();
}

void MainWindow::on_pushButton_clicked()
{
    // Modal, so the profile file is complete when loadProfiles reads it right after.
    profileDialog = new Perfil(nullptr, LocalPaths::profileFile());
    profileDialog->exec();
    loadProfiles();
}

void MainWindow::on_actionDeletar_Tudo_triggered()
{
    if (!checkInstrumentConnection()) {
        QMessageBox::information(nullptr, tr("Deletar"), tr("Instrumento desconectado.\nNão é possivel deletar dados"),
                                 QMessageBox::Ok);
        return;
    }
    // The milder question only follows a full download; otherwise the user is warned that data was
    // not saved.
    const QString question =
        instrumentSession.allDownloaded() ? tr("Tem certeza que quer deletar todos os arquivos do equipamento?")
                      : tr("Seus dados não foram baixados, deseja excluir todos os arquivos do equipamento mesmo assim?");
    if (!Confirmation::ask(tr("Deletar todos os dados"), question, tr("Sim"), tr("Não")))
        return;

    ui->statusBar->showMessage(tr("Deletando dados do Instrumento ..."));
    QMessageBox *box = BusyBox::show(QMessageBox::Information, tr("Deletar todos os dados"), tr("Deletando dados do Instrumento ..."));
    MeasurementFiles::deleteMeasurementFiles(instrumentSession.instrumentDir());
    // Cleared after deletion, so Delete All asks the stronger question again until the next full
    // download.
    instrumentSession.setAllDownloaded(false);
    BusyBox::finish(box, tr("Dados deletados !!"), false);
    ui->statusBar->showMessage(tr("Dados deletados!"), resultMessageMs);
    refreshInstrumentTable();
}

void MainWindow::on_actionImportar_triggered()
{
    const QStringList files = FileDialogs::current().getOpenFileNames(this, QStringLiteral("Importar Arquivos"), QDir::homePath(),
                                                                      MeasurementFiles::fileFilter());
    // Copies the chosen files into the archive; a cancelled dialog gives an empty list.
    MeasurementFiles::importInto(files, archiveDir);
}

void MainWindow::on_actionExportar_triggered()
{
    const QStringList files = FileDialogs::current().getOpenFileNames(this, QStringLiteral("Escolha arquivos para exportar"),
                                                                      archiveDir, MeasurementFiles::fileFilter());
    const QString folder = FileDialogs::current().getExistingDirectory(
        this, tr("Escolha destino da exportação"), QStringLiteral("/home"),
        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    // A cancelled destination chooses nothing, and nothing is copied.
    MeasurementFiles::exportTo(files, folder);
}

// ---- language ----

void MainWindow::on_actionMudar_Idioma_triggered()
{
    // Lives for the whole run; with the start-up translator these are the
    // only two ever installed.
    static QTranslator languageTranslator;

    // The items are translated, so the comparisons below use the same tr texts; any choice that is
    // neither Spanish nor English is taken as Portuguese.
    const QStringList items{tr("Português"), tr("Inglês"), tr("Espanhol")};
    bool ok = false;
    // Index 0 is the default and the list is not editable, so only these three texts can come
    // back.
    const QString choice = QInputDialog::getItem(nullptr, tr("Selecione o Idioma"), tr("Idioma"), items, 0, false, &ok);
    if (!ok)
        return;

    QString catalog;
    if (choice == tr("Espanhol"))
        catalog = Language::spanishCatalog();
    else if (choice == tr("Inglês"))
        catalog = Language::englishCatalog();
    else
        catalog = Language::portugueseCatalog();
    // The restarted instance takes its language from lingua.lg: without it
    // stored, changing and restarting would only seem to work.
    if (!Language::store(catalog)) {
        QMessageBox::warning(nullptr, tr("Mudar Idioma"), Language::storeFailedText(), QMessageBox::Ok);
        return;
    }
    // Loaded only after storing succeeds, so a failed store changes neither the file nor the
    // current language.
    languageTranslator.load(catalog);

    // Removing before installing keeps a single installed copy after repeated changes.
    QCoreApplication::removeTranslator(&languageTranslator);
    QCoreApplication::installTranslator(&languageTranslator);
    // Retranslates the window at once, before the restart.
    ui->retranslateUi(this);
    refreshInstrumentTable();

    // Restarts with the same folder options; the new instance takes its language from the
    // lingua.lg stored above.
    ProcessRunner::current().quitAndRestart(QCoreApplication::arguments().value(0), Startup::restartArguments());
}

// ---- firmware ----

void MainWindow::on_actionAtualizar_Firmware_triggered()
{
    UpdateMessageBox box;
    // The update gets the programming library, the message box for its progress, and a callback
    // that asks for a file with the .tervanis extension; the folder it works in comes from
    // LocalPaths.
    FirmwareUpdate update(ProgrammingLibrary::current(), box, [this] {
        return FileDialogs::current().getOpenFileName(this, QStringLiteral("Selecionar Arquivo para atualizar"),
                                                      QDir::homePath(),
                                                      QStringLiteral("Arquivo TERVANIS (*.tervanis)"));
    });
    update.runInFolder(LocalPaths::firmwareDir());
}
