/*
 * Tests the main window's measurement table, built from the instrument's header files, and the
 * downloads started from it: one row by clicking its Status cell, or all rows with "Baixar Tudo".
 * init makes an instrument drive, mounts it after a system volume and shows the window so that
 * clicks land on real cells. Helpers read the current QStandardItemModel, write perfil.id and
 * reload profiles, and click a Status cell while a DialogDriver answers the confirmation by button
 * text. Checks look at the archive under Z2registros, stamped header fields, Status texts and
 * status bar messages.
 */
#include "testsupport/dialogdriver.h"
#include "testsupport/filesizelimit.h"
#include "testsupport/instrumentfiles.h"
#include "instrument/instrumentrecords.h"
#include "instrument/instrumentscan.h"
#include "shell/widgets/mainwindow.h"
#include "data/medicao.h"
#include "testsupport/testenv.h"

#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTranslator>
#include <memory>


class RecordsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rowsInReverseNameOrderWithCentredCells();
    void oneClickConnectionAfterManyRebuilds();
    void singleDownloadCopiesAndStampsTheArchiveCopy();
    void singleDownloadNeedsYesAndIgnoresOtherCells();
    void singleDownloadWhenUnplugged();
    void downloadAllCopiesWhatIsMissing();
    void downloadAllWithEmptyInstrument();
    void failedCopiesLeaveRowsToDownload();
    void evaluatorStampedOnlyWhenAProfileWasChosen_data();
    void evaluatorStampedOnlyWhenAProfileWasChosen();
    void datesInTheChosenLanguage();

private:
    // Files on the instrument live in its NVX2200 folder.
    QString inst(const QString &name) const { return drive + "/NVX2200/" + name; }
    // Downloads land in the Z2registros folder of the test environment.
    QString archive(const QString &name) const { return env->path("Z2registros/" + name); }
    // qobject_cast gives null if the view's model is not a QStandardItemModel.
    QStandardItemModel *model() { return qobject_cast<QStandardItemModel *>(window->findChild<QTableView *>("tableView")->model()); }
    // Returns the display texts of one column, top row first.
    QStringList column(int c)
    {
        QStringList out;
        for (int r = 0; r < model()->rowCount(); ++r)
            out << model()->index(r, c).data().toString();
        return out;
    }
    void setEvaluator(const QByteArray &company, const QByteArray &tech1, const QByteArray &tech2)
    {
        // The fields are written exactly as given, so callers add the trailing spaces themselves;
        // loadProfiles makes the window pick them up.
        writeFile(env->path("Z2registros/Perfil/perfil.id"), company + ";" + tech1 + ";" + tech2);
        window->loadProfiles();
    }
    bool clickStatus(int row, const QString &answer);

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<MainWindow> window;
    QString drive;
};

