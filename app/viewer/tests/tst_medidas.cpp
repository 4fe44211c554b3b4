// The viewer page driven as a user drives it: synchronise, click rows, edit
// the identification, delete, request the report.
#include "data/fixtures.h"
#include "data/medicao.h"
#include "data/recomputation.h"
#include "data/textfile.h"
#include "platform/widgets/refusedinput.h"
#include "stand-ins/file-dialogs/scriptedfiledialogs.h"
#include "testsupport/knownanswers.h"
#include "testsupport/measurementtexts.h"
#include "testsupport/testenv.h"
#include "viewer/charts/custombars.h"
#include "viewer/widgets/medidas.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QTableWidget>
#include <QTimeEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaMethod>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QScreen>
#include <QTest>
#include <QStyledItemDelegate>
#include <QTextEdit>
#include <QTranslator>
#include <qcustomplot.h>

#include <memory>

using namespace MeasurementTexts;

namespace {

// Answers every modal message box by clicking the button with one of the
// given texts, and keeps what it saw.
class BoxAnswerer : public QObject
{
public:
    // What one box showed: its title, its text and its button labels in the order the box gives
    // them.
    struct Seen {
        QString title;
        QString text;
        QStringList buttons;
    };

    explicit BoxAnswerer(const QString &answer) : BoxAnswerer(QStringList{answer}) {}
    // A timer firing every 10 ms polls for a box. This lets it answer boxes that run their own
    // modal loop inside a click, as long as the answerer is alive.
    explicit BoxAnswerer(const QStringList &answers)
        : m_answer(answers)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start(10);
    }

    QList<Seen> seen;

private:
    void poll()
    {
        // Only an active modal QMessageBox is answered. Other modal windows are left alone.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        Seen s{box->windowTitle(), box->text(), {}};
        QAbstractButton *answer = nullptr;
        // When several buttons match the answers, the last one in the box's order is clicked.
        for (QAbstractButton *b : box->buttons()) {
            s.buttons << b->text();
            if (m_answer.contains(b->text()))
                answer = b;
        }
        // A box is recorded each time it is answered. Since clicking or rejecting closes it, each
        // box counts once.
        seen << s;
        if (answer)
            answer->click();
        else
            box->reject();
    }

    QStringList m_answer;
    QTimer m_timer;
};

using Fields = QList<QPair<QString, QString>>;

// A complete header with every identification and configuration field, and with name and
// id_medicao varying per test.
Fields headerFields(const QString &name, const QString &id)
{
    return {{"nome_da_medicao", name}, {"empresa_avaliadora", "Acustica Ltda"},
            {"responsavel_tecnico", "Ana Souza"}, {"empresa_avaliada", "Metalurgica"},
            {"funcionario_avaliado", "Joao"}, {"jornada_de_trabalho", "8:0"}, {"setor", "Solda"},
            {"data_medicao", "15/03/2024"}, {"inicio_medicao", "07:30:00"}, {"fim_medicao", "07:42:00"},
            {"duracao_medicao", "00:12:00"}, {"periodo_amostragem", "1"},
            {"numero_serial_equipamento", "2200123"}, {"id_medicao", id}, {"taxa_troca", "5"},
            {"ponderacao_tempo", "s"}, {"ponderacao_frequencia", "c"}, {"limiar_nivel", "80"},
            {"nivel_criterio", "85"}, {"exceedance", "115"}, {"l_calibradorInicial", "94.0"},
            {"l_calibradorFinal", "94.1"}, {"observacoes", " "}};
}

// Replaces the value of every field named key and returns the changed copy. An unknown key returns
// the fields unchanged.
Fields with(Fields fields, const QString &key, const QString &value)
{
    for (auto &f : fields) {
        if (f.first == key)
            f.second = value;
    }
    return fields;
}

} // namespace

class MedidasTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // "Gerar Relatorio" ends in the report's destination dialog: answered as
    // cancelled, so that no report is written.
    ScriptedFileDialogs dialogs;
    // Made anew for each test in init and destroyed in cleanup, before the environment.
    std::unique_ptr<Medidas> viewer;
    // Counts the measurements stored in the current test, so that each one gets a later time than
    // the one before. init resets it.
    int age = 0;

    QString archive() const { return env->path("Z2registros"); }

    // Writes BASE.head/.dat/.hist into the archive; each new one is newer.
    QString store(const QString &base, const Fields &fields, const QList<double> &levels = {70, 80, 90},
                  const QString &hist = QString())
    {
        // The archive folder may not exist yet in a fresh environment.
        QDir().mkpath(archive());
        const QString path = archive() + "/" + base;
        writeText(path + ".head", headerText(fields));
        writeText(path + ".dat", samplesText(samplesAt(levels)));
        // Without an explicit text the .hist holds the eleven-band results, plus lavg and ptwa
        // lines with one value per profile.
        writeText(path + ".hist", hist.isNull() ? resultsText(elevenBands(), {}) + "lavg;81.5;82.5;83.5;\r\nptwa;1;2;3;\r\n" : hist);
        // The first store of a test is dated now − 1000 s and the second now − 990 s, so a later
        // store is always the newer row.
        const QDateTime when = QDateTime::currentDateTime().addSecs(-1000 + 10 * age++);
        // All three files of a measurement share the same time.
        for (const char *ext : {".head", ".dat", ".hist"}) {
            QFile f(path + ext);
            f.open(QIODevice::ReadWrite);
            f.setFileTime(when, QFileDevice::FileModificationTime);
        }
        return path;
    }

    template <class T> T *find(const char *name) { return viewer->findChild<T *>(name); }
    QLineEdit *edit(const char *name) { return find<QLineEdit>(name); }
    QTableView *table() { return find<QTableView>("tableView"); }
    QCustomPlot *plot(const char *name) { return find<QCustomPlot>(name); }

    // The listing runs off the GUI thread; these wait until its rows are in.
    void waitForTable() { QTRY_VERIFY_WITH_TIMEOUT(!viewer->isListing(), 10000); }
    // Clicks the same button a user would, then waits for the listing to finish.
    void synchronise()
    {
        QTest::mouseClick(find<QPushButton>("pushButton_Sincronizar"), Qt::LeftButton);
        waitForTable();
    }

    // The table row whose Id is id.
    int rowOf(int id)
    {
        QAbstractItemModel *m = table()->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            if (m->index(r, 0).data().toInt() == id)
                return r;
        }
        return -1;
    }

    // At the window's first size the page's rows and panels are not squeezed
    // below their text: the window grows instead, unless it already reaches
    // the screen's edge (the offscreen platform's screen is smaller than the
    // window; the X server's run checks it).
    bool haveTheirRoom(const QList<QWidget *> &widgets) const
    {
        // A window as tall as the screen's free area cannot grow, so any squeezing there is
        // accepted.
        if (viewer->frameGeometry().height() >= viewer->screen()->availableGeometry().height())
            return true;
        for (QWidget *w : widgets)
            if (w->height() < (w->minimumHeight() > 0 ? w->minimumHeight() : w->minimumSizeHint().height()))
                return false;
        return true;
    }
    void clickCell(int row, int column)
    {
        const QModelIndex index = table()->model()->index(row, column);
        // Scrolled into view first, since visualRect gives a usable point only for a visible cell.
        table()->scrollTo(index);
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, table()->visualRect(index).center());
    }

    QString columnText(int column)
    {
        QStringList texts;
        // Reads through the view's model, so the texts follow the current sort and filter.
        for (int r = 0; r < table()->model()->rowCount(); ++r)
            texts << table()->model()->index(r, column).data().toString();
        return texts.join('|');
    }

