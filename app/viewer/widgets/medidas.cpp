/*
 * Lists the stored measurements of the archive folder in a sortable table filtered by text and a
 * date range, and shows a clicked measurement across result tabs and three charts. The listing
 * runs on a worker thread and comes back through queued calls to listingDone, which chains one
 * more listing when a refresh arrived meanwhile. A click sets currentFileName and currentBaseName
 * first, and the load, delete, save and export steps that follow all go through files() and
 * basePath(). Loading replaces the owned headerRecord and dataRecord, then fills the tabs, checks
 * the stored results against the recomputed ones and reads the excluded stretches that shade the
 * history chart and feed the recomputed table. Identification edits are merged into the header on
 * disk, and the user settles any field that changed there since the load.
 */
#include "viewer/widgets/medidas.h"
#include "ui_medidas.h"

#include "data/medicao.h"
#include "platform/atomicfile.h"
#include "platform/localformats.h"
#include "platform/localpaths.h"
#include "platform/widgets/darklook.h"
#include "platform/widgets/filedialogs.h"
#include "platform/widgets/messageboxes.h"
#include "platform/widgets/refusedinput.h"
#include "report/widgets/relatorio.h"
#include "viewer/archivetable.h"
#include "viewer/chartdata.h"
#include "viewer/identification.h"
#include "viewer/samplecsv.h"

#include <qcustomplot.h>

#include <QAbstractTextDocumentLayout>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QPointer>
#include <QThread>
#include <QRadioButton>
#include <QScreen>
#include <QFileInfo>
#include <QDir>
#include <QHeaderView>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTableWidget>
#include <QTextLayout>
#include <QTimeEdit>

#include <algorithm>

namespace {

// Results tabs before any measurement is loaded; loadSelected switches them to kActiveTabs.
const char kNeutralTabs[] =
    "QTabWidget::pane {border: 1px solid lightgray;top:-1px;background-color: rgb(7, 7, 7);}"
    "QTabBar::tab {color: white;background-color: rgb(176, 176, 176);}"
    "QTabBar::tab:selected {background-color: rgb(176, 176, 176);}";
// Results tabs once a measurement is loaded, with the selected tab in red.
const char kActiveTabs[] =
    "QTabWidget::pane {border: 1px solid lightgray;top:-1px; background-color: rgb(7, 7, 7);}"
    "QTabBar::tab {color: white;background-color: rgb(7, 7, 7);}"
    "QTabBar::tab:selected { background-color: rgb(230, 0, 0);}";
// Stored-measurements table; refreshStoredTable sets it only when it differs, so the view is not
// restyled on every listing.
const char kTableStyle[] =
    "QHeaderView::section:enabled { background-color: rgb(230, 0, 0);font-weight: bold;}"
    "QTableView::enabled{color:white;}";
// The Edit button while it is checked and the identification boxes can be typed in; kEditButton
// puts the plain look back.
const char kEditingButton[] = "background-color: rgb(32, 152, 32);";
// Marks set by checkStoredResults, one label for each profile.
const char kAgreesStyle[] = "color: rgb(32, 200, 32); font-weight: bold;";
const char kDisagreesStyle[] = "color: rgb(255, 70, 70); font-weight: bold;";
// Shared by the excluded-stretches list and the recomputed table.
const char kTableLook[] = "QTableWidget{color:white; background-color: rgb(7, 7, 7);}"
                          "QHeaderView::section{color:white; background-color: rgb(30, 30, 30);}"
                          "QTableCornerButton::section{background-color: rgb(30, 30, 30); border: none;}";

// The quantities of the results tab and of the recomputed table, in their order.
const Recomputation::Quantity kShownQuantities[] = {
    Recomputation::Dose, Recomputation::DoseProjetada, Recomputation::Lavg, Recomputation::Ne,
    Recomputation::Nen,  Recomputation::Twa,           Recomputation::Ptwa, Recomputation::Exp};

// Declared ahead because shortLabel falls back on it.
QString quantityLabel(Recomputation::Quantity q);

// Short, for the columns of the recomputed table.
QString shortLabel(Recomputation::Quantity q)
{
    // Dose and projected dose have their own short forms; every other quantity keeps the first
    // space-separated word of its long label, so "TWA [dB]" gives "TWA", and "E", which has no
    // space, stays "E".
    switch (q) {
    case Recomputation::Dose: return Medidas::tr("Dose %");
    case Recomputation::DoseProjetada: return Medidas::tr("Proj. %");
    default: return quantityLabel(q).section(QLatin1Char(' '), 0, 0);
    }
}

// Covers every enumerator, including those outside kShownQuantities, because the disagreement
// tooltips name whatever quantity Recomputation reports.
QString quantityLabel(Recomputation::Quantity q)
{
    switch (q) {
    case Recomputation::Dose: return Medidas::tr("Dose [%]");
    case Recomputation::DoseProjetada: return Medidas::tr("Dose Projetada [%]");
    case Recomputation::Lavg: return QStringLiteral("Lavg [dB]");
    case Recomputation::Ne: return QStringLiteral("NE [dB]");
    case Recomputation::Nen: return QStringLiteral("NEN [dB]");
    case Recomputation::Twa: return QStringLiteral("TWA [dB]");
    case Recomputation::Ptwa: return QStringLiteral("pTWA [dB]");
    case Recomputation::Exp: return QStringLiteral("E");
    case Recomputation::Lmax: return QStringLiteral("Lmax");
    case Recomputation::Tlmax: return QStringLiteral("tLmax");
    case Recomputation::Lmin: return QStringLiteral("Lmin");
    case Recomputation::Tlmin: return QStringLiteral("tLmin");
    // QuantityCount and any value not listed fall through to an empty label.
    case Recomputation::QuantityCount: break;
    }
    return QString();
}

// A read-only, centred item: ItemIsEditable is left out of the flags, so it cannot be edited
// whatever the table's edit triggers are; the table takes ownership of it through setItem.
QTableWidgetItem *cell(const QString &text, const QString &tip = QString())
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setToolTip(tip);
    return item;
}
// The Edit button's normal look, put back when editing ends.
const char kEditButton[] = "background-color: rgb(230, 0, 0);";

// Clicking a cell in this column deletes the row's measurement instead of loading it; the column
// is the narrow, last one.
constexpr int kDeleteColumn = ArchiveTableModel::DeleteColumn;
// The busy box closes this long after it reports success.
constexpr int kSyncDoneCloseMs = 1000;
constexpr int kSyncMessageMs = 3000;
// A date box at this date is empty: no bound.
const QDate kNoDate(2000, 1, 1);

// Long enough to read a path.
constexpr int kSavedMessageMs = 10000;