void RecordsTest::init()
{
    env.reset(new TestEnv);
    drive = makeInstrumentDrive(env->path("drive"), "nvx2200_01_00007");
    // Both volumes are valid, ready and writable, with the system volume listed first.
    env->volumes = {MountedVolume{"/", "system", true, true, false}, MountedVolume{drive, "NVX2200", true, true, false}};
    window.reset(new MainWindow(nullptr));
    window->show();  // clicks land on the view's visible cells
    // Waiting for exposure gives the view real geometry, so visualRect points at a clickable spot.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void RecordsTest::cleanup()
{
    window.reset();
    env.reset();
}

// Clicks the Status column of a row and answers the confirmation by button text; returns true only
// if a box titled "Baixar Dado !!" appeared and asked the expected question, so a row that asks
// nothing gives false.
bool RecordsTest::clickStatus(int row, const QString &answer)
{
    QTableView *view = window->findChild<QTableView *>("tableView");
    QString question;
    auto driver = DialogDriver::on<QMessageBox>([&](QMessageBox *box) {
        question = box->text();
        for (QAbstractButton *b : box->buttons())
            if (b->text() == answer)
                b->click();
    }, "Baixar Dado !!");
    // Column 4 is Status, the only cell whose click starts a download.
    const QRect cell = view->visualRect(model()->index(row, 4));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    if (driver->fired())
        return question == QString("Tem certeza que deseja baixar esta medida?");
    return false;
}

void RecordsTest::rowsInReverseNameOrderWithCentredCells()
{
    // Headers are written out of order, so the check below shows that the table sorts by name,
    // descending.
    for (const char *n : {"M003", "M001", "M002"})
        writeFile(inst(QString(n) + ".head"), instrumentHeader(n));
    writeFile(inst("notes.txt"), "not a measurement");
    QDir().mkpath(inst("folder.head"));  // a folder is not a header file

    QVERIFY(window->checkInstrumentConnection());
    QStandardItemModel *m = model();
    QCOMPARE(m->columnCount(), 5);
    QStringList headers;
    for (int c = 0; c < 5; ++c)
        headers << m->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{QString::fromUtf8("Nome da Medição"), "Data", QString::fromUtf8("Horário Inicio"),
                                   QString::fromUtf8("Duração"), "Status"}));
    // M003, M002, M001: reverse name order, independent of the order the files were written in.
    QCOMPARE(column(0), (QStringList{"M003", "M002", "M001"}));
    QCOMPARE(column(1), (QStringList{"10/03/2024", "10/03/2024", "10/03/2024"}));
    // A row not yet downloaded shows dashes in Status plus an icon.
    QCOMPARE(column(4), (QStringList{"------------", "------------", "------------"}));
    for (int r = 0; r < m->rowCount(); ++r)
        for (int c = 0; c < 5; ++c)
            QCOMPARE(m->index(r, c).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignHCenter | Qt::AlignVCenter));
    QVERIFY(!m->index(0, 4).data(Qt::DecorationRole).value<QIcon>().isNull());
    QTableView *view = window->findChild<QTableView *>("tableView");
    QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(view->verticalHeader()->isHidden());
    QCOMPARE(view->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
}

void RecordsTest::oneClickConnectionAfterManyRebuilds()
{
    writeFile(inst("M001.head"), instrumentHeader("M001"));
    QVERIFY(window->checkInstrumentConnection());
    // Five extra rebuilds; if each one added another click handler, a single click would raise
    // several questions.
    for (int i = 0; i < 5; ++i)
        window->refreshInstrumentTable();
    QTableView *view = window->findChild<QTableView *>("tableView");

    // One click, one question.
    int questions = 0;
    // Matches every message box, counts it and answers "Não", so nothing is downloaded.
    auto driver = std::make_unique<DialogDriver>([](QWidget *w) { return qobject_cast<QMessageBox *>(w) != nullptr; },
                                    [&](QWidget *w) {
                                        ++questions;
                                        auto *box = qobject_cast<QMessageBox *>(w);
                                        for (QAbstractButton *b : box->buttons())
                                            if (b->text() == QString::fromUtf8("Não"))
                                                b->click();
                                    });
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(model()->index(0, 4)).center());
    // Exactly one question, whatever the number of rebuilds.
    QCOMPARE(questions, 1);
}

void RecordsTest::singleDownloadCopiesAndStampsTheArchiveCopy()
{
    // The wiring: the clicked row, the evaluator selected in the window, the
    // row's new state. What a download copies and stamps: tst_download.
    writeFile(inst("M001.head"), instrumentHeader("M001"));
    writeFile(inst("M001.dat"), "samples");
    writeFile(inst("M001.hist"), "results");
    writeFile(inst("M002.head"), instrumentHeader("M002"));
    setEvaluator("Acme Ruido ", "Ana Souza ", "Rui Lima ");
    // Selecting technician 2 means the stamp must take the second technician's name.
    window->findChild<QRadioButton *>("radioButton_usuario2")->setChecked(true);
    QVERIFY(window->checkInstrumentConnection());
    QCOMPARE(column(0), (QStringList{"M002", "M001"}));

    // Row 1 is M001, because of the reverse name order.
    QVERIFY(clickStatus(1, QString::fromUtf8("Sim")));
    QCOMPARE(readFile(archive("M001.dat")), QByteArray("samples"));
    QCOMPARE(readFile(archive("M001.hist")), QByteArray("results"));
    // Only the clicked row is copied; M002 stays on the instrument.
    QVERIFY(!QFile::exists(archive("M002.head")));
    // headerField returns the value as stored, with its ';' terminator.
    QCOMPARE(headerField(archive("M001.head"), "empresa_avaliadora"), QString("Acme Ruido ;"));
    QCOMPARE(headerField(archive("M001.head"), "responsavel_tecnico"), QString("Rui Lima ;"));
    // Only the downloaded row turns "Sincronizado".
    QCOMPARE(column(4), (QStringList{"------------", "Sincronizado"}));

    // A synchronised cell does nothing, not even ask.
    QVERIFY(!clickStatus(1, QString::fromUtf8("Sim")));
}