private slots:
    void initTestCase()
    {
        // The argument types of reportRequested are registered, for QSignalSpy and the connections
        // made below.
        qRegisterMetaType<QList<QPicture>>();
        qRegisterMetaType<QVector<bool>>();
    }
    void init()
    {
        // The scripted dialogs are installed before the viewer exists, so no real file dialog is
        // ever shown.
        env.reset(new TestEnv);
        FileDialogs::install(&dialogs);
        age = 0;
        viewer.reset(new Medidas(nullptr));
        // A fixed first size, which haveTheirRoom's checks rely on.
        viewer->resize(1000, 671);
        viewer->show();
        QVERIFY(QTest::qWaitForWindowExposed(viewer.get()));
    }
    void cleanup()
    {
        viewer.reset();
        // The viewer goes before the environment, so nothing it holds outlives the folders it
        // reads.
        env.reset();
    }

    void everySlotIsBoundToItsWidget();
    void formBeforeAnything();
    void emptyUntilFirstSynchronisation();
    void synchronisationListsNewestFirst();
    void sortedTableLoadsTheClickedRowsFile();
    void rebuildKeepsTheSortOrder();
    void secondDotInNameLoadsFirstPart();
    void unreadableHeaderShowsClearedValues();
    void loadFillsTabsAndCharts();
    void weightingLabels_data();
    void weightingLabels();
    void workShift_data();
    void workShift();
    void radioButtonsRedrawTheirChart();
    void deleteNoRemovesNothing();
    void deleteYesKeepsTheShownMeasurement();
    void rebuiltTableAsksOncePerClick();
    void editCycle();
    void clickWhileEditingAsksFirst();
    void longValueIsCutToMaximumLength();
    void savingAgainChangesNothing();
    void unreadableHeaderIsNotRewritten();
    void reportRequestHandsOverPicturesAndFlags();
    void reportStoresObservationsAsDisplayed();
    void reportOfDeletedMeasurementIsRefused();
    void searchAndDateRangeFilterTheTable();
    void savedRowShowsItsNewValuesAtOnce();
    void saveKeepsAnotherPersonsChange();
    void sameFieldChangedMeanwhileAsksWhichToKeep_data();
    void sameFieldChangedMeanwhileAsksWhichToKeep();
    void exportCsvWritesTheSamples();
    void datesInTheChosenLanguage();
    void resultsTabSaysWhetherStoredResultsAgree();
    void excludedStretchesAreRecomputedAndShaded();
};

void MedidasTest::everySlotIsBoundToItsWidget()
{
    QStringList warnings;
    // Static, because the message handler must be a lambda without captures, converted to a plain
    // function pointer.
    static QStringList *sink;
    sink = &warnings;
    QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &msg) {
        sink->append(msg);
    });
    { Medidas w(nullptr); }
    qInstallMessageHandler(previous);
    for (const QString &msg : warnings)
        QVERIFY2(!msg.contains("connectSlotsByName"), qPrintable(msg));

    QStringList found;
    const QMetaObject &mo = Medidas::staticMetaObject;
    // Starting at methodOffset keeps only the slots Medidas declares, not inherited ones.
    for (int i = mo.methodOffset(); i < mo.methodCount(); ++i) {
        if (mo.method(i).methodType() == QMetaMethod::Slot)
            found << QString::fromLatin1(mo.method(i).name());
    }
    for (const char *name : {"on_voltarMenu_clicked", "onTableClicked", "on_pushButton_Sincronizar_clicked",
                             "on_pushButton_GerarPDF_clicked", "on_pushButton_Editar_toggled",
                             "on_radioButton_nho_clicked", "on_radioButton_nr_clicked",
                             "on_radioButton_usuario_clicked", "on_radioButton_nho_histograma_clicked",
                             "on_radioButton_nr_histograma_clicked", "on_radioButton_usuario_histograma_clicked"})
        QVERIFY2(found.contains(name), name);
}

void MedidasTest::formBeforeAnything()
{
    auto *tabs = find<QTabWidget>("tabWidget_Resultados");
    QStringList pages, titles;
    for (int i = 0; i < tabs->count(); ++i) {
        pages << tabs->widget(i)->objectName();
        titles << tabs->tabText(i);
    }
    // Tab order and object names, in which the third tab's page is named "tab".
    QCOMPARE(pages, (QStringList{"tab_Identificao", "tab_Configuracao", "tab_Resultados", "tab_Grafico1",
                                 "tab_Grafico2", "tab", "tab_Observacao"}));
    QCOMPARE(titles, (QStringList{"Identificação", "Configuração", "Resultados", "Gráfico Linhas",
                                  "Gráfico Histograma", "Gráfico Banda", "Observação"}));
    QCOMPARE(tabs->currentIndex(), 0);
    // The tabs, the report button and the results page stay disabled until a row is loaded.
    QVERIFY(!tabs->isEnabled());
    QVERIFY(tabs->styleSheet().contains("QTabBar::tab:selected {background-color: rgb(176, 176, 176);}"));
    QVERIFY(!find<QPushButton>("pushButton_GerarPDF")->isEnabled());
    QVERIFY(!find<QWidget>("tab_Resultados")->isEnabled());
    QCOMPARE(viewer->windowTitle(), QString("Tervanis - Dosímetro"));

    // Lengths the identification boxes cut their text to, seen again in
    // longValueIsCutToMaximumLength.
    QCOMPARE(edit("lineEdit_EmpAvaliadora")->maxLength(), 37);
    QCOMPARE(edit("lineEdit_FuncAvaliado")->maxLength(), 35);
    QCOMPARE(edit("lineEdit_JornadaTrabalho_1")->maxLength(), 2);
    QCOMPARE(edit("lineEdit_Taxa_Troca_NHO")->text(), QString("3"));
    QCOMPARE(edit("lineEdit_Taxa_Troca_NR")->text(), QString("5"));
    QCOMPARE(edit("lineEdit_Pond_Tempo_NR")->text(), QString("Lenta (S)"));
    for (const char *box : {"checkBox_nho", "checkBox_nr", "checkBox_usuario"})
        QVERIFY(find<QCheckBox>(box)->isChecked());
    auto *observations = find<QTextEdit>("textEdit_Observacao");
    QCOMPARE(observations->lineWrapMode(), QTextEdit::FixedColumnWidth);
    QCOMPARE(observations->lineWrapColumnOrWidth(), 80);
    QCOMPARE(observations->document()->firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
             Qt::AlignHCenter);

    // The legend stands in its own narrow column right of the history chart.
    QCPLayoutElement *column = plot("customPlot_1")->plotLayout()->element(0, 1);
    QVERIFY(qobject_cast<QCPLayoutGrid *>(column));
}

void MedidasTest::emptyUntilFirstSynchronisation()
{
    store("MED1", headerFields("um", "1"));
    // The table has no model before any listing.
    QVERIFY(!table()->model());
    viewer->refreshStoredTable(); // nothing synchronised yet: nothing to list
    waitForTable();
    // refreshStoredTable before a synchronisation lists nothing, although the archive holds a
    // measurement.
    QCOMPARE(table()->model()->rowCount(), 0);
}

void MedidasTest::synchronisationListsNewestFirst()
{
    store("OLD", headerFields("velha", "1"));
    store("NEW", headerFields("nova", "2"));
    synchronise();

    QAbstractItemModel *m = table()->model();
    QCOMPARE(m->rowCount(), 2);
    // Ten columns, the last being the delete cell with an empty header.
    QCOMPARE(m->columnCount(), 10);
    QStringList headers;
    for (int c = 0; c < 10; ++c)
        headers << m->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{"Id", "Nome da Medição", "Data", "Horário Inicio", "Duração", "Emp. Avaliada",
                                   "Funcionário Avaliado", "Setor", "Funcionário Resp.", ""}));
    const int newest = rowOf(1);
    QCOMPARE(m->index(newest, 1).data().toString(), QString("nova"));
    // The Id is stored as an int, so sorting by Id is numeric.
    QCOMPARE(m->index(newest, 0).data().type(), QVariant::Int);
    // The date column holds a QDate, not text, so it sorts by date.
    QCOMPARE(m->index(newest, 2).data().toDate(), QDate(2024, 3, 15));
    QCOMPARE(m->index(newest, 3).data().toString(), QString("07:30:00"));
    QCOMPARE(m->index(newest, 4).data().toString(), QString("00:12:00"));
    // "Emp. Avaliada" is the evaluated company, not the evaluating one.
    QCOMPARE(m->index(newest, 5).data().toString(), QString("Metalurgica"));
    QCOMPARE(m->index(newest, 6).data().toString(), QString("Joao"));
    QCOMPARE(m->index(newest, 7).data().toString(), QString("Solda"));
    QCOMPARE(m->index(newest, 8).data().toString(), QString("Ana Souza"));
    QCOMPARE(m->index(newest, 9).data().toString(), QString("Del."));
    // The delete cell has both a text and an icon.
    QVERIFY(!m->index(newest, 9).data(Qt::DecorationRole).value<QIcon>().isNull());
    QCOMPARE(m->index(newest, 5).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignHCenter | Qt::AlignVCenter));
    QCOMPARE(rowOf(2) >= 0 ? m->index(rowOf(2), 1).data().toString() : QString(), QString("velha"));
    QCOMPARE(viewer->statusBar()->currentMessage(), QString("Dados salvos no computador sincronizados"));
    QVERIFY(table()->isSortingEnabled());
    QCOMPARE(table()->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(table()->selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(table()->verticalHeader()->isHidden());

    // The busy box says it is done and closes itself.
    QMessageBox *box = nullptr;
    // The box is found among the top-level widgets, since it is not the modal one the answerer
    // handles.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *b = qobject_cast<QMessageBox *>(w); b && b->isVisible())
            box = b;
    }
    QVERIFY(box);
    QCOMPARE(box->text(), QString("Dados do computador Sincronizados !!"));
    // The box closes itself. The wait allows it up to 3 s.
    QTRY_VERIFY_WITH_TIMEOUT(!box || !box->isVisible(), 3000);
}

