/*
 * Drives the main window's language action through a scripted input dialog. Each case starts with
 * an English start-up translator installed and a language file that names the English catalog. It
 * then picks a language or cancels, and checks the stored file, the window's texts and the
 * restarts the test environment recorded. choose captures the dialog's title, label and items
 * before answering, so a case can also check how the dialog itself was worded.
 */
#include "testsupport/dialogdriver.h"
#include "shell/widgets/mainwindow.h"
#include "shell/widgets/startup.h"
#include "testsupport/testenv.h"

#include <QAction>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTranslator>
#include <memory>

// The language action keeps a translator of its own for the whole run, so
// these cases share one process only with each other.
class LanguageActionTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void cancelChangesNothing();
    void namesListedInCurrentLanguage();
    void sameLanguageAgainStillRewritesAndRestarts();
    void failedStoreKeepsTheLanguageAndDoesNotRestart();

private:
    // What the language dialog showed before it was answered.
    struct Answer {
        QString title, label;
        QStringList items;
    };
    Answer choose(MainWindow &w, const QString &choice);

    std::unique_ptr<TestEnv> env;
    QTranslator startup;
};

// The language file and the installed translator both name English, so the window starts in
// English. The --data-dir option applied here is what a restart is expected to pass on again.
void LanguageActionTest::init()
{
    env.reset(new TestEnv);
    QVERIFY(writeFile(env->path("lingua.lg"), ":/Translate/ingles.qm"));
    QVERIFY(startup.load(":/Translate/ingles.qm"));
    QCoreApplication::installTranslator(&startup);
    Startup::applyOptions(Startup::parseOptions({"dosedesk", "--data-dir", env->appDir.path()}));
}

void LanguageActionTest::cleanup()
{
    // The start-up translator is removed after each case because init installs it again.
    QCoreApplication::removeTranslator(&startup);
    env.reset();
}

// A null choice rejects the dialog; otherwise the text is set and the dialog accepted. Only the
// handler fills answer, so empty fields mean the dialog never appeared, which is also logged as a
// warning.
LanguageActionTest::Answer LanguageActionTest::choose(MainWindow &w, const QString &choice)
{
    Answer answer;
    auto driver = DialogDriver::on<QInputDialog>([&](QInputDialog *d) {
        answer = {d->windowTitle(), d->labelText(), d->comboBoxItems()};
        if (choice.isNull()) {
            d->reject();
        } else {
            d->setTextValue(choice);
            d->accept();
        }
    }, QString());
    w.findChild<QAction *>("actionMudar_Idioma")->trigger();
    if (!driver->fired())
        qWarning("language dialog never appeared");
    return answer;
}

void LanguageActionTest::cancelChangesNothing()
{
    MainWindow w(nullptr);
    choose(w, QString());
    // Cancelling must leave the restart list, the stored file and the window's texts as they were.
    QVERIFY(env->processes.restarts.isEmpty());
    QCOMPARE(readFile(env->path("lingua.lg")), QByteArray(":/Translate/ingles.qm"));
    QCOMPARE(w.findChild<QPushButton *>("pushButton_2")->text(), QString("Connect"));
}

void LanguageActionTest::namesListedInCurrentLanguage()
{
    MainWindow w(nullptr);
    // Items are listed in the language in use, English. Choosing Spanish rewrites the file,
    // retranslates the window at once and records exactly one restart with the same program and
    // data directory option.
    const Answer answer = choose(w, "Spanish");
    QCOMPARE(answer.title, QString("Select the Language"));
    QCOMPARE(answer.label, QString("Language"));
    QCOMPARE(answer.items, (QStringList{"Portuguese", "English", "Spanish"}));

    QCOMPARE(readFile(env->path("lingua.lg")), QByteArray(":/Translate/espanhol.qm"));
    // The main window changes at once, its table headers too...
    QCOMPARE(w.findChild<QAction *>("actionSair")->text(), QString("Salir"));
    auto *model = qobject_cast<QStandardItemModel *>(w.findChild<QTableView *>("tableView")->model());
    QVERIFY(model);
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QString("Fecha"));
    // ...and the program restarts itself with the options it was given.
    QCOMPARE(env->processes.restarts.size(), 1);
    QCOMPARE(env->processes.restarts[0].program, QCoreApplication::arguments().first());
    QCOMPARE(env->processes.restarts[0].arguments, (QStringList{"--data-dir", env->appDir.path()}));
}

void LanguageActionTest::sameLanguageAgainStillRewritesAndRestarts()
{
    MainWindow w(nullptr);
    // The file is removed first, so the rewrite below proves the choice is stored even when it
    // matches the language in use.
    QFile::remove(env->path("lingua.lg"));
    const Answer answer = choose(w, "English");  // the language in use
    QCOMPARE(answer.items, (QStringList{"Portuguese", "English", "Spanish"}));
    QCOMPARE(readFile(env->path("lingua.lg")), QByteArray(":/Translate/ingles.qm"));
    QCOMPARE(env->processes.restarts.size(), 1);
    QCOMPARE(w.findChild<QPushButton *>("pushButton_2")->text(), QString("Connect"));

    // The action's translator takes precedence over the start-up one.
    choose(w, "Portuguese");
    QCOMPARE(readFile(env->path("lingua.lg")), QByteArray(":/Translate/portugues.qm"));
    QCOMPARE(env->processes.restarts.size(), 2);
    // The Portuguese catalog is not an identity: it accents the first evaluator.
    QCOMPARE(w.findChild<QRadioButton *>("radioButton_usuario1")->text(), QString::fromUtf8("Usuário 1"));
}

void LanguageActionTest::failedStoreKeepsTheLanguageAndDoesNotRestart()
{
    QVERIFY(QFile::remove(env->path("lingua.lg")));
    // A directory at the file's path makes the write fail. A warning must report it, and neither a
    // restart nor a retranslation may follow.
    QVERIFY(QDir().mkpath(env->path("lingua.lg")));  // cannot be written
    MainWindow w(nullptr);
    QString warning;
    // Clicks OK on the warning so the action can go on past it.
    auto warned = DialogDriver::on<QMessageBox>([&](QMessageBox *b) {
        warning = b->text();
        b->button(QMessageBox::Ok)->click();
    }, QString());
    choose(w, "Spanish");
    QVERIFY(warned->fired());
    QCOMPARE(warning, QString("Could not save the language choice."));
    QVERIFY(env->processes.restarts.isEmpty());
    QCOMPARE(w.findChild<QAction *>("actionSair")->text(), QString("Exit"));
}

QTEST_MAIN(LanguageActionTest)
#include "tst_languageaction.moc"