void RecordsTest::singleDownloadNeedsYesAndIgnoresOtherCells()
{
    writeFile(inst("M001.head"), instrumentHeader("M001"));
    QVERIFY(window->checkInstrumentConnection());
    // Answering "Não" still counts as asked, but copies nothing.
    QVERIFY(clickStatus(0, QString::fromUtf8("Não")));
    QVERIFY(!QFile::exists(archive("M001.head")));

    QTableView *view = window->findChild<QTableView *>("tableView");
    // Clicking the name column must raise no box; were one to appear, it would be rejected and the
    // check would fail.
    auto driver = DialogDriver::on<QMessageBox>([](QMessageBox *b) { b->reject(); }, QString());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(model()->index(0, 0)).center());
    // The short wait lets a queued box appear before the check.
    QTest::qWait(50);
    QVERIFY(!driver->fired());
    QVERIFY(!QFile::exists(archive("M001.head")));
}

void RecordsTest::singleDownloadWhenUnplugged()
{
    writeFile(inst("M001.head"), instrumentHeader("M001"));
    QVERIFY(window->checkInstrumentConnection());
    // The instrument is unplugged after the table was built, so the row is still there to click.
    env->volumes = {MountedVolume{"/", "system", true, true, false}};
    QString text;
    auto driver = DialogDriver::on<QMessageBox>([&](QMessageBox *b) {
        text = b->text();
        b->button(QMessageBox::Ok)->click();
    }, "Baixar Dado");
    QTableView *view = window->findChild<QTableView *>("tableView");
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(model()->index(0, 4)).center());
    QVERIFY(driver->fired());
    QCOMPARE(text, QString::fromUtf8("Instrumento desconectado.\nNão é possivel baixar medida"));
    QVERIFY(!QFile::exists(archive("M001.head")));
}

void RecordsTest::downloadAllCopiesWhatIsMissing()
{
    // The wiring: busy box, status bar, flag, the evaluator, the rebuilt
    // table. Which files "Baixar Tudo" copies and stamps: tst_download.
    writeFile(inst("M001.head"), instrumentHeader("M001"));
    writeFile(inst("M001.dat"), "d1");
    writeFile(inst("M001.hist"), "h1");
    writeFile(inst("M002.head"), instrumentHeader("M002"));
    writeFile(inst("M002.dat"), "d2");
    setEvaluator("Acme ", "Ana ", "Rui ");
    QVERIFY(window->checkInstrumentConnection());

    QPointer<QMessageBox> busy;
    // The busy box is looked up after the click returns, by its title and visibility.
    window->findChild<QPushButton *>("pushButton_BaixarTudo")->click();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *b = qobject_cast<QMessageBox *>(w); b && b->windowTitle() == "Baixar todos os dados" && b->isVisible())
            busy = b;
    QVERIFY(busy);
    QCOMPARE(busy->text(), QString::fromUtf8("Download Concluído!!"));
    QCOMPARE(window->findChild<QStatusBar *>("statusBar")->currentMessage(),
             QString("Dados do instrumento foram baixados no computador !!"));
    // The session records that everything was downloaded.
    QVERIFY(window->session().allDownloaded());

    QCOMPARE(readFile(archive("M001.dat")), QByteArray("d1"));
    QCOMPARE(readFile(archive("M001.hist")), QByteArray("h1"));
    QCOMPARE(readFile(archive("M002.dat")), QByteArray("d2"));
    QCOMPARE(headerField(archive("M001.head"), "responsavel_tecnico"), QString("Ana ;"));
    // After the rebuild, both rows read "Sincronizado".
    QCOMPARE(column(4), (QStringList{"Sincronizado", "Sincronizado"}));
    // The success box closes itself within the wait.
    QTRY_VERIFY_WITH_TIMEOUT(busy.isNull(), 5000);
}