void MedidasTest::sortedTableLoadsTheClickedRowsFile()
{
    store("A", headerFields("charlie", "id-A"));
    store("B", headerFields("alfa", "id-B"));
    store("C", headerFields("bravo", "id-C"));
    synchronise();
    // Sorted by name, view rows no longer follow the listing order.
    table()->sortByColumn(1, Qt::AscendingOrder);
    QCOMPARE(columnText(1), QString("alfa|bravo|charlie"));

    // View row 0 is "alfa", stored as B, so B's file is loaded and not the file of listing row 0.
    clickCell(0, 1);
    QCOMPARE(edit("lineEdit_IdMedicao")->text(), QString("id-B"));
    // Any column of a row loads it, not only the name column.
    clickCell(2, 3);
    QCOMPARE(edit("lineEdit_IdMedicao")->text(), QString("id-A"));
    QVERIFY(find<QTabWidget>("tabWidget_Resultados")->isEnabled());
    // Loading a row enables the report button and the tabs and changes the tabs' style.
    QVERIFY(find<QTabWidget>("tabWidget_Resultados")->styleSheet().contains("rgb(230, 0, 0)"));
    QVERIFY(find<QPushButton>("pushButton_GerarPDF")->isEnabled());
}

void MedidasTest::rebuildKeepsTheSortOrder()
{
    store("A", headerFields("charlie", "id-A"));
    store("B", headerFields("alfa", "id-B"));
    store("C", headerFields("bravo", "id-C"));
    synchronise();
    QCOMPARE(columnText(0), QString("3|2|1")); // the view's first sort: Id, descending
    table()->sortByColumn(1, Qt::AscendingOrder);
    store("D", headerFields("delta", "id-D"));
    synchronise();
    // The new listing keeps the name sort chosen by the user.
    QCOMPARE(columnText(1), QString("alfa|bravo|charlie|delta"));
    const QString ids = columnText(0);
    table()->sortByColumn(1, Qt::AscendingOrder);
    // Sorting again by the same column changes nothing, so the rebuilt table was already in that
    // order.
    QCOMPARE(columnText(0), ids);
    table()->sortByColumn(2, Qt::DescendingOrder);
    viewer->refreshStoredTable();
    waitForTable();
    QCOMPARE(columnText(0), QString("1|2|3|4")); // same dates: by Id as listed, stable
}

void MedidasTest::secondDotInNameLoadsFirstPart()
{
    store("a", headerFields("primeira", "id-a"));
    // The copy is truncated and rewritten below, so a.b.head holds a different header, "segunda".
    QFile::copy(archive() + "/a.head", archive() + "/a.b.head");
    QFile f(archive() + "/a.b.head");
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(headerText(headerFields("segunda", "id-ab")).toLatin1());
    f.close();
    synchronise();
    QCOMPARE(table()->model()->rowCount(), 2);
    for (int r = 0; r < 2; ++r) {
        // Both rows load id-a, the header of a.head, the part of the name before the first dot.
        clickCell(r, 1);
        QCOMPARE(edit("lineEdit_IdMedicao")->text(), QString("id-a"));
    }
}

void MedidasTest::unreadableHeaderShowsClearedValues()
{
    store("good", headerFields("boa", "id-good"));
    // Stored second, so the junk measurement is the newest row, Id 1. Its header is then
    // overwritten.
    store("junk", headerFields("x", "y"));
    writeText(archive() + "/junk.head", QStringLiteral("\x01\x02;;\r\n"));
    synchronise();
    clickCell(rowOf(2), 1);  // shows the good one first: the boxes must change
    clickCell(rowOf(1), 1);
    QCOMPARE(table()->model()->index(rowOf(1), 1).data().toString(), QString(" "));
    QCOMPARE(edit("lineEdit_IdMedicao")->text(), QString(" "));
    // Boxes differ in how they show a cleared field: this one is empty, while the Id box keeps the
    // single space.
    QCOMPARE(edit("lineEdit_EmpAvaliadora")->text(), QString());
    QCOMPARE(edit("lineEdit_JornadaTrabalho_1")->text(), QString(" "));
    QCOMPARE(edit("lineEdit_JornadaTrabalho_2")->text(), QString(" "));
    QCOMPARE(edit("lineEdit_Exceedance_NR")->text(), QString(" "));
}

void MedidasTest::loadFillsTabsAndCharts()
{
    // Four samples, an exceedance of 112 and observations with a trailing space.
    store("M", with(with(headerFields("m", "id-M"), "exceedance", "112"), "observacoes", "Ruido de prensa "),
          {70, 80, 90, 100});
    synchronise();
    auto *tabs = find<QTabWidget>("tabWidget_Resultados");
    // Another tab is shown before the click, so that loading must bring the first tab back.
    tabs->setCurrentIndex(4);
    clickCell(0, 1);

    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(edit("lineEdit_EmpAvaliadora")->text(), QString("Acustica Ltda"));
    QCOMPARE(edit("lineEdit_Setor")->text(), QString("Solda"));
    QCOMPARE(edit("lineEdit_Amostragem")->text(), QString("1"));
    QVERIFY(!edit("lineEdit_EmpAvaliadora")->isEnabled());
    // The single stored exceedance fills the box of every profile.
    for (const char *box : {"lineEdit_Exceedance_NHO", "lineEdit_Exceedance_NR", "lineEdit_Exceedance_Usuario"})
        QCOMPARE(edit(box)->text(), QString("112"));
    QCOMPARE(edit("lineEdit_Nivel_Criterio_Usuario")->text(), QString("85"));
    // Profile values come from the .hist lines in profile order: dose NHO 10 and user 30, lavg NR
    // 82.5, ptwa user 3.
    QCOMPARE(edit("lineEdit_dose_nho")->text(), QString("10"));
    QCOMPARE(edit("lineEdit_dose_user")->text(), QString("30"));
    QCOMPARE(edit("lineEdit_lavg_nr")->text(), QString("82.5"));
    QCOMPARE(edit("lineEdit_ptwa_user")->text(), QString("3"));
    QCOMPARE(edit("lineEdit_twa_nho")->text(), QString(" ")); // no twa line
    // Shown without the trailing space the file holds.
    QCOMPARE(find<QTextEdit>("textEdit_Observacao")->toPlainText(), QString("Ruido de prensa"));

    // Two graphs on the history chart, the first with one point per sample.
    QCOMPARE(plot("customPlot_1")->graphCount(), 2);
    QCOMPARE(plot("customPlot_1")->graph(0)->dataCount(), 4);
    QCOMPARE(plot("customPlot_2")->plottableCount(), 1);
    QCOMPARE(plot("customPlot_3")->plottableCount(), 1);
    QVERIFY(find<QRadioButton>("radioButton_nho")->isChecked());
    QVERIFY(find<QRadioButton>("radioButton_nho_histograma")->isChecked());
}

void MedidasTest::weightingLabels_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("frequency");
    QTest::addColumn<QString>("timeShown");
    QTest::addColumn<QString>("frequencyShown");
    // Shown before: "Rápida (F)" and "Z" from a first measurement.
    QTest::newRow("s, c") << "s" << "c" << "Lenta (S)" << "C";
    QTest::newRow("i, a") << "i" << "a" << "Impulso (I)" << "A";
    QTest::newRow("capitals change nothing") << "S" << "C" << "Rápida (F)" << "Z";
    QTest::newRow("unknown codes change nothing") << "x" << " " << "Rápida (F)" << "Z";
}

void MedidasTest::weightingLabels()
{
    QFETCH(QString, time);
    QFETCH(QString, frequency);
    QFETCH(QString, timeShown);
    QFETCH(QString, frequencyShown);
    const Fields base = headerFields("m", "1");
    // "first" is older, so it has Id 2 and is loaded before "second".
    store("first", with(with(base, "ponderacao_tempo", "f"), "ponderacao_frequencia", "z"));
    store("second", with(with(base, "ponderacao_tempo", time), "ponderacao_frequencia", frequency));
    synchronise();
    clickCell(rowOf(2), 1);
    QCOMPARE(edit("lineEdit_Pond_Tempo_Usuario")->text(), QString("Rápida (F)"));
    clickCell(rowOf(1), 1);
    QCOMPARE(edit("lineEdit_Pond_Tempo_Usuario")->text(), timeShown);
    QCOMPARE(edit("lineEdit_Pond_Frequencia_Usuario")->text(), frequencyShown);
}

void MedidasTest::workShift_data()
{
    QTest::addColumn<QString>("jornada");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // The stored work shift is split at the colon into the two boxes. Without a colon the second
    // box is empty.
    QTest::newRow("8:0") << "8:0" << "8" << "0";
    QTest::newRow("no colon") << "8" << "8" << "";
    QTest::newRow("placeholder") << " : " << " " << " ";
}