// Dates in the chosen language's form, whatever the system's locale; the
// cells keep their QDate, so that the table sorts them as dates.
class DateDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only QDate values are reformatted; the model keeps the QDate itself, so sorting stays
    // chronological rather than by text.
    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        if (value.userType() == QMetaType::QDate)
            return LocalFormats::date(value.toDate());
        return QStyledItemDelegate::displayText(value, locale);
    }
};

} // namespace

Medidas::Medidas(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::Medidas)
{
    // Must come first: every later step uses widgets that setupUi creates.
    ui->setupUi(this);
    // customPlot_1 is the history chart; its mouse signals drive the excluded-stretch selection
    // below.
    charts = std::make_unique<Charts::MeasurementCharts>(ui->customPlot_1, ui->customPlot_2,
                                                         ui->customPlot_3);
    setWindowTitle(QStringLiteral("Tervanis - Dosímetro"));
    // The form is saved on a chart page; the viewer opens on the identification.
    ui->tabWidget_Resultados->setCurrentIndex(0);
    ui->tabWidget_Resultados->setStyleSheet(QLatin1String(kNeutralTabs));
    charts->placeHistoryLegend();

    showIndicatorsOnDark(this);

    // ";" separates a header's fields: a value holding one would read back
    // cut. Refused where it is typed, with the reason shown.
    for (QLineEdit *edit : {ui->lineEdit_EmpAvaliadora, ui->lineEdit_ResponsavelTecnico, ui->lineEdit_EmpAvaliada,
                            ui->lineEdit_FuncAvaliado, ui->lineEdit_Setor})
        RefusedInput::guard(edit, Identification::isStorableValue, Identification::refusalReason());
    // The reason of an excluded stretch, a field of the measurement's .excl file.
    RefusedInput::guard(ui->lineEdit_MotivoExclusao, Exclusions::validReason, Identification::refusalReason());

    // Parented to the view, which destroys it.
    ui->tableView->setItemDelegate(new DateDelegate(ui->tableView));

    // The table's model, and the search between it and the view.
    model = new ArchiveTableModel(this);
    model->setDeleteDecoration(QIcon(QStringLiteral(":/imagens/icons/deletar_dado.png")));
    // The last header is blank: it is the delete column, which shows only the icon.
    model->setHeaderLabels({QStringLiteral("Id"), tr("Nome da Medição"), tr("Data"), tr("Horário Inicio"),
                            tr("Duração"), tr("Emp. Avaliada"), tr("Funcionário Avaliado"), tr("Setor"),
                            tr("Funcionário Resp."), QString()});
    proxy = new ArchiveFilterModel(model, this);
    // Any keystroke in the search box refilters at once.
    connect(ui->lineEdit_Busca, &QLineEdit::textChanged, this, &Medidas::applyFilter);
    // An empty date box (Delete or Backspace empties it) sets no bound.
    for (QDateEdit *edit : {ui->dateEdit_De, ui->dateEdit_Ate}) {
        // The minimum date, the blank special value text and the initial kNoDate together make the
        // box start empty.
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        edit->setMinimumDate(kNoDate);
        edit->setSpecialValueText(QStringLiteral(" "));
        edit->setDate(kNoDate);
        // Both the box and its calendar popup are watched: the box for Delete and Backspace, the
        // calendar for being shown (see eventFilter).
        edit->installEventFilter(this);
        edit->calendarWidget()->installEventFilter(this);
        connect(edit, &QDateEdit::dateChanged, this, &Medidas::applyFilter);
    }

    // Excluded stretches: a list, times typed or dragged across the history.
    QTableWidget *list = ui->tableWidget_Exclusoes;
    // Start, end and reason; the reason column takes the room left by the two time columns.
    list->setColumnCount(3);
    list->setHorizontalHeaderLabels({tr("Início"), tr("Fim"), tr("Motivo")});
    list->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->verticalHeader()->hide();
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows are changed only through the buttons, never edited in place.
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QTableWidget *recomputed = ui->tableWidget_Recalculado;
    // Row 0 is the stored value and row 1 the recomputed one; columns follow kShownQuantities.
    recomputed->setRowCount(2);
    recomputed->setColumnCount(int(std::size(kShownQuantities)));
    recomputed->setVerticalHeaderLabels({tr("Armazenado"), tr("Recalculado")});
    QStringList headers;
    for (Recomputation::Quantity q : kShownQuantities)
        headers << shortLabel(q);
    recomputed->setHorizontalHeaderLabels(headers);
    recomputed->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    recomputed->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    recomputed->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    recomputed->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    recomputed->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (QTableWidget *table : {list, recomputed})
        table->setStyleSheet(QLatin1String(kTableLook));
    // Enabled by loadExclusions once a measurement is loaded.
    ui->groupBox_Exclusoes->setEnabled(false);
    // The panel takes room from the chart: shown on request, or when the
    // measurement has exclusions.
    ui->pushButton_Trechos->setEnabled(false);
    for (QWidget *panel : {static_cast<QWidget *>(ui->groupBox_Exclusoes), static_cast<QWidget *>(ui->groupBox_Recalculado)})
        panel->setVisible(false);
    // The same toggle shows or hides both panels, and loadExclusions checks it itself when a
    // measurement has stretches or an unreadable file.
    connect(ui->pushButton_Trechos, &QPushButton::toggled, this, [this](bool shown) {
        ui->groupBox_Exclusoes->setVisible(shown);
        ui->groupBox_Recalculado->setVisible(shown);
        // Showing the panels raises the page's minimum height, so the window may have to grow.
        if (shown)
            makeRoomForTabs();
    });

    QCustomPlot *history = ui->customPlot_1;
    // Press, move and release together make the drag that selects a stretch on the history chart.
    connect(history, &QCustomPlot::mousePress, this, &Medidas::historyMousePressed);
    connect(history, &QCustomPlot::mouseMove, this, &Medidas::historyMouseMoved);
    connect(history, &QCustomPlot::mouseRelease, this, &Medidas::historyMouseReleased);
}

Medidas::~Medidas()
{
    // Waits for a running listing before deleting it, since the worker's lambda uses this; the
    // queued calls it posted have this as context and are dropped with the window.
    if (listingThread) {
        listingThread->wait();
        delete listingThread;
    }
    // Both records are owned raw pointers, replaced on every load.
    delete headerRecord;
    delete dataRecord;
    delete ui;
}

bool Medidas::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Only key presses and show events concern the date boxes; anything else goes straight to the
    // base class.
    if (type != QEvent::KeyPress && type != QEvent::Show)
        return QMainWindow::eventFilter(watched, event);
    for (QDateEdit *edit : {ui->dateEdit_De, ui->dateEdit_Ate}) {
        if (watched == edit && type == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Either key resets the box to kNoDate, which shows blank, and the event is consumed
            // so the box does not edit a date section as well.
            if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
                edit->setDate(kNoDate);
                return true;
            }
        }
        // An empty box opens its calendar on this month, not on its marker.
        if (type == QEvent::Show && watched->parent() && watched == edit->calendarWidget() && edit->date() == kNoDate)
            edit->calendarWidget()->setCurrentPage(QDate::currentDate().year(), QDate::currentDate().month());
    }
    return QMainWindow::eventFilter(watched, event);
}