void RecordsTest::downloadAllWithEmptyInstrument()
{
    // The drive has no headers, so "Baixar Tudo" has nothing to copy and still reports success.
    QVERIFY(window->checkInstrumentConnection());
    window->findChild<QPushButton *>("pushButton_BaixarTudo")->click();
    QMessageBox *busy = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *b = qobject_cast<QMessageBox *>(w); b && b->windowTitle() == "Baixar todos os dados" && b->isVisible())
            busy = b;
    QVERIFY(busy);
    QCOMPARE(busy->text(), QString::fromUtf8("Download Concluído!!"));
    QVERIFY(window->session().allDownloaded());
    QCOMPARE(model()->rowCount(), 0);

    // Unplugged: only the message, and the table is rebuilt all the same.
    env->volumes.clear();
    QString text;
    auto driver = DialogDriver::on<QMessageBox>([&](QMessageBox *b) {
        text = b->text();
        b->button(QMessageBox::Ok)->click();
    }, "Baixar todos os dados");
    // The earlier busy box carries the same title the new driver watches for, so it is closed
    // first.
    busy->close();
    window->findChild<QPushButton *>("pushButton_BaixarTudo")->click();
    QVERIFY(driver->fired());
    QCOMPARE(text, QString::fromUtf8("Instrumento desconectado.\nNão foi possível baixar dados"));
}

void RecordsTest::failedCopiesLeaveRowsToDownload()
{
#ifdef Q_OS_UNIX
    // What counts as not downloaded: tst_download. Here the window's part.
    writeFile(inst("M001.head"), instrumentHeader("M001"));
    // 8192 bytes is more than the 4096-byte limit set below, so this copy must fail.
    writeFile(inst("M001.dat"), QByteArray(8192, 's'));  // no room for it below
    writeFile(inst("M002.head"), instrumentHeader("M002"));
    QVERIFY(window->checkInstrumentConnection());
    // Boxes of earlier tests may not have clicked themselves away yet.
    const QWidgetList before = QApplication::topLevelWidgets();
    QPointer<QMessageBox> busy;
    {
        // The file size limit only holds inside this block, around the click.
        FileSizeLimit disk(4096);
        QVERIFY(disk.active());
        window->findChild<QPushButton *>("pushButton_BaixarTudo")->click();
    }
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *b = qobject_cast<QMessageBox *>(w); b && !before.contains(w) && b->windowTitle() == "Baixar todos os dados")
            busy = b;
    QVERIFY(busy);
    // Only M001 fails, because its samples exceed the limit; M002 has just a small header.
    QCOMPARE(busy->text(), QString::fromUtf8("Download incompleto!\nMedições que não puderam ser baixadas: 1"));
    QVERIFY(!window->session().allDownloaded());  // so "Deletar Tudo" asks its cautious question
    // M001's header waits for its samples: the row can be downloaded again.
    QCOMPARE(column(0), (QStringList{"M002", "M001"}));
    // M001's row stays not downloaded, so it can be clicked again.
    QCOMPARE(column(4), (QStringList{"Sincronizado", "------------"}));
    // The box waits for the user.
    QTest::qWait(1800);
    QVERIFY(busy && busy->isVisible());
    busy->button(QMessageBox::Ok)->click();

    // A single download that fails says nothing and leaves the row as it was...
    {
        FileSizeLimit disk(4096);
        // The question is asked and answered "Sim", yet the copy fails without any message.
        QVERIFY(clickStatus(1, QString::fromUtf8("Sim")));
    }
    QVERIFY(!QFile::exists(archive("M001.head")));
    QCOMPARE(column(4).last(), QString("------------"));
    // ...and with room it completes.
    QVERIFY(clickStatus(1, QString::fromUtf8("Sim")));
    // With the limit lifted, all 8192 bytes arrive.
    QCOMPARE(readFile(archive("M001.dat")).size(), 8192);
    QCOMPARE(column(4).last(), QString("Sincronizado"));
#else
    QSKIP("needs a per-process file size limit");
#endif
}