void MedidasTest::workShift()
{
    QFETCH(QString, jornada);
    QFETCH(QString, first);
    QFETCH(QString, second);
    store("M", with(headerFields("m", "1"), "jornada_de_trabalho", jornada));
    synchronise();
    clickCell(0, 1);
    QCOMPARE(edit("lineEdit_JornadaTrabalho_1")->text(), first);
    QCOMPARE(edit("lineEdit_JornadaTrabalho_2")->text(), second);
}

void MedidasTest::radioButtonsRedrawTheirChart()
{
    // Exchange rate 3 with two samples at 70 and 75.
    store("M", with(headerFields("m", "1"), "taxa_troca", "3"), {70, 75});
    synchronise();
    clickCell(0, 1);
    QCustomPlot *history = plot("customPlot_1");
    // NHO-01 is the default profile, and its first level is the first sample's 70.
    QCOMPARE(history->graph(0)->data()->at(0)->value, 70.0);

    QTest::mouseClick(find<QRadioButton>("radioButton_usuario"), Qt::LeftButton);
    QCOMPARE(history->graph(0)->name(), QString("Leq"));
    QCOMPARE(history->graph(0)->data()->at(0)->value, 73.0); // the Usuário Leq column
    QTest::mouseClick(find<QRadioButton>("radioButton_nr"), Qt::LeftButton);
    QCOMPARE(history->graph(0)->name(), QString("Lavg"));
    // NR-15 shows Lavg, from the column one above NHO's: 71.
    QCOMPARE(history->graph(0)->data()->at(0)->value, 71.0);

    // 70 and 75 fall in classes 70 and 75 for NHO-01; NR-15 reads 71 and 76.
    QTest::mouseClick(find<QRadioButton>("radioButton_nr_histograma"), Qt::LeftButton);
    auto *bars = qobject_cast<CustomBars *>(plot("customPlot_2")->plottable(0));
    QVERIFY(bars);
    // Classes start at 60 dB in 5 dB steps: NR-15's 71 falls in (67.5, 72.5], index 2, and 76 in
    // index 3. Each gets the 1 s sampling period.
    QCOMPARE(bars->data()->at(2)->value, 1.0);
    QCOMPARE(bars->data()->at(3)->value, 1.0);
}

void MedidasTest::deleteNoRemovesNothing()
{
    const QString path = store("M", headerFields("m", "1"));
    synchronise();
    QAbstractItemModel *before = table()->model();
    // Created before the click, since the click blocks in the box's modal loop until it is
    // answered.
    BoxAnswerer answer("Não");
    // Column 9 is the delete cell.
    clickCell(0, 9);
    QCOMPARE(answer.seen.size(), 1);
    QCOMPARE(answer.seen[0].title, QString("Deletar Medida"));
    QCOMPARE(answer.seen[0].text, QString("Tem certeza que deseja apagar essa medida em seu computador ?"));
    QCOMPARE(answer.seen[0].buttons, (QStringList{"Sim", "Não"}));
    for (const char *ext : {".head", ".dat", ".hist"})
        QVERIFY(QFile::exists(path + ext));
    // The same model object: answering "Não" does not rebuild the table.
    QCOMPARE(table()->model(), before);
    QCOMPARE(table()->model()->rowCount(), 1);
}

void MedidasTest::deleteYesKeepsTheShownMeasurement()
{
    // Stored first, so it is the older row, Id 2, and is the one loaded and then deleted.
    const QString shown = store("SHOWN", headerFields("exibida", "id-shown"));
    store("OTHER", headerFields("outra", "id-other"));
    synchronise();
    clickCell(rowOf(2), 1);
    QCOMPARE(edit("lineEdit_IdMedicao")->text(), QString("id-shown"));

    BoxAnswerer answer("Sim");
    clickCell(rowOf(2), 9);
    // Deleting starts a new listing off the GUI thread, so the test waits for it.
    waitForTable();
    for (const char *ext : {".head", ".dat", ".hist"})
        QVERIFY(!QFile::exists(shown + ext));
    QCOMPARE(columnText(1), QString("outra"));
    // The page keeps showing the deleted measurement's data and charts.
    QCOMPARE(edit("lineEdit_IdMedicao")->text(), QString("id-shown"));
    QVERIFY(find<QTabWidget>("tabWidget_Resultados")->isEnabled());
    QCOMPARE(plot("customPlot_1")->graphCount(), 2);
}

void MedidasTest::rebuiltTableAsksOncePerClick()
{
    store("M", headerFields("m", "1"));
    synchronise();
    // Three listings in a row, then one click on delete must raise exactly one question.
    synchronise();
    viewer->refreshStoredTable();
    waitForTable();
    BoxAnswerer answer("Não");
    clickCell(0, 9);
    QCOMPARE(answer.seen.size(), 1);
}

void MedidasTest::editCycle()
{
    const QString path = store("M", headerFields("m", "1"));
    synchronise();
    clickCell(0, 1);
    // The header bytes before any edit, to show that answering "Não" leaves the file as it was.
    const QByteArray stored = readFile(path + ".head");
    auto *button = find<QPushButton>("pushButton_Editar");

    // The first click enters editing mode and the button turns green.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(button->text(), QString("Salvar"));
    QCOMPARE(button->styleSheet(), QString("background-color: rgb(32, 152, 32);"));
    for (const char *box : {"lineEdit_EmpAvaliadora", "lineEdit_ResponsavelTecnico", "lineEdit_EmpAvaliada",
                            "lineEdit_FuncAvaliado", "lineEdit_Setor"})
        QVERIFY2(edit(box)->isEnabled(), box);
    // The work-shift boxes stay locked while the other identification boxes open.
    QVERIFY(!edit("lineEdit_JornadaTrabalho_1")->isEnabled());
    // Editing puts the focus in the first box with all of its text selected, so typing replaces
    // it.
    QCOMPARE(viewer->focusWidget(), edit("lineEdit_EmpAvaliadora"));
    QCOMPARE(edit("lineEdit_EmpAvaliadora")->selectedText(), QString("Acustica Ltda"));

    // ";" is refused where it is typed, and a note below the box says why
    // while the user types on.
    auto *note = edit("lineEdit_EmpAvaliadora")->findChild<QLabel *>(RefusedInput::noteName);
    QVERIFY(note && !note->isVisible());
    // The ';' is dropped where it is typed and the rest is kept.
    QTest::keyClicks(edit("lineEdit_EmpAvaliadora"), "Nova;Empresa");
    QCOMPARE(edit("lineEdit_EmpAvaliadora")->text(), QString("NovaEmpresa"));
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(), QString::fromUtf8("O caractere \";\" não é aceito: ele separa os campos do arquivo da medição."));
    // Pasted, the whole text is refused, and said so again.
    note->hide();
    edit("lineEdit_Setor")->setFocus();
    // A paste holding ';' is refused entirely: the box keeps "Solda".
    QApplication::clipboard()->setText("Prensa; Estamparia");
    edit("lineEdit_Setor")->paste();
    QCOMPARE(edit("lineEdit_Setor")->text(), QString("Solda"));
    QVERIFY(edit("lineEdit_Setor")->findChild<QLabel *>(RefusedInput::noteName)->isVisible());
    // Too long a text is no reason for the note.
    edit("lineEdit_Setor")->findChild<QLabel *>(RefusedInput::noteName)->hide();
    // Forty characters go past the box's maximum length. The cut-off is silent and shows no note.
    QTest::keyClicks(edit("lineEdit_Setor"), QString(40, QLatin1Char('x')));
    QVERIFY(!edit("lineEdit_Setor")->findChild<QLabel *>(RefusedInput::noteName)->isVisible());
    edit("lineEdit_Setor")->setText("Solda");
    {
        // Scoped, so its polling timer stops before the next question is asked.
        BoxAnswerer answer("Não");
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(answer.seen.size(), 1);
        QCOMPARE(answer.seen[0].title, QString("Editar Identificação"));
        QCOMPARE(answer.seen[0].text, QString("Salvar dados de Identificação ?"));
    }
    QCOMPARE(button->text(), QString("Editar"));
    QCOMPARE(button->styleSheet(), QString("background-color: rgb(230, 0, 0);"));
    QVERIFY(!edit("lineEdit_EmpAvaliadora")->isEnabled());
    // After "Não" the box still shows the typed text, but the file holds the old one.
    QCOMPARE(edit("lineEdit_EmpAvaliadora")->text(), QString("NovaEmpresa"));
    QCOMPARE(readFile(path + ".head"), stored);

    // "Sim" writes what the boxes hold.
    QTest::mouseClick(button, Qt::LeftButton);
    // Editing again starts from the boxes as they are, with "NovaEmpresa" still in them.
    edit("lineEdit_Setor")->setText("Pintura");
    {
        BoxAnswerer answer("Sim");
        QTest::mouseClick(button, Qt::LeftButton);
    }
    Medicao again;
    again.readHeader(path + ".head");
    // Saved values get a trailing space in the file.
    QCOMPARE(again.empresa_avaliadora(), QString("NovaEmpresa "));
    QCOMPARE(again.setor(), QString("Pintura "));
    QCOMPARE(again.id_medicao(), QString("1"));
    // The saved row stays selected.
    QCOMPARE(table()->selectionModel()->selectedRows().value(0).row(), rowOf(1));
}