void Medidas::applyFilter()
{
    // kNoDate maps to a null QDate, so an empty box gives ArchiveFilter no bound on that side.
    const QDate from = ui->dateEdit_De->date(), to = ui->dateEdit_Ate->date();
    proxy->setFilter(ArchiveFilter(ui->lineEdit_Busca->text(), from == kNoDate ? QDate() : from,
                                   to == kNoDate ? QDate() : to));
}

void Medidas::setPageStack(QStackedWidget *stack)
{
    // Must be set before the back button is used; on_voltarMenu_clicked dereferences it.
    pageStack = stack;
}

void Medidas::on_voltarMenu_clicked()
{
    // Page 0 of the stack is the menu.
    pageStack->setCurrentIndex(0);
}

QString Medidas::basePath() const
{
    // syncedArchiveDir is fixed at the last synchronisation and currentBaseName at the last table
    // click; with "/arq" and "m7" the result is "/arq/m7".
    return syncedArchiveDir + QLatin1Char('/') + currentBaseName;
}

// Three cases: no folder yet gives an empty table, a listing under way is asked to run once more,
// otherwise a new listing starts.
void Medidas::refreshStoredTable()
{
    if (ui->tableView->styleSheet() != QLatin1String(kTableStyle))
        ui->tableView->setStyleSheet(QLatin1String(kTableStyle));
    // Before the first synchronisation there is no folder to list.
    if (syncedArchiveDir.isEmpty()) {
        // Goes through listingDone so that an open busy box is closed as after a real listing.
        listingDone({});
        return;
    }
    // However many refreshes arrive during a listing, they cause at most one more listing, started
    // by listingDone.
    if (listingThread) {
        listAgain = true;
        return;
    }
    startListing();
}

void Medidas::startListing()
{
    // Off the GUI thread: the window stays responsive and the busy box
    // counts the measurements read. Each header and .hist is read once while
    // it stays the same (the cache in the user's cache folder).
    const QString dir = syncedArchiveDir;
    listingThread = QThread::create([this, dir] {
        ArchiveListing::Options options;
        options.cacheDir = ArchiveListing::defaultCacheDir();
        // Called on the worker thread; the progress is posted to the window's thread, where the
        // widgets may be touched.
        options.progress = [this](int done, int total) {
            QMetaObject::invokeMethod(this, [this, done, total] { showListingProgress(done, total); },
                                      Qt::QueuedConnection);
        };
        const QVector<StoredMeasurement> rows = ArchiveListing::list(dir, options);
        // The rows are captured by value, so the queued call owns its copy after the worker ends.
        QMetaObject::invokeMethod(this, [this, rows] { listingDone(rows); }, Qt::QueuedConnection);
    });
    listingThread->start();
}

void Medidas::showListingProgress(int done, int total)
{
    // Progress is shown only during a user's synchronisation; refreshes after a delete or a report
    // run without a box.
    if (syncBox)
        syncBox->setText(tr("Sincronizando dados salvos no computador ...") + QLatin1Char('\n')
                         + tr("%1 de %2 medições").arg(done).arg(total));
}

void Medidas::listingDone(const QVector<StoredMeasurement> &rows)
{
    // This call was posted by the thread's last step, so the wait is at most for the thread to
    // finish returning, after which it can be deleted.
    if (listingThread) {
        listingThread->wait();
        delete listingThread;
        listingThread = nullptr;
    }
    // A refresh came in during the listing: these rows may be stale, so they are dropped and the
    // folder is listed again.
    if (listAgain) {
        listAgain = false;
        startListing();
        return;
    }
    model->setRows(rows);
    setUpTableView();
    emit tableRefreshed();

    // Only a synchronisation the user started ends with a message and a scroll to the top.
    if (syncBox) {
        statusBar()->showMessage(tr("Dados salvos no computador sincronizados"), kSyncMessageMs);
        BusyBox::finish(syncBox, tr("Dados do computador Sincronizados !!"), true, kSyncDoneCloseMs);
        syncBox = nullptr;
        ui->tableView->scrollTo(proxy->index(0, 0), QAbstractItemView::PositionAtTop);
    }
}

// Runs after every listing, so every step is idempotent: a style or model is set only when it
// differs.
void Medidas::setUpTableView()
{
    if (ui->tableView->model() != proxy)
        ui->tableView->setModel(proxy);
    QHeaderView *header = ui->tableView->horizontalHeader();
    // Every data column stretches; the delete column stays narrow.
    for (int column = 0; column < kDeleteColumn; ++column)
        header->setSectionResizeMode(column, QHeaderView::Stretch);
    ui->tableView->setColumnWidth(kDeleteColumn, 5);
    ui->tableView->verticalHeader()->setDefaultSectionSize(10);
    ui->tableView->verticalHeader()->hide();
    const QString headerStyle = QStringLiteral("color:white;background-color:  transparent;");
    if (header->styleSheet() != headerStyle)
        header->setStyleSheet(headerStyle);
    ui->tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // One connection however often the table is rebuilt.
    disconnect(ui->tableView, &QTableView::clicked, this, &Medidas::onTableClicked);
    connect(ui->tableView, &QTableView::clicked, this, &Medidas::onTableClicked);

    ui->tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    // Sorting goes through the proxy, so view rows and model rows differ; onTableClicked reads the
    // Id for that reason.
    ui->tableView->setSortingEnabled(true);
}

void Medidas::on_pushButton_Sincronizar_clicked()
{
    // syncBox is non-null from here until listingDone finishes it.
    if (syncBox)
        return;  // one synchronisation at a time
    const QString working = tr("Sincronizando dados salvos no computador ...");
    statusBar()->showMessage(working);
    syncBox = BusyBox::show(QMessageBox::Information, tr("Sincronizar dados do computador"), working);

    // The archive folder is read only here; every later refresh lists this same folder.
    syncedArchiveDir = LocalPaths::archiveDir();
    refreshStoredTable();
}

void Medidas::onTableClicked(QModelIndex index)
{
    // The Id travels with its row, so this holds in any sort order (taken
    // first: the save below may move rows).
    const int id = index.sibling(index.row(), 0).data().toInt();
    const int column = index.column();

    // An identification being edited is ended, with its question, first.
    if (ui->pushButton_Editar->isChecked())
        ui->pushButton_Editar->click();

    selectedIndex = id - 1;
    // currentFileName and currentBaseName must be set before files() is used by the delete or the
    // load.
    currentFileName = selectedIndex >= 0 && selectedIndex < model->rowCount()
                          ? model->measurement(selectedIndex).fileName : QString();
    currentBaseName = MeasurementFileSet::baseName(currentFileName);

    if (column == kDeleteColumn)
        deleteSelected();
    else
        loadSelected();
}