void RecordsTest::evaluatorStampedOnlyWhenAProfileWasChosen_data()
{
    // A null QByteArray means no profile file is written at all, which differs from a file of
    // blank fields.
    QTest::addColumn<QByteArray>("profile");  // perfil.id; null: none
    QTest::addColumn<bool>("stamped");
    QTest::newRow("fresh start, no profile file") << QByteArray() << false;
    QTest::newRow("profile of blank fields") << QByteArray("  ;  ;  ") << false;
    QTest::newRow("chosen profile") << QByteArray("Acme ;Ana ;Rui ") << true;
}

void RecordsTest::evaluatorStampedOnlyWhenAProfileWasChosen()
{
    QFETCH(QByteArray, profile);
    QFETCH(bool, stamped);
    // The evaluator the instrument stored, which a wiped instrument loses.
    QByteArray stored[2];
    for (int i = 0; i < 2; ++i) {
        const QByteArray name = "M00" + QByteArray::number(i + 1);
        // Puts non-ASCII single bytes into the instrument's evaluator fields, so the byte-for-byte
        // check below would catch any re-encoding or rewrite.
        stored[i] = instrumentHeader(name).replace("empresa_avaliadora; ;",
                                                   "empresa_avaliadora;Ac\xfastica de Campo Ltda;")
                        .replace("responsavel_tecnico; ;", "responsavel_tecnico;Eng. Jo\xe3o Lima;");
        writeFile(inst(name + ".head"), stored[i]);
        writeFile(inst(name + ".dat"), "samples");
    }
    if (!profile.isNull())
        setEvaluator(profile.split(';')[0], profile.split(';')[1], profile.split(';')[2]);
    const QString note = QString::fromUtf8("Nenhum perfil de avaliador escolhido: as medições mantêm o avaliador "
                                           "gravado no instrumento.");
    auto *status = window->findChild<QStatusBar *>("statusBar");
    QVERIFY(window->checkInstrumentConnection());

    // One measurement, then "Baixar Tudo" for the other; the window says so once each time.
    QVERIFY(clickStatus(1, QString::fromUtf8("Sim")));
    // The note about no chosen profile appears only when nothing is stamped.
    QCOMPARE(status->currentMessage().contains(note), !stamped);
    window->findChild<QPushButton *>("pushButton_BaixarTudo")->click();
    // "Baixar Tudo" puts its success text first; the note must follow it exactly once when nothing
    // is stamped, and not at all otherwise.
    QCOMPARE(status->currentMessage().startsWith("Dados do instrumento foram baixados no computador !!"), true);
    QCOMPARE(status->currentMessage().count(note), stamped ? 0 : 1);
    // Visible boxes are closed so they do not carry over into later slots.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *b = qobject_cast<QMessageBox *>(w); b && b->isVisible())
            b->close();

    for (int i = 0; i < 2; ++i) {
        const QString head = archive(QStringLiteral("M00%1.head").arg(i + 1));
        if (stamped) {
            QCOMPARE(headerField(head, "empresa_avaliadora"), QString("Acme ;"));
            QCOMPARE(headerField(head, "responsavel_tecnico"), QString("Ana ;"));
        } else {
            // Without a chosen profile, the archive copy keeps the instrument's header byte for
            // byte.
            QCOMPARE(readFile(head), stored[i]);  // byte for byte the instrument's
        }
    }
}

void RecordsTest::datesInTheChosenLanguage()
{
    writeFile(inst("M001.head"), instrumentHeader("M001", "15/03/2024"));
    // M002 is given a blank date, which must be shown as it is, not formatted.
    writeFile(inst("M002.head"), instrumentHeader("M002", " "));  // no date: shown as it is
    QVERIFY(window->checkInstrumentConnection());
    // The reverse name order puts M002 first.
    QCOMPARE(column(1), (QStringList{" ", "15/03/2024"}));

    QTranslator english;
    // The English translation comes from the application's resources and must load.
    QVERIFY(english.load(":/Translate/ingles.qm"));
    QCoreApplication::installTranslator(&english);
    // Dates are formatted when the table is built, so it is rebuilt after the translator is
    // installed.
    window->refreshInstrumentTable();
    const QStringList inEnglish = column(1);
    // The translator is removed before the comparison, so a failing check cannot leave it
    // installed.
    QCoreApplication::removeTranslator(&english);
    QCOMPARE(inEnglish, (QStringList{" ", "03/15/2024"}));
}

QTEST_MAIN(RecordsTest)
#include "tst_records.moc"