void MedidasTest::clickWhileEditingAsksFirst()
{
    const QString first = store("FIRST", headerFields("primeira", "id-first"));
    store("SECOND", headerFields("segunda", "id-second"));
    synchronise();
    clickCell(rowOf(2), 1);
    QTest::mouseClick(find<QPushButton>("pushButton_Editar"), Qt::LeftButton);
    edit("lineEdit_Setor")->setText("Caldeiraria");

    BoxAnswerer answer("Sim");
    // Clicking another row while editing asks whether to save. "Sim" saves FIRST, then loads
    // SECOND and leaves editing mode.
    clickCell(rowOf(1), 1);
    QCOMPARE(answer.seen.size(), 1);
    QCOMPARE(answer.seen[0].title, QString("Editar Identificação"));
    Medicao saved;
    saved.readHeader(first + ".head");
    QCOMPARE(saved.setor(), QString("Caldeiraria "));
    QCOMPARE(edit("lineEdit_IdMedicao")->text(), QString("id-second"));
    QCOMPARE(edit("lineEdit_Setor")->text(), QString("Solda"));
    QCOMPARE(find<QPushButton>("pushButton_Editar")->text(), QString("Editar"));
}

void MedidasTest::longValueIsCutToMaximumLength()
{
    const QString forty(40, QLatin1Char('x'));
    // Forty characters in the file, past the 37 the box allows.
    const QString path = store("M", with(headerFields("m", "1"), "empresa_avaliadora", forty));
    synchronise();
    clickCell(0, 1);
    QCOMPARE(edit("lineEdit_EmpAvaliadora")->text(), QString(37, QLatin1Char('x')));
    // Saves directly, with a single space as the observation text.
    viewer->saveIdentification(" ");
    Medicao saved;
    saved.readHeader(path + ".head");
    // The box's 37 characters are what gets saved, plus the trailing space.
    QCOMPARE(saved.empresa_avaliadora(), QString(37, QLatin1Char('x')) + " ");
}

void MedidasTest::savingAgainChangesNothing()
{
    // Observations with a CRLF inside, which the editor shows as a plain line break.
    const QString path = store("M", with(headerFields("m", "1"), "observacoes", "Linha um\r\nLinha dois"));
    synchronise();
    clickCell(0, 1);
    auto *button = find<QPushButton>("pushButton_Editar");
    BoxAnswerer answer("Sim");
    // Entering and leaving editing with "Sim" saves once, which may rewrite the file in its saved
    // form.
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    const QByteArray afterFirst = readFile(path + ".head");

    QSignalSpy requests(viewer.get(), &Medidas::reportRequested);
    for (int i = 0; i < 3; ++i) {
        clickCell(0, 1);  // reload: the boxes show the values without the stored space
        QCOMPARE(edit("lineEdit_Setor")->text(), QString("Solda"));
        QCOMPARE(find<QTextEdit>("textEdit_Observacao")->toPlainText(), QString("Linha um\nLinha dois"));
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(button, Qt::LeftButton);
        // A second save of unchanged values gives the same bytes.
        QCOMPARE(readFile(path + ".head"), afterFirst);
        QTest::mouseClick(find<QPushButton>("pushButton_GerarPDF"), Qt::LeftButton);
        QCOMPARE(readFile(path + ".head"), afterFirst);
    }
    // Each round's report click emits one request.
    QCOMPARE(requests.count(), 3);
}

void MedidasTest::unreadableHeaderIsNotRewritten()
{
    const QString path = store("M", headerFields("m", "1"));
    synchronise();
    clickCell(0, 1);
    // Grown past what a header can be (sparse, so it costs no disk): the
    // reader refuses it, and a save must not replace it by cleared values.
    const qint64 size = TextFile::maxFileSize() + 1;
    QFile f(path + ".head");
    // resize extends the file with zeros, keeping its first bytes.
    QVERIFY(f.open(QIODevice::ReadWrite) && f.resize(size));
    f.close();
    // The save must leave the oversized file exactly as it is.
    viewer->saveIdentification(QStringLiteral("obs"));
    QCOMPARE(QFileInfo(path + ".head").size(), size);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The original first field is still at the start.
    QVERIFY(f.read(32).startsWith("nome_da_medicao;m;"));
}

void MedidasTest::reportRequestHandsOverPicturesAndFlags()
{
    // Six samples spread across several histogram classes.
    const QString path = store("M", headerFields("m", "1"), {60, 75, 95, 110, 72, 88});
    synchronise();
    clickCell(0, 1);
    // The chart profiles and the NR check box are set away from their defaults, to see what the
    // request carries and what is restored after it.
    QTest::mouseClick(find<QRadioButton>("radioButton_usuario"), Qt::LeftButton);
    QTest::mouseClick(find<QRadioButton>("radioButton_nr_histograma"), Qt::LeftButton);
    find<QCheckBox>("checkBox_nr")->setChecked(false);

    QString base;
    QList<QPicture> pictures;
    QVector<bool> profiles;
    // The signal is emitted within the click, so the captured values are set by the time the click
    // returns.
    connect(viewer.get(), &Medidas::reportRequested, this,
            [&](const QString &b, const QList<QPicture> &p, const QVector<bool> &f) {
                base = b;
                pictures = p;
                profiles = f;
            });
    QTest::mouseClick(find<QPushButton>("pushButton_GerarPDF"), Qt::LeftButton);

    // Compared through canonical paths, since base may be written differently from path.
    QCOMPARE(QFileInfo(base + ".head").canonicalFilePath(), QFileInfo(path + ".head").canonicalFilePath());
    // One flag per profile, in the order NHO-01, NR-15, Usuário, taken from the check boxes.
    QCOMPARE(profiles, (QVector<bool>{true, false, true}));
    QCOMPARE(pictures.size(), 9);
    for (const QPicture &p : pictures) {
        // Every picture is 550 × 200.
        QCOMPARE(p.boundingRect(), QRect(0, 0, 550, 200));
        QImage played(550, 200, QImage::Format_RGB32);
        played.fill(Qt::black);
        QPainter painter(&played);
        // Scaled by the ratio of the picture's dpi to the image's, so the picture covers the image
        // as recorded.
        painter.scale(qreal(p.logicalDpiX()) / played.logicalDpiX(), qreal(p.logicalDpiY()) / played.logicalDpiY());
        painter.drawPicture(0, 0, p);
        painter.end();
        // A pixel near the corner is white on a black-filled image, so each picture paints its own
        // light background.
        QCOMPARE(played.pixelColor(1, 1), QColor(Qt::white)); // print style
    }
    // Back on screen: NHO-01, dark.
    QVERIFY(find<QRadioButton>("radioButton_nho")->isChecked());
    QVERIFY(find<QRadioButton>("radioButton_nho_histograma")->isChecked());
    // The history chart shows NHO-01 again: its first sample, 60.
    QCOMPARE(plot("customPlot_1")->graph(0)->data()->at(0)->value, 60.0);
    // White tick labels mark the dark screen style.
    QCOMPARE(plot("customPlot_1")->yAxis->tickLabelColor(), QColor(Qt::white));
    QCOMPARE(plot("customPlot_3")->yAxis->tickLabelColor(), QColor(Qt::white));
    // The check boxes survive a load.
    clickCell(0, 1);
    QVERIFY(!find<QCheckBox>("checkBox_nr")->isChecked());
}