void Medidas::deleteSelected()
{
    // Nothing is removed unless the user answers yes.
    if (!Confirmation::ask(tr("Deletar Medida"), tr("Tem certeza que deseja apagar essa medida em seu computador ?"),
                           tr("Sim"), tr("Não")))
        return;
    // headerRecord and dataRecord are left in place, so the tabs keep the deleted measurement's
    // values.
    files().remove();
    // The measurement on display, if it was this one, stays on display.
    refreshStoredTable();
}

// The load order matters: the header comes first, then loadResults creates dataRecord, which
// checkStoredResults, loadExclusions and the plots dereference without checking it.
void Medidas::loadSelected()
{
    // Restyling the tabs repolishes every widget on them; once is enough.
    if (ui->tabWidget_Resultados->styleSheet() != QLatin1String(kActiveTabs))
        ui->tabWidget_Resultados->setStyleSheet(QLatin1String(kActiveTabs));
    ui->tabWidget_Resultados->setEnabled(true);
    ui->pushButton_GerarPDF->setEnabled(true);
    ui->pushButton_ExportarCSV->setEnabled(true);
    // The identification boxes stay read-only until Edit is checked.
    for (QLineEdit *edit : {ui->lineEdit_EmpAvaliadora, ui->lineEdit_ResponsavelTecnico, ui->lineEdit_EmpAvaliada,
                            ui->lineEdit_FuncAvaliado, ui->lineEdit_Setor})
        edit->setEnabled(false);

    // A snapshot of the files present now; loadedMeasurementIsGone compares against it before a
    // report.
    loadedFiles = files().existing();
    // The exclusions come and go with the technician's edits.
    loadedFiles.removeAll(files().exclusions());

    delete headerRecord;
    headerRecord = new Medicao;
    headerRecord->readHeader(files().header());
    // Baseline of the three-way merge in saveIdentification: what the user saw when the
    // measurement opened.
    loadedIdentification = Identification::shownValues(*headerRecord);

    ui->tabWidget_Resultados->setCurrentIndex(0);
    fillIdentification();
    fillConfiguration();
    loadResults();

    checkStoredResults();
    loadExclusions();

    // The radio buttons are set to profile 0 so they match the plots drawn just after.
    ui->radioButton_nho->setChecked(true);
    ui->radioButton_nho_histograma->setChecked(true);
    // plotHistory shades with the exclusions that loadExclusions just read, so it has to come
    // after it.
    plotHistory(0);
    plotHistogram(0);
    plotBands(0);

    fillObservations();
}

bool Medidas::loadedMeasurementIsGone() const
{
    // True when the header, or any file that existed at load time, is no longer a regular file.
    if (!QFileInfo(files().header()).isFile())
        return true;
    for (const QString &path : loadedFiles) {
        if (!QFileInfo(path).isFile())
            return true;
    }
    return false;
}

void Medidas::on_pushButton_GerarPDF_clicked()
{
    // Nothing has been loaded yet.
    if (!headerRecord || !dataRecord)
        return;
    // Files deleted since the load would give a report of blank values.
    if (loadedMeasurementIsGone()) {
        QMessageBox::information(nullptr, tr("Gerar Relatorio"),
                                 tr("Esta medição não existe mais no arquivo do computador."), QMessageBox::Ok);
        // The table is refreshed so the gone measurement drops out of it.
        refreshStoredTable();
        return;
    }

    // The pictures are taken first; the charts are then redrawn for profile 0 and the radio
    // buttons set to match.
    reportPictures = charts->reportPictures(*headerRecord, *dataRecord);

    plotHistory(0);
    plotHistogram(0);
    plotBands(0);
    ui->radioButton_nho->setChecked(true);
    ui->radioButton_nho_histograma->setChecked(true);

    // One flag per profile, in the order NHO, NR, user.
    reportProfiles = {ui->checkBox_nho->isChecked(), ui->checkBox_nr->isChecked(),
                      ui->checkBox_usuario->isChecked()};
    const QString base = basePath();

    // One line per displayed line; the last line's break is not stored, so
    // that the text reads back as shown and a second request writes the same.
    QString observations = wrappedObservationText(ui->textEdit_Observacao->document());
    // For example, a box showing two lines gives "a\nb\n" and stores "a\nb".
    if (observations.endsWith(QLatin1Char('\n')))
        observations.chop(1);
    // The identification is saved before the report is generated from the same base path.
    saveIdentification(observations);

    emit reportRequested(base, reportPictures, reportProfiles);
    // A new report object for every request: it asks for the destination,
    // writes the PDF and opens it.
    reportGenerator = std::make_unique<Relatorio>();
    const QString written = reportGenerator->generate(base, reportPictures, reportProfiles);
    // An empty path means no report was written, so no message is shown.
    if (!written.isEmpty())
        statusBar()->showMessage(tr("Relatório salvo em %1").arg(QDir::toNativeSeparators(written)), kSavedMessageMs);
}

void Medidas::on_pushButton_ExportarCSV_clicked()
{
    if (!dataRecord)
        return;
    // The spreadsheets of a Portuguese or Spanish session read ";" and a
    // decimal comma; the other form is offered beside it.
    const QString excel = tr("CSV para planilhas com vírgula decimal (*.csv)");
    const QString standard = tr("CSV padrão, separado por vírgulas (*.csv)");
    // The dialog preselects the form that fits the session's decimal separator and lists it first;
    // the other form follows.
    QString filter = LocalFormats::decimalComma() ? excel : standard;
    QString chosen = FileDialogs::current().getSaveFileName(
        this, tr("Exportar CSV"), QDir::homePath() + QLatin1Char('/') + currentBaseName + QStringLiteral(".csv"),
        LocalFormats::decimalComma() ? excel + QStringLiteral(";;") + standard : standard + QStringLiteral(";;") + excel,
        &filter);
    if (chosen.isEmpty())
        return;
    // A name without a suffix gets ".csv", so "dados" becomes "dados.csv", while "dados.txt" is
    // kept.
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QStringLiteral(".csv");
    // Any choice that is not the standard form is written in the decimal-comma dialect.
    const CsvWriter::Dialect dialect = filter == standard ? CsvWriter::Dialect::Standard : CsvWriter::Dialect::Excel;
    QString why;
    // why receives the reason of a failure, which is shown to the user.
    if (!AtomicFile::save(chosen, SampleCsv::toCsv(*dataRecord, dialect), &why)) {
        QMessageBox::warning(this, tr("Exportar CSV"), tr("Não foi possível salvar %1: %2").arg(QDir::toNativeSeparators(chosen), why),
                             QMessageBox::Ok);
        return;
    }
    statusBar()->showMessage(tr("CSV salvo em %1").arg(QDir::toNativeSeparators(chosen)), kSavedMessageMs);
}