void MedidasTest::reportStoresObservationsAsDisplayed()
{
    // A short text loaded while its page was never shown stays one line: the
    // page's editor is then laid out a few pixels wide, a word a line.
    const QString shortText = QStringLiteral("Operador de prensa, protetor auricular tipo concha em todo o turno.");
    const QString path = store("M", with(headerFields("m", "1"), "observacoes", shortText));
    synchronise();
    clickCell(0, 1);
    // The Observations page was never shown.
    QVERIFY(!find<QTextEdit>("textEdit_Observacao")->isVisible());
    const QByteArray before = readFile(path + ".head");
    QTest::mouseClick(find<QPushButton>("pushButton_GerarPDF"), Qt::LeftButton);
    // Requesting the report leaves the file unchanged.
    QCOMPARE(readFile(path + ".head"), before);  // one line as shown: nothing changed

    find<QTabWidget>("tabWidget_Resultados")->setCurrentIndex(0);
    QString paragraph;
    // 10 words of 9 characters and 20 of 10 make 290, and 289 once trimmed. At most 80 columns a
    // line, that needs at least four lines.
    for (int i = 0; i < 30; ++i)
        paragraph += QStringLiteral("palavra%1 ").arg(i);
    paragraph = paragraph.trimmed();  // one paragraph of about 270 columns
    find<QTextEdit>("textEdit_Observacao")->setPlainText(paragraph);

    // Broken where the editor wraps at 80 columns, whether or not its page
    // was ever shown.
    auto *tabs = find<QTabWidget>("tabWidget_Resultados");
    for (bool pageShown : {false, true}) {
        if (pageShown) {
            tabs->setCurrentWidget(find<QWidget>("tab_Observacao"));
            // Gives the shown page a moment to be laid out.
            QTest::qWait(20);
        }
        QVERIFY(find<QTextEdit>("textEdit_Observacao")->isVisible() == pageShown);
        QTest::mouseClick(find<QPushButton>("pushButton_GerarPDF"), Qt::LeftButton);
        Medicao saved;
        saved.readHeader(path + ".head");
        const QStringList lines = saved.observacoes().split('\n');
        // Exactly four stored lines, each at most 80 columns and each but the last over 70.
        QVERIFY2(lines.size() == 4, qPrintable(saved.observacoes()));
        for (int i = 0; i < lines.size(); ++i) {
            QVERIFY2(lines[i].trimmed().size() <= 80, qPrintable(lines[i]));
            QVERIFY2(i == lines.size() - 1 || lines[i].size() > 70, qPrintable(lines[i]));
            // Broken between words only: a line ends with its space, the
            // next starts with a whole word.
            QVERIFY2(i == lines.size() - 1 || (lines[i].endsWith(' ') && lines[i + 1].startsWith("palavra")),
                     qPrintable(saved.observacoes()));
        }
        // Removing the breaks gives the paragraph back, plus the trailing space every saved value
        // gets.
        QCOMPARE(saved.observacoes().remove('\n'), paragraph + " ");
    }
    // Line breaks alone are no change: "Salvar" with the same text in one
    // line leaves the wrapped one stored; another text is stored as typed.
    const QByteArray wrapped = readFile(path + ".head");
    // The same words in one line as the wrapped text stored.
    find<QTextEdit>("textEdit_Observacao")->setPlainText(paragraph);
    BoxAnswerer answer("Sim");
    QTest::mouseClick(find<QPushButton>("pushButton_Editar"), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>("pushButton_Editar"), Qt::LeftButton);
    QCOMPARE(readFile(path + ".head"), wrapped);
    find<QTextEdit>("textEdit_Observacao")->setPlainText(paragraph + " fim");
    QTest::mouseClick(find<QPushButton>("pushButton_Editar"), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>("pushButton_Editar"), Qt::LeftButton);
    Medicao saved;
    saved.readHeader(path + ".head");
    // Stored as typed, in one line, plus the trailing space.
    QCOMPARE(saved.observacoes(), paragraph + " fim ");
}

void MedidasTest::reportOfDeletedMeasurementIsRefused()
{
    // Stored first, so it is row Id 2, the one loaded.
    const QString gone = store("GONE", headerFields("sumida", "1"));
    store("KEPT", headerFields("mantida", "2"));
    synchronise();
    clickCell(rowOf(2), 1);
    QSignalSpy requests(viewer.get(), &Medidas::reportRequested);

    // First round: only the .dat is gone. Second round: all three files. Each round the report
    // click must be refused with a single OK box.
    for (const QStringList &removed : {QStringList{".dat"}, QStringList{".head", ".dat", ".hist"}}) {
        for (const QString &ext : removed)
            QFile::remove(gone + ext);
        BoxAnswerer answer("OK");
        QTest::mouseClick(find<QPushButton>("pushButton_GerarPDF"), Qt::LeftButton);
        QCOMPARE(answer.seen.size(), 1);
        QCOMPARE(answer.seen[0].text, QString("Esta medição não existe mais no arquivo do computador."));
        QCOMPARE(answer.seen[0].buttons, QStringList{"OK"});
    }
    QVERIFY(!QFile::exists(gone + ".head"));
    // No report request is emitted in either round.
    QCOMPARE(requests.count(), 0);
    // The refusal is followed by a new listing, which leaves only the kept measurement.
    waitForTable();
    QCOMPARE(columnText(1), QString("mantida"));
}

void MedidasTest::searchAndDateRangeFilterTheTable()
{
    // Dates on three days in a row. "Antônio" and "ANTONIO" sit in different fields.
    store("A", with(with(headerFields("a", "1"), "funcionario_avaliado", "José Antônio"), "data_medicao", "04/03/2024"));
    store("B", with(with(headerFields("b", "2"), "funcionario_avaliado", "Luíza"), "data_medicao", "05/03/2024"));
    store("C", with(with(headerFields("c", "3"), "setor", "Caldeiraria ANTONIO"), "data_medicao", "06/03/2024"));
    synchronise();
    auto *search = edit("lineEdit_Busca");
    QVERIFY(!search->placeholderText().isEmpty());
    auto *from = find<QDateEdit>("dateEdit_De");
    auto *to = find<QDateEdit>("dateEdit_Ate");
    QCOMPARE(from->text().trimmed(), QString());  // empty: no bound
    table()->sortByColumn(1, Qt::AscendingOrder);

    // The search ignores case and accents: "jose ANTONIO" finds "José Antônio".
    QTest::keyClicks(search, "jose ANTONIO");
    QCOMPARE(columnText(1), QString("a"));
    search->clear();
    // "antonio" matches the employee of a and the sector of c.
    QTest::keyClicks(search, "antonio");
    QCOMPARE(columnText(1), QString("a|c"));
    // The from-date hides a, dated the 4th.
    from->setDate(QDate(2024, 3, 5));
    QCOMPARE(columnText(1), QString("c"));
    search->clear();
    QCOMPARE(columnText(1), QString("b|c"));
    to->setDate(QDate(2024, 3, 5));
    // With both bounds on the 5th, only b is left.
    QCOMPARE(columnText(1), QString("b"));
    // A click loads the row shown, whatever the filter hides.
    clickCell(0, 1);
    // Filtered view row 0 is b, so b's Id "2" is loaded.
    QCOMPARE(edit("lineEdit_IdMedicao")->text(), QString("2"));
    // Delete empties a date box; both empty show everything again.
    from->setFocus();
    // Delete and Backspace empty the two date boxes, which removes both bounds.
    QTest::keyClick(from, Qt::Key_Delete);
    QTest::keyClick(to, Qt::Key_Backspace);
    QCOMPARE(columnText(1), QString("a|b|c"));
    QCOMPARE(to->text().trimmed(), QString());
}

void MedidasTest::savedRowShowsItsNewValuesAtOnce()
{
    store("M", headerFields("m", "1"));
    synchronise();
    clickCell(0, 1);
    auto *button = find<QPushButton>("pushButton_Editar");
    BoxAnswerer answer("Sim");
    QTest::mouseClick(button, Qt::LeftButton);
    edit("lineEdit_EmpAvaliada")->setText("Fundição Nova");
    edit("lineEdit_Setor")->setText("Pintura");
    QTest::mouseClick(button, Qt::LeftButton);
    // The table shows the saved values with their trailing space, without a new listing.
    QCOMPARE(table()->model()->index(0, 5).data().toString(), QString("Fundição Nova "));
    QCOMPARE(table()->model()->index(0, 7).data().toString(), QString("Pintura "));
    // ... and the search finds it by its new values.
    QTest::keyClicks(edit("lineEdit_Busca"), "fundicao nova");
    // The search finds the changed row by its new text, written without the accent.
    QCOMPARE(table()->model()->rowCount(), 1);
}

void MedidasTest::saveKeepsAnotherPersonsChange()
{
    const QString path = store("M", headerFields("m", "1"));
    synchronise();
    clickCell(0, 1);
    // Meanwhile another person's save (or a download's stamp) changes other
    // fields in the file.
    Medicao other;
    // Another writer changes the file after the load, in different fields from the ones edited
    // below.
    QVERIFY(other.readHeader(path + ".head"));
    // The values are set in the stored form, with the trailing space.
    other.setFuncionario_avaliado("Pedro ");
    other.setEmpresa_avaliadora("Outra Avaliadora ");
    QVERIFY(other.writeHeader(path + ".head"));

    auto *button = find<QPushButton>("pushButton_Editar");
    BoxAnswerer answer("Sim");
    QTest::mouseClick(button, Qt::LeftButton);
    edit("lineEdit_Setor")->setText("Pintura");
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(answer.seen.size(), 1);  // the save question only
    Medicao saved;
    QVERIFY(saved.readHeader(path + ".head"));
    // The save keeps its own change to setor and the other writer's two fields.
    QCOMPARE(saved.setor(), QString("Pintura "));
    QCOMPARE(saved.funcionario_avaliado(), QString("Pedro "));
    QCOMPARE(saved.empresa_avaliadora(), QString("Outra Avaliadora "));
    // The boxes show the file as it is now.
    QCOMPARE(edit("lineEdit_FuncAvaliado")->text(), QString("Pedro"));
    QCOMPARE(table()->model()->index(0, 6).data().toString(), QString("Pedro "));
    // The report request does not put back what was shown at the load.
    QTest::mouseClick(find<QPushButton>("pushButton_GerarPDF"), Qt::LeftButton);
    // Read again after the report request: the other writer's value is still there.
    QVERIFY(saved.readHeader(path + ".head"));
    QCOMPARE(saved.funcionario_avaliado(), QString("Pedro "));
}

void MedidasTest::sameFieldChangedMeanwhileAsksWhichToKeep_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("kept");
    // The answer button's label chooses whose setor stays in the file.
    QTest::newRow("mine") << "Manter a minha edição" << "Pintura ";
    QTest::newRow("theirs") << "Manter o do arquivo" << "Caldeiraria ";
}

void MedidasTest::sameFieldChangedMeanwhileAsksWhichToKeep()
{
    QFETCH(QString, answer);
    QFETCH(QString, kept);
    const QString path = store("M", headerFields("m", "1"));
    synchronise();
    clickCell(0, 1);
    Medicao other;
    QVERIFY(other.readHeader(path + ".head"));
    // Another writer changes setor, the same field that is edited below.
    other.setSetor("Caldeiraria ");
    QVERIFY(other.writeHeader(path + ".head"));

    auto *button = find<QPushButton>("pushButton_Editar");
    QTest::mouseClick(button, Qt::LeftButton);
    edit("lineEdit_Setor")->setText("Pintura");
    // Responsável técnico is changed only here, so it is no conflict.
    edit("lineEdit_ResponsavelTecnico")->setText("Rui");
    // Answers the save question with "Sim" and the conflict question with the row's choice.
    BoxAnswerer answers({"Sim", answer});
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(answers.seen.size(), 2);  // the save question, then which to keep
    QCOMPARE(answers.seen[1].buttons, (QStringList{"Manter a minha edição", "Manter o do arquivo"}));
    QStringList texts;
    for (const auto &seen : answers.seen)
        texts << seen.text;
    // The conflict question names both values.
    QVERIFY2(texts.join('\n').contains("Caldeiraria") && texts.join('\n').contains("Pintura"), qPrintable(texts.join('\n')));
    Medicao saved;
    QVERIFY(saved.readHeader(path + ".head"));
    QCOMPARE(saved.setor(), kept);
    QCOMPARE(saved.responsavel_tecnico(), QString("Rui "));  // not in conflict: saved
    // No lock file is left after the save.
    QVERIFY(!QFile::exists(path + ".lock"));
}

void MedidasTest::exportCsvWritesTheSamples()
{
    auto *button = find<QPushButton>("pushButton_ExportarCSV");
    // Disabled until a measurement is loaded.
    QVERIFY(!button->isEnabled());
    // Levels with decimals, to see the decimal comma in one CSV form and the point in the other.
    store("M", headerFields("m", "1"), {70.5, 80, 90.25});
    synchronise();
    clickCell(0, 1);
    QVERIFY(button->isEnabled());

    // A Portuguese session: the spreadsheet's form comes first and is taken
    // unless the user chooses the other; a name without extension gets ".csv".
    QTemporaryDir out;
    // The scripted dialog answers with a name that has no extension.
    dialogs.answer(out.filePath("amostras"));
    QTest::mouseClick(button, Qt::LeftButton);
    const ScriptedFileDialogs::Request asked = dialogs.requests.last();
    QCOMPARE(asked.caption, QString("Exportar CSV"));
    // The suggested file is named after the measurement base, in the home folder.
    QCOMPARE(asked.dir, QDir::homePath() + "/M.csv");
    const QStringList filters = asked.filter.split(";;");
    QCOMPARE(filters.size(), 2);
    // The first filter is the one preselected.
    QCOMPARE(asked.selectedFilter, filters[0]);
    const QByteArray excel = readFile(out.filePath("amostras.csv"));
    // The first form starts with the three-byte prefix and writes semicolons and a decimal comma.
    QVERIFY2(excel.startsWith("\xef\xbb\xbf" "amostra_tempo;amostra_pausa;") && excel.contains(";70,5;"), excel.constData());
    // Four CRLF line ends: one header row and one row per sample.
    QCOMPARE(excel.count("\r\n"), 4);
    QVERIFY(find<QStatusBar>("statusbar")->currentMessage().contains(out.filePath("amostras.csv")));

    // The other form, chosen in the dialog.
    dialogs.answer(out.filePath("padrao.csv"));
    dialogs.chooseFilter(filters[1]);
    QTest::mouseClick(button, Qt::LeftButton);
    const QByteArray standard = readFile(out.filePath("padrao.csv"));
    // The second form uses commas and a decimal point and has no prefix.
    QVERIFY2(standard.startsWith("amostra_tempo,amostra_pausa,") && standard.contains(",70.5,"), standard.constData());
    QCOMPARE(standard.count("\r\n"), 4);

    // Cancelled: nothing written.
    QTest::mouseClick(button, Qt::LeftButton);
    // The folder still holds only the two files written above.
    QCOMPARE(filesIn(out.path()), (QStringList{"amostras.csv", "padrao.csv"}));
}

void MedidasTest::datesInTheChosenLanguage()
{
    store("MARCH", with(headerFields("marco", "1"), "data_medicao", "15/03/2024"));
    store("JANUARY", with(headerFields("janeiro", "2"), "data_medicao", "20/01/2024"));
    synchronise();
    auto *delegate = qobject_cast<QStyledItemDelegate *>(table()->itemDelegate());
    QVERIFY(delegate);
    auto shownDates = [&] {
        QStringList shown;
        for (int r = 0; r < table()->model()->rowCount(); ++r) {
            const QModelIndex index = table()->model()->index(r, 2);
            // Read as the view's delegate shows it, with the table's locale.
            shown << delegate->displayText(index.data(), table()->locale());
        }
        return shown;
    };
    // Sorted by date, not by text, whatever the language.
    table()->sortByColumn(2, Qt::AscendingOrder);
    // The C locale of this test would show "15 Mar 2024": the chosen
    // language's form is shown instead, Portuguese here.
    QCOMPARE(shownDates(), (QStringList{"20/01/2024", "15/03/2024"}));

    QTranslator english;
    // The English translation from the application's resources.
    QVERIFY(english.load(":/Translate/ingles.qm"));
    QCoreApplication::installTranslator(&english);
    // Listed again, so the rows are rebuilt under the installed translation.
    synchronise();
    table()->sortByColumn(2, Qt::DescendingOrder);
    const QStringList inEnglish = shownDates();
    // Removed before the comparison, since a failing QCOMPARE returns at once and the translator
    // would still be installed.
    QCoreApplication::removeTranslator(&english);
    QCOMPARE(inEnglish, (QStringList{"03/15/2024", "01/20/2024"}));
}

namespace {

// The known answers' generated measurement, newest in the archive.
QString generatedInto(const QString &archive)
{
    // Returns the written measurement's base path. Its stored results are expected to match their
    // recomputation.
    return Fixtures::writeMeasurement(archive, knownAnswersMeasurement());
}

} // namespace

void MedidasTest::resultsTabSaysWhetherStoredResultsAgree()
{
    const QString base = generatedInto(archive());
    synchronise();
    // The only measurement, so it is row Id 1.
    clickCell(rowOf(1), 1);
    QLabel *nho = find<QLabel>("label_check_nho");
    QCOMPARE(nho->text(), QStringLiteral("confere"));
    auto *tabs = find<QTabWidget>("tabWidget_Resultados");
    tabs->setCurrentWidget(find<QWidget>("tab_Resultados"));
    const QList<QLabel *> labels = tabs->currentWidget()->findChildren<QLabel *>();
    // Waits until the results page is laid out and no label is squeezed.
    QTRY_VERIFY(haveTheirRoom({labels.begin(), labels.end()}));
    QCOMPARE(find<QLabel>("label_check_user")->text(), QStringLiteral("confere"));

    // One stored value altered: its profile says so, and which and by how much.
    QByteArray hist = readFile(base + ".hist");
    // Changes only the first value of the lavg line, which is NHO-01's.
    hist.replace("lavg;84.5;", "lavg;86.0;");
    QVERIFY(writeFile(base + ".hist", hist));
    clickCell(rowOf(1), 1);
    // NHO-01 reports one value that differs, and its tooltip gives the stored and recomputed
    // numbers.
    QCOMPARE(nho->text(), QStringLiteral("diverge (1)"));
    QVERIFY2(nho->toolTip().contains("Lavg [dB]: armazenado 86.0, recalculado 84.5"), qPrintable(nho->toolTip()));
    // The other profiles still match.
    QCOMPARE(find<QLabel>("label_check_nr")->text(), QStringLiteral("confere"));
    // The instrument's numbers stay as they are.
    QCOMPARE(edit("lineEdit_lavg_nho")->text(), QStringLiteral("86.0"));
}