// --- Tabs

void Medidas::fillIdentification()
{
    using Identification::shown;
    // Only the five editable fields go through shown(); the measurement's own data are shown as
    // read.
    ui->lineEdit_EmpAvaliadora->setText(shown(headerRecord->empresa_avaliadora()));
    ui->lineEdit_ResponsavelTecnico->setText(shown(headerRecord->responsavel_tecnico()));
    ui->lineEdit_EmpAvaliada->setText(shown(headerRecord->empresa_avaliada()));
    ui->lineEdit_FuncAvaliado->setText(shown(headerRecord->funcionario_avaliado()));
    ui->lineEdit_Setor->setText(shown(headerRecord->setor()));

    ui->lineEdit_IdMedicao->setText(headerRecord->id_medicao());
    ui->lineEdit_Data->setText(headerRecord->data_medicao());
    ui->lineEdit_InicioMedicao->setText(headerRecord->inicio_medicao());
    ui->lineEdit_FimMedicao->setText(headerRecord->fim_medicao());
    ui->lineEdit_DuracaoMedicao->setText(headerRecord->duracao_medicao());
    ui->lineEdit_Amostragem->setText(headerRecord->periodo_amostragem());

    // The work shift is split into two boxes.
    const QPair<QString, QString> shift = Identification::workShift(headerRecord->jornada_de_trabalho());
    ui->lineEdit_JornadaTrabalho_1->setText(shift.first);
    ui->lineEdit_JornadaTrabalho_2->setText(shift.second);
}

void Medidas::fillConfiguration()
{
    // An unknown weighting code leaves the box as it was.
    const QString time = Identification::timeWeightingLabel(headerRecord->ponderacao_tempo());
    // An empty label means the code is unknown, and the box keeps its previous text.
    if (!time.isEmpty())
        ui->lineEdit_Pond_Tempo_Usuario->setText(time);
    const QString frequency = Identification::frequencyWeightingLabel(headerRecord->ponderacao_frequencia());
    if (!frequency.isEmpty())
        ui->lineEdit_Pond_Frequencia_Usuario->setText(frequency);

    ui->lineEdit_Limiar_Nivel_Usuario->setText(headerRecord->limiar_nivel());
    ui->lineEdit_Nivel_Criterio_Usuario->setText(headerRecord->nivel_criterio());
    ui->lineEdit_Taxa_Troca_Usuario->setText(headerRecord->taxa_troca());
    // The header holds one exceedance value, repeated in each profile's box.
    for (QLineEdit *edit : {ui->lineEdit_Exceedance_Usuario, ui->lineEdit_Exceedance_NHO, ui->lineEdit_Exceedance_NR})
        edit->setText(headerRecord->exceedance());
}

void Medidas::loadResults()
{
    // The previous record is replaced; a report or CSV export uses the new one.
    delete dataRecord;
    dataRecord = new Medicao;
    dataRecord->readSamples(files().samples());
    dataRecord->readResults(files().results());

    // Each results vector is indexed by profile: 0 NHO, 1 NR, 2 user.
    const struct {
        QVector<QString> values;
        QLineEdit *boxes[3];
    } rows[] = {
        {dataRecord->dose(), {ui->lineEdit_dose_nho, ui->lineEdit_dose_nr, ui->lineEdit_dose_user}},
        {dataRecord->dose_projetada(), {ui->lineEdit_dose_diaria_nho, ui->lineEdit_dose_diaria_nr, ui->lineEdit_dose_diaria_user}},
        {dataRecord->lavg(), {ui->lineEdit_lavg_nho, ui->lineEdit_lavg_nr, ui->lineEdit_lavg_user}},
        {dataRecord->ne(), {ui->lineEdit_ne_nho, ui->lineEdit_ne_nr, ui->lineEdit_ne_user}},
        {dataRecord->nen(), {ui->lineEdit_nen_nho, ui->lineEdit_nen_nr, ui->lineEdit_nen_user}},
        {dataRecord->twa(), {ui->lineEdit_twa_nho, ui->lineEdit_twa_nr, ui->lineEdit_twa_user}},
        {dataRecord->ptwa(), {ui->lineEdit_ptwa_nho, ui->lineEdit_ptwa_nr, ui->lineEdit_ptwa_user}},
        {dataRecord->exp(), {ui->lineEdit_exph_nho, ui->lineEdit_exph_nr, ui->lineEdit_exph_user}},
    };
    for (const auto &row : rows) {
        for (int profile = 0; profile < 3; ++profile)
            row.boxes[profile]->setText(row.values.value(profile));
    }
}

void Medidas::fillObservations()
{
    ui->textEdit_Observacao->setPlainText(Identification::shown(headerRecord->observacoes()));
}

Identification::Values Medidas::shownIdentification() const
{
    // The values as the boxes show them now, typed edits included.
    const Identification::Fields fields{ui->lineEdit_EmpAvaliadora->text(), ui->lineEdit_ResponsavelTecnico->text(),
                                        ui->lineEdit_EmpAvaliada->text(), ui->lineEdit_FuncAvaliado->text(),
                                        ui->lineEdit_Setor->text()};
    return Identification::values(fields, ui->textEdit_Observacao->toPlainText());
}

void Medidas::saveIdentification(const QString &observations)
{
    using namespace Identification;
    // No measurement loaded, nothing to save.
    if (!headerRecord)
        return;
    // Only what this edit changed is written, into the header as it is on
    // disk now: another person's change of another field stays.
    Values loaded = loadedIdentification;
    Values edited = shownIdentification();
    // The observation comes from the caller: the report passes the wrapped text, the Edit button
    // the plain text.
    edited[Observacoes] = observations;
    const QString names[FieldCount] = {tr("Empresa Avaliadora"), tr("Responsável Técnico"), tr("Empresa Avaliada"),
                                       tr("Funcionário Avaliado"), tr("Setor"), tr("Observação")};
    SaveResult result;
    // Each pass saves against the file as it is now. On a conflict, loaded takes the file's value,
    // so the field no longer counts as changed there, and edited keeps the user's choice. With
    // Setor loaded as "A", typed "B" and "C" on disk, keeping the file's value makes both "C", and
    // the next pass writes "B" nowhere. The loop ends when a pass returns anything other than
    // Conflicts.
    for (;;) {
        result = save(*headerRecord, files().header(), loaded, edited);
        if (result.status != SaveResult::Conflicts)
            break;
        // The same field changed in the file since it was loaded: the user
        // says which to keep, and the save starts again from the file.
        for (const Conflict &conflict : qAsConst(result.conflicts)) {
            // One question per conflicting field; "Manter a minha edição" keeps the typed value.
            const bool mine = Confirmation::ask(
                tr("Editar Identificação"),
                tr("Desde que esta medição foi aberta, o campo \"%1\" foi alterado no arquivo por outra pessoa.\n\n"
                   "No arquivo: %2\nSua edição: %3\n\nQual valor manter?")
                    .arg(names[conflict.field], conflict.onDisk, conflict.edited),
                tr("Manter a minha edição"), tr("Manter o do arquivo"));
            if (!mine)
                edited[conflict.field] = conflict.onDisk;
            loaded[conflict.field] = conflict.onDisk;
        }
    }
    switch (result.status) {
    case SaveResult::Saved:
    case SaveResult::Unchanged:
        // Unchanged shows the row too, since the file may hold other people's values that are not
        // shown yet.
        showSavedRow();
        break;
    case SaveResult::Locked:
        QMessageBox::information(nullptr, tr("Editar Identificação"),
                                 tr("A medição está sendo gravada por outra pessoa. Tente de novo em instantes."),
                                 QMessageBox::Ok);
        break;
    case SaveResult::WriteFailed:
        QMessageBox::information(nullptr, tr("Editar Identificação"),
                                 tr("Não foi possível gravar o arquivo da medição."), QMessageBox::Ok);
        break;
    // The other statuses change nothing and show no message.
    default:
        break;  // gone or unreadable: left as it is, as always
    }
}