void MedidasTest::excludedStretchesAreRecomputedAndShaded()
{
    const QString base = generatedInto(archive());
    synchronise();
    clickCell(rowOf(1), 1);
    // The chart page is shown and replotted, so that coordToPixel matches its real layout.
    find<QTabWidget>("tabWidget_Resultados")->setCurrentWidget(find<QWidget>("tab_Grafico1"));
    QCustomPlot *history = plot("customPlot_1");
    history->replot();
    auto *recomputed = find<QTableWidget>("tableWidget_Recalculado");
    QCOMPARE(recomputed->item(0, 0)->text(), QStringLiteral("7.8")); // stored NHO-01 dose
    QCOMPARE(recomputed->item(1, 0)->text(), QStringLiteral("7.8")); // nothing excluded yet
    QCOMPARE(history->itemCount(), 0);
    // The panel is shown on request.
    auto *panel = find<QPushButton>("pushButton_Trechos");
    // The exclusion panel is hidden until its button is checked.
    QVERIFY(!panel->isChecked() && !find<QGroupBox>("groupBox_Exclusoes")->isVisible());
    QTest::mouseClick(panel, Qt::LeftButton);
    QVERIFY(find<QGroupBox>("groupBox_Exclusoes")->isVisible());
    // The panel, the chart's profile buttons and both tables get their room.
    QTRY_VERIFY(haveTheirRoom({find<QGroupBox>("groupBox"), find<QTableWidget>("tableWidget_Exclusoes"), recomputed}));

    // A drag across samples 3 to 8 (07:09:00 to 07:19:00, three of them paused) gives the times.
    const int y = history->axisRect()->center().y();
    // Maps a sample index on the x axis to a point at the plot's vertical centre.
    auto px = [&](double key) { return QPoint(int(history->xAxis->coordToPixel(key)), y); };
    // Press, one move with the left button held, and release make a drag from sample 3 to sample
    // 8.
    QTest::mousePress(history, Qt::LeftButton, {}, px(3));
    QMouseEvent move(QEvent::MouseMove, px(8), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(history, &move);
    QTest::mouseRelease(history, Qt::LeftButton, {}, px(8));
    QCOMPARE(find<QTimeEdit>("timeEdit_InicioExclusao")->time(), QTime(7, 9));
    QCOMPARE(find<QTimeEdit>("timeEdit_FimExclusao")->time(), QTime(7, 19));
    // The drag leaves one item on the chart, the selection.
    QCOMPARE(history->itemCount(), 1); // the selection

    // Without a reason nothing is excluded.
    {
        // With no reason typed, the exclude button answers with one OK box and writes no .excl
        // file.
        BoxAnswerer ok("OK");
        QTest::mouseClick(find<QPushButton>("pushButton_ExcluirTrecho"), Qt::LeftButton);
        QTRY_COMPARE(ok.seen.size(), 1);
    }
    QVERIFY(!QFile::exists(base + ".excl"));

    QTest::keyClicks(edit("lineEdit_MotivoExclusao"), QString::fromUtf8("toque no microfone"));
    // Typed slips: backwards through a measurement that does not cross
    // midnight, or a range no sample lies in, exclude nothing.
    auto *from = find<QTimeEdit>("timeEdit_InicioExclusao");
    auto *to = find<QTimeEdit>("timeEdit_FimExclusao");
    // A reversed range and a range with no sample in it are each refused with one box, and no file
    // appears.
    for (const auto &slip : {qMakePair(QTime(7, 19), QTime(7, 9)), qMakePair(QTime(12, 0), QTime(12, 30))}) {
        from->setTime(slip.first);
        to->setTime(slip.second);
        BoxAnswerer ok("OK");
        QTest::mouseClick(find<QPushButton>("pushButton_ExcluirTrecho"), Qt::LeftButton);
        QTRY_COMPARE(ok.seen.size(), 1);
        QVERIFY(!QFile::exists(base + ".excl"));
    }
    from->setTime(QTime(7, 9));
    to->setTime(QTime(7, 19));
    QTest::mouseClick(find<QPushButton>("pushButton_ExcluirTrecho"), Qt::LeftButton);
    // One line per stretch, as start;end;reason; with a plain line end.
    QCOMPARE(readFile(base + ".excl"), QString::fromUtf8("07:09:00;07:19:00;toque no microfone;\n").toUtf8());
    QCOMPARE(find<QTableWidget>("tableWidget_Exclusoes")->rowCount(), 1);
    QCOMPARE(find<QTableWidget>("tableWidget_Exclusoes")->item(0, 2)->text(), QStringLiteral("toque no microfone"));
    // Samples 3 to 8 shaded as one stretch; the dose as the recomputation gives it.
    QCOMPARE(history->itemCount(), 1);
    Medicao m;
    QVERIFY(m.readHeader(base + ".head") && m.readSamples(base + ".dat") && m.readResults(base + ".hist"));
    Recomputation::Options options;
    // The same stretch in seconds of the day: 7×3600+9×60 = 25740 to 7×3600+19×60 = 26340.
    options.exclusions = {{7 * 3600 + 9 * 60, 7 * 3600 + 19 * 60, "x"}};
    // Recomputes from the files directly, to get the numbers the panel should show.
    const Recomputation::Result r = Recomputation::compute(m, m, options);
    // Three samples count as excluded, though the stretch reaches from sample 3 to sample 8.
    QCOMPARE(r.excludedSamples, 3);
    const QString dose = Recomputation::shown(Recomputation::Dose, r.profiles[0].values[Recomputation::Dose]);
    QVERIFY(dose != QLatin1String("7.8"));
    QCOMPARE(recomputed->item(1, 0)->text(), dose);
    QCOMPARE(recomputed->item(0, 0)->text(), QStringLiteral("7.8"));
    // The dose box keeps the stored 7.8. Only the recomputed row changes.
    QCOMPARE(edit("lineEdit_dose_nho")->text(), QStringLiteral("7.8"));
    // The profile shown is the one recomputed.
    QTest::mouseClick(find<QRadioButton>("radioButton_nr"), Qt::LeftButton);
    // NR-15's recomputed dose, with the shading still on the chart.
    QCOMPARE(recomputed->item(1, 0)->text(),
             Recomputation::shown(Recomputation::Dose, r.profiles[1].values[Recomputation::Dose]));
    QCOMPARE(history->itemCount(), 1);

    // Loaded again, the stretch is there, the panel shown; removed, the file
    // goes and the numbers come back.
    QTest::mouseClick(panel, Qt::LeftButton);
    // The panel is unchecked first. Loading a measurement that has a stretch checks it again.
    clickCell(rowOf(1), 1);
    QVERIFY(panel->isChecked());
    QCOMPARE(find<QTableWidget>("tableWidget_Exclusoes")->rowCount(), 1);
    find<QTableWidget>("tableWidget_Exclusoes")->selectRow(0);
    // Removing the last stretch deletes the file and puts the stored numbers back.
    QTest::mouseClick(find<QPushButton>("pushButton_RemoverTrecho"), Qt::LeftButton);
    QVERIFY(!QFile::exists(base + ".excl"));
    QCOMPARE(find<QTableWidget>("tableWidget_Exclusoes")->rowCount(), 0);
    QCOMPARE(recomputed->item(1, 0)->text(), QStringLiteral("7.8"));
    QCOMPARE(history->itemCount(), 0);

    // A file that cannot be read is shown, never written over.
    QVERIFY(writeFile(base + ".excl", "07:09;x;\n"));
    // A .excl line without a readable second time makes the file unreadable.
    clickCell(rowOf(1), 1);
    // Adding stretches is disabled, and the panel's tooltip names the line that failed.
    QVERIFY(!find<QPushButton>("pushButton_ExcluirTrecho")->isEnabled());
    QVERIFY(find<QGroupBox>("groupBox_Exclusoes")->toolTip().contains("line 1"));
    // The unreadable file stays byte for byte as it was.
    QCOMPARE(readFile(base + ".excl"), QByteArray("07:09;x;\n"));
}

// Creates a QApplication, which the widgets need.
QTEST_MAIN(MedidasTest)
#include "tst_medidas.moc"