void Medidas::showSavedRow()
{
    // The boxes and the row show the header as it is now, merged values
    // of others included.
    loadedIdentification = Identification::shownValues(*headerRecord);
    fillIdentification();
    const QString observations = Identification::shown(headerRecord->observacoes());
    // setPlainText resets the editor's cursor and undo history, so it is called only when the text
    // really differs.
    if (ui->textEdit_Observacao->toPlainText() != observations)
        fillObservations();
    // A negative result means the measurement is not in the listed rows, so there is no row to
    // update.
    const int listed = model->listedOf(currentFileName);
    if (listed < 0)
        return;
    StoredMeasurement measurement = model->measurement(listed);
    // Only the row's header values change; the rest of the listed row is kept.
    measurement.header = headerRecord->headerValues().toVector();
    model->updateRow(listed, measurement);
}

QString Medidas::wrappedObservationText(QTextDocument *document)
{
    // With no document the text is a single space.
    if (!document)
        return QStringLiteral(" ");
    // On screen the editor's own layout holds the lines as shown. A page that
    // is not shown keeps whatever width it was last laid out at (a page never
    // shown: a few pixels, one word a line), and the editor puts any other
    // width back at once; so its lines are laid out here as the page shows
    // them, at the editor's fixed column count.
    const QTextEdit *editor = ui->textEdit_Observacao;
    // The editor's own layout is trusted when the document is not the editor's, when the editor is
    // visible, or when its wrap mode is not a fixed column count; otherwise the lines are laid out
    // again below.
    const bool onScreen = document != editor->document() || editor->isVisible()
                          || editor->lineWrapMode() != QTextEdit::FixedColumnWidth;
    QString text;
    for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next()) {
        const QString blockText = block.text();
        QList<QPair<int, int>> lines;
        if (onScreen) {
            // Called for its side effect: it makes the layout lay the block out if it has not yet
            // done so.
            document->documentLayout()->blockBoundingRect(block);  // lays the block out if it is not yet
            if (const QTextLayout *layout = block.layout()) {
                for (int i = 0; i < layout->lineCount(); ++i)
                    lines.append({layout->lineAt(i).textStart(), layout->lineAt(i).textLength()});
            }
        } else {
            // A detached layout with the document's font and text options, every line cut at the
            // editor's column count, so the lines match what the visible page shows.
            QTextLayout layout(blockText, document->defaultFont());
            layout.setTextOption(document->defaultTextOption());
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setNumColumns(editor->lineWrapColumnOrWidth(), QWIDGETSIZE_MAX);
                lines.append({line.textStart(), line.textLength()});
            }
            layout.endLayout();
        }
        // A block with no lines, such as an empty paragraph, still adds a line of its own, so
        // blank lines survive.
        if (lines.isEmpty())
            text += blockText + QLatin1Char('\n');
        // Each displayed line ends in '\n', so a block shown as two lines gives two pieces.
        for (const auto &line : lines)
            text += blockText.mid(line.first, line.second) + QLatin1Char('\n');
    }
    return text;
}

void Medidas::on_pushButton_Editar_toggled(bool checked)
{
    const QList<QLineEdit *> editable{ui->lineEdit_EmpAvaliadora, ui->lineEdit_ResponsavelTecnico,
                                      ui->lineEdit_EmpAvaliada, ui->lineEdit_FuncAvaliado, ui->lineEdit_Setor};
    // Checking unlocks the boxes and puts the cursor in the first one with its text selected.
    if (checked) {
        ui->pushButton_Editar->setText(tr("Salvar"));
        ui->pushButton_Editar->setStyleSheet(QLatin1String(kEditingButton));
        for (QLineEdit *edit : editable)
            edit->setEnabled(true);
        ui->lineEdit_EmpAvaliadora->setFocus(Qt::OtherFocusReason);
        ui->lineEdit_EmpAvaliadora->selectAll();
        return;
    }

    // Answering no leaves the typed text in the boxes but saves nothing; loadedIdentification is
    // unchanged.
    if (Confirmation::ask(tr("Editar Identificação"), tr("Salvar dados de Identificação ?"), tr("Sim"), tr("Não"))) {
        saveIdentification(ui->textEdit_Observacao->toPlainText());
        const int row = model->rowOf(currentFileName);
        // The model row is mapped through the proxy, because sorting and filtering move it in the
        // view.
        const QModelIndex shown = row >= 0 ? proxy->mapFromSource(model->index(row, 0)) : QModelIndex();
        if (shown.isValid())
            ui->tableView->selectRow(shown.row());
    }
    // Either answer ends the editing and locks the boxes.
    for (QLineEdit *edit : editable)
        edit->setEnabled(false);
    ui->pushButton_Editar->setText(tr("Editar"));
    ui->pushButton_Editar->setStyleSheet(QLatin1String(kEditButton));
}

// --- Charts

void Medidas::plotHistory(int profile)
{
    if (!headerRecord || !dataRecord)
        return;
    // Remembered for showRecomputed, which shows the plotted profile.
    historyProfile = profile;
    charts->plotHistory(*headerRecord, *dataRecord, profile);
    // Shades the excluded runs over the history just plotted.
    charts->shadeHistory(ChartData::excludedRuns(dataRecord->amostra_tempo(), exclusions));
    showRecomputed();
}

void Medidas::plotHistogram(int profile)
{
    if (headerRecord && dataRecord)
        charts->plotHistogram(*headerRecord, *dataRecord, profile);
}

// The bands chart has no profile, so the argument is ignored.
void Medidas::plotBands(int)
{
    if (dataRecord)
        charts->plotBands(*dataRecord);
}

void Medidas::applyPrintStyleHistory()
{
    charts->applyPrintStyleHistory();
}

void Medidas::applyPrintStyleHistogram()
{
    charts->applyPrintStyleHistogram();
}

void Medidas::applyPrintStyleBands()
{
    charts->applyPrintStyleBands();
}

// Profile numbers here and everywhere else: 0 NHO, 1 NR, 2 user.
void Medidas::on_radioButton_nho_clicked() { plotHistory(0); }
void Medidas::on_radioButton_nr_clicked() { plotHistory(1); }
void Medidas::on_radioButton_usuario_clicked() { plotHistory(2); }
void Medidas::on_radioButton_nho_histograma_clicked() { plotHistogram(0); }
void Medidas::on_radioButton_nr_histograma_clicked() { plotHistogram(1); }
void Medidas::on_radioButton_usuario_histograma_clicked() { plotHistogram(2); }

// --- The check and the excluded stretches

void Medidas::checkStoredResults()
{
    // Computed without options, so no stretch is excluded: the stored results are checked against
    // the whole history.
    const Recomputation::Result check = Recomputation::compute(*headerRecord, *dataRecord);
    QLabel *marks[3] = {ui->label_check_nho, ui->label_check_nr, ui->label_check_user};
    for (int p = 0; p < 3; ++p) {
        const QVector<Recomputation::Quantity> wrong = Recomputation::disagreements(check, *dataRecord, p);
        if (wrong.isEmpty()) {
            marks[p]->setText(tr("confere"));
            marks[p]->setStyleSheet(QLatin1String(kAgreesStyle));
            marks[p]->setToolTip(tr("Os resultados armazenados conferem com o histórico de níveis."));
            continue;
        }
        QStringList lines{tr("Os resultados armazenados divergem do histórico de níveis:")};
        for (Recomputation::Quantity q : wrong) {
            // A recomputed value can be absent; its reason is shown in its place.
            const Recomputation::Value &v = check.profiles[p].values[q];
            const QString recomputed = v.present ? Recomputation::shown(q, v)
                                                 : tr("sem valor (%1)").arg(Recomputation::reasonText(v));
            lines << tr("%1: armazenado %2, recalculado %3")
                         .arg(quantityLabel(q), Recomputation::stored(*dataRecord, q, p).trimmed(), recomputed);
        }
        // Shows the count of quantities that disagree; the tooltip lists each one.
        marks[p]->setText(tr("diverge (%1)").arg(wrong.size()));
        marks[p]->setStyleSheet(QLatin1String(kDisagreesStyle));
        marks[p]->setToolTip(lines.join(QLatin1Char('\n')));
    }
}

void Medidas::loadExclusions()
{
    exclusionsError.clear();
    // An unreadable file leaves the list empty but keeps its error, which locks editing below.
    if (!Exclusions::read(files().exclusions(), &exclusions, &exclusionsError))
        exclusions.clear();
    ui->groupBox_Exclusoes->setEnabled(true);
    ui->pushButton_Trechos->setEnabled(true);
    // The panel opens by itself when there is something in it to see.
    if (!exclusions.isEmpty() || !exclusionsError.isEmpty())
        ui->pushButton_Trechos->setChecked(true);
    // A file that cannot be read is never written over from an empty list.
    for (QWidget *w : std::initializer_list<QWidget *>{ui->pushButton_ExcluirTrecho, ui->pushButton_RemoverTrecho,
                                                      ui->timeEdit_InicioExclusao, ui->timeEdit_FimExclusao,
                                                      ui->lineEdit_MotivoExclusao})
        w->setEnabled(exclusionsError.isEmpty());
    ui->groupBox_Exclusoes->setToolTip(
        exclusionsError.isEmpty() ? QString() : tr("Arquivo de trechos excluídos ilegível: %1").arg(exclusionsError));
    const QVector<QString> times = dataRecord->amostra_tempo();
    // An empty record reads "" for both times, which is invalid, so both boxes fall back to 00:00.
    const QTime first = QTime::fromString(times.value(0), QStringLiteral("hh:mm:ss"));
    const QTime last = QTime::fromString(times.value(times.size() - 1), QStringLiteral("hh:mm:ss"));
    ui->timeEdit_InicioExclusao->setTime(first.isValid() ? first : QTime(0, 0));
    ui->timeEdit_FimExclusao->setTime(last.isValid() ? last : QTime(0, 0));
    ui->lineEdit_MotivoExclusao->clear();
    showExclusions();
}

bool Medidas::saveExclusions(const ExcludedRange &range, bool add)
{
    QString why;
    QVector<ExcludedRange> ranges;
    // The result list comes from the file, not from the local list.
    const bool saved = add ? Exclusions::addRange(files(), range, &ranges, &why)
                           : Exclusions::removeRange(files(), range, &ranges, &why);
    // On failure the local list, shading and table stay as they were.
    if (!saved) {
        QMessageBox::warning(nullptr, tr("Trechos excluídos"),
                             tr("Não foi possível salvar os trechos excluídos: %1").arg(why), QMessageBox::Ok);
        return false;
    }
    // The file's list, with what others saved meanwhile.
    exclusions = ranges;
    showExclusions();
    charts->shadeHistory(ChartData::excludedRuns(dataRecord->amostra_tempo(), exclusions));
    showRecomputed();
    return true;
}

// Rows follow the order of exclusions, so a row number is also an index into it (see
// on_pushButton_RemoverTrecho_clicked).
void Medidas::showExclusions()
{
    QTableWidget *list = ui->tableWidget_Exclusoes;
    list->setRowCount(exclusions.size());
    for (int i = 0; i < exclusions.size(); ++i) {
        const ExcludedRange &r = exclusions.at(i);
        list->setItem(i, 0, cell(Exclusions::timeText(r.start)));
        list->setItem(i, 1, cell(Exclusions::timeText(r.end)));
        // The reason is also the tooltip, so a long reason cut by the column can still be read.
        list->setItem(i, 2, cell(r.reason, r.reason));
    }
}

void Medidas::showRecomputed()
{
    if (!headerRecord || !dataRecord)
        return;
    Recomputation::Options options;
    // Unlike checkStoredResults, this recomputation leaves out the excluded stretches.
    options.exclusions = exclusions;
    const Recomputation::Result result = Recomputation::compute(*headerRecord, *dataRecord, options);
    // Only the profile plotted on the history chart is shown.
    const Recomputation::Profile &profile = result.profiles[historyProfile];
    QTableWidget *table = ui->tableWidget_Recalculado;
    for (int c = 0; c < int(std::size(kShownQuantities)); ++c) {
        const Recomputation::Quantity q = kShownQuantities[c];
        table->setItem(0, c, cell(Recomputation::stored(*dataRecord, q, historyProfile).trimmed()));
        const Recomputation::Value &v = profile.values[q];
        // An absent value shows "--", with the reason in its tooltip.
        table->setItem(1, c, v.present ? cell(Recomputation::shown(q, v))
                                       : cell(QStringLiteral("--"), Recomputation::reasonText(v)));
    }
    ui->groupBox_Recalculado->setToolTip(tr("%1 amostras contadas, %2 excluídas").arg(result.countedSamples)
                                             .arg(result.excludedSamples));
}

void Medidas::on_pushButton_ExcluirTrecho_clicked()
{
    // A stretch needs a reason; one made only of blanks counts as empty.
    const QString reason = ui->lineEdit_MotivoExclusao->text().trimmed();
    if (reason.isEmpty()) {
        QMessageBox::information(nullptr, tr("Trechos excluídos"), tr("Informe o motivo da exclusão."),
                                 QMessageBox::Ok);
        return;
    }
    ExcludedRange range;
    // Seconds since midnight: 08:30:00 gives 30600.
    range.start = QTime(0, 0).secsTo(ui->timeEdit_InicioExclusao->time());
    range.end = QTime(0, 0).secsTo(ui->timeEdit_FimExclusao->time());
    range.reason = reason;
    // A typed range that holds no sample, or runs backwards through a day
    // the measurement does not cross midnight in (it would exclude the rest
    // of the day), is a slip, not a stretch.
    const QVector<QString> times = dataRecord->amostra_tempo();
    const int first = Exclusions::secondOfDay(times.value(0));
    const int last = Exclusions::secondOfDay(times.value(times.size() - 1));
    // Backwards is refused only when the first and last samples read and the measurement does not
    // cross midnight. A night measurement from 22:00 to 02:00 may exclude 23:00 to 01:00.
    if (range.start > range.end && first >= 0 && last >= first) {
        QMessageBox::information(nullptr, tr("Trechos excluídos"), tr("O início do trecho é posterior ao fim."),
                                 QMessageBox::Ok);
        return;
    }
    // Refused when the stretch holds no sample.
    if (ChartData::excludedRuns(times, {range}).isEmpty()) {
        QMessageBox::information(nullptr, tr("Trechos excluídos"), tr("Nenhuma amostra da medição está neste trecho."),
                                 QMessageBox::Ok);
        return;
    }
    if (saveExclusions(range, true)) {
        ui->lineEdit_MotivoExclusao->clear();
        // Called only after a successful save, which has just redrawn the shading.
        charts->showHistorySelection(1, 0);
    }
}

void Medidas::on_pushButton_RemoverTrecho_clicked()
{
    const int row = ui->tableWidget_Exclusoes->currentRow();
    // Nothing selected, or a row no longer in the list, is ignored.
    if (row < 0 || row >= exclusions.size())
        return;
    saveExclusions(exclusions.at(row), false);
}

int Medidas::sampleAtKey(double key) const
{
    const int count = dataRecord ? dataRecord->amostra_tempo().size() : 0;
    // The chart key is rounded to the nearest sample and clamped, so with 100 samples 3.6 gives 4,
    // -2 gives 0 and 150 gives 99; with no record it is -1.
    return count == 0 ? -1 : std::clamp(int(std::lround(key)), 0, count - 1);
}

void Medidas::historyMousePressed(QMouseEvent *event)
{
    // A drag starts only with the left button, with the panel shown and adding allowed, which an
    // unreadable exclusions file forbids.
    if (event->button() != Qt::LeftButton || !dataRecord || !ui->pushButton_Trechos->isChecked()
        || !ui->pushButton_ExcluirTrecho->isEnabled())
        return;
    // A key of -1 means no drag, so any key below -0.5 counts as no drag in the move and release
    // handlers.
    dragStartKey = ui->customPlot_1->xAxis->pixelToCoord(event->pos().x());
}

void Medidas::historyMouseMoved(QMouseEvent *event)
{
    if (dragStartKey < -0.5 || !(event->buttons() & Qt::LeftButton))
        return;
    const double key = ui->customPlot_1->xAxis->pixelToCoord(event->pos().x());
    // The selection follows the mouse in either direction, with the ends ordered.
    charts->showHistorySelection(sampleAtKey(std::min(dragStartKey, key)), sampleAtKey(std::max(dragStartKey, key)));
}

// The page's own minimum size is fixed, so at the window's first size its
// layout would squeeze the results' rows and, with the excluded stretches
// shown, the chart's profile buttons and the panel until their text is cut:
// the window grows instead, as far as the screen allows.
void Medidas::makeRoomForTabs()
{
    QTabWidget *tabs = ui->tabWidget_Resultados;
    // The page's layout is activated first, so the tabs' minimum size hint includes any panel just
    // shown.
    ui->tab_Grafico1->layout()->activate();
    const int lack = tabs->minimumSizeHint().height() - tabs->height();
    if (lack <= 0)
        return;
    QWidget *top = window();
    // A maximized or full-screen window cannot grow.
    if (top->isMaximized() || top->isFullScreen())
        return;
    int height = top->height() + lack;
    // Caps the growth at the screen's available height less the frame, so with 1040 available and
    // 30 of frame the window is at most 1010 high.
    if (const QScreen *screen = top->screen())
        height = qMin(height, screen->availableGeometry().height() - (top->frameGeometry().height() - top->height()));
    if (height > top->height())
        top->resize(top->width(), height);
}

void Medidas::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Runs when the window is first shown at its saved size, as well as whenever the panels are
    // shown.
    makeRoomForTabs();
}

void Medidas::historyMouseReleased(QMouseEvent *event)
{
    if (dragStartKey < -0.5 || event->button() != Qt::LeftButton)
        return;
    const double key = ui->customPlot_1->xAxis->pixelToCoord(event->pos().x());
    const int first = sampleAtKey(std::min(dragStartKey, key));
    const int last = sampleAtKey(std::max(dragStartKey, key));
    // Reset before any early return, so the next move without a press draws nothing.
    dragStartKey = -1;
    // Negative only when there is no record.
    if (first < 0)
        return;
    charts->showHistorySelection(first, last);
    // The stretch's times, for the technician to give a reason and confirm.
    const QVector<QString> times = dataRecord->amostra_tempo();
    // at() is in range because sampleAtKey clamped both ends.
    const QTime from = QTime::fromString(times.at(first), QStringLiteral("hh:mm:ss"));
    const QTime to = QTime::fromString(times.at(last), QStringLiteral("hh:mm:ss"));
    if (from.isValid())
        ui->timeEdit_InicioExclusao->setTime(from);
    if (to.isValid())
        ui->timeEdit_FimExclusao->setTime(to);
    // Focus goes to the reason, the one thing left to fill before confirming.
    ui->lineEdit_MotivoExclusao->setFocus(Qt::MouseFocusReason);
}
