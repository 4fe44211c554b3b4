/*
 * Checks the committed translation catalogs against what the sources and forms hold right now.
 * initTestCase runs the catalog update script into a temporary file and parses it with readCatalog
 * into the extracted map, which every later test compares against. readCatalog also parses each
 * committed catalog into the same map keyed by (context, source). The data-driven tests run once
 * per catalog to find missing, stale and untranslated messages. A Portuguese test pins the few
 * wordings that differ from their source, and a last test loads the compiled catalogs from
 * resources through QTranslator.
 */
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

// The three catalogs must carry every message the sources and forms hold,
// each with its English and Spanish text, except those left empty on purpose.
namespace {

// One parsed message: its translation text, and whether the translation element was marked
// unfinished, or obsolete or vanished (both of which count as obsolete).
struct Message {
    QString translation;
    bool unfinished = false;
    bool obsolete = false;
};
using Catalog = QMap<QPair<QString, QString>, Message>;  // (context, source)

// Streams the XML catalog into a map keyed by (context name, source text). A file that is missing
// or cannot be opened yields an empty map rather than a failure, so every extracted message then
// shows up as missing. Entries are inserted at each closing message tag, so a later message with
// the same context and source overwrites the earlier one.
Catalog readCatalog(const QString &path)
{
    Catalog out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QXmlStreamReader xml(&f);
    // context carries over from a context's name element to all of its messages, while source and
    // msg are reset at each message start so no field leaks from the previous message.
    QString context, source;
    Message msg;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("name")) {
                context = xml.readElementText();
            } else if (xml.name() == QLatin1String("message")) {
                source.clear();
                msg = Message();
            } else if (xml.name() == QLatin1String("source")) {
                source = xml.readElementText();
            } else if (xml.name() == QLatin1String("translation")) {
                // A translation with no type attribute gives an empty string here, which leaves
                // both flags false and so counts as a finished translation.
                const QString type = xml.attributes().value("type").toString();
                msg.unfinished = type == QLatin1String("unfinished");
                msg.obsolete = type == QLatin1String("obsolete") || type == QLatin1String("vanished");
                msg.translation = xml.readElementText();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            // Only the closing message tag commits the entry, so source and translation have both
            // been read by then, in whatever order they appear inside the message.
            out.insert({context, source}, msg);
        }
    }
    return out;
}

// Directory of the committed catalogs, built from the source-tree path the build passes in. A
// catalog name and extension are appended directly, e.g. tsDir + "ingles" + ".ts".
const QString tsDir = QStringLiteral(DOSEDESK_SOURCE_DIR "/app/resources/translations/");

// Messages whose translation stays empty, so that the source shows.
bool emptyByDesign(const QString &catalog, const QString &context, const QString &source)
{
    // The standard designations in the about form stay empty in all three catalogs, and so does
    // the Status title in the main window.
    static const QSet<QString> standards{"IEC 61260-1:2014", "IEC 61252:2002", "IEC 60651:1979",
                                         "ANSI S1.25:1991 R7", "NHO 01:2011", "NR-15"};
    if (context == "MainWindow" && source == "Status")
        return true;
    if (context == "sobre" && standards.contains(source))
        return true;
    // The instrument's name and description are empty by design only outside the Portuguese
    // catalog. In Portuguese this returns false, so a non-empty translation is allowed there.
    if (catalog != "portugues" && context == "sobre"
        && (source == "NVX - 2200" || source == QString::fromUtf8("Audiodosímetro")))
        return true;
    return false;
}

} // namespace

// Test fixture whose extracted map is filled once and shared by all the per-catalog tests.
class CatalogsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everySourceTextIsInEveryCatalog_data();
    void everySourceTextIsInEveryCatalog();
    void translationsPresentUnlessEmptyByDesign_data();
    void translationsPresentUnlessEmptyByDesign();
    void portugueseChanges();
    void compiledCatalogsAreEmbedded();

private:
    // Filled once by initTestCase and only read afterwards by every test that compares catalogs.
    Catalog extracted;
};

// Runs the update script through bash, with LUPDATE set to the lupdate binary the build
// configured, and writes to a temporary file so the committed catalogs are not touched. The
// catalog is parsed before tmp goes out of scope and deletes it. A failure is reported through the
// two-minute timeout or the script's stderr.
void CatalogsTest::initTestCase()
{
    QTemporaryDir tmp;
    const QString out = tmp.path() + "/extracted.ts";
    QProcess lupdate;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LUPDATE", LUPDATE_EXECUTABLE);
    lupdate.setProcessEnvironment(env);
    lupdate.start("bash", {DOSEDESK_SOURCE_DIR "/scripts/update-catalogs", "--to", out});
    QVERIFY(lupdate.waitForFinished(120000));
    QVERIFY2(lupdate.exitCode() == 0, lupdate.readAllStandardError().constData());
    extracted = readCatalog(out);
    // More than 50 messages is a floor: an extraction that runs but finds almost nothing fails
    // here instead of making every committed message look stale.
    QVERIFY(extracted.size() > 50);
}

// One row per catalog, and each row name is also the catalog's file stem.
void CatalogsTest::everySourceTextIsInEveryCatalog_data()
{
    QTest::addColumn<QString>("catalog");
    for (const char *name : {"portugues", "ingles", "espanhol"})
        QTest::newRow(name) << QString(name);
}

// A message counts as missing when the committed catalog lacks it or holds it only as obsolete. A
// committed message absent from the fresh extraction is stale, whether obsolete or not. Both lists
// are built in full before asserting, so one failure reports every offending key.
void CatalogsTest::everySourceTextIsInEveryCatalog()
{
    QFETCH(QString, catalog);
    const Catalog committed = readCatalog(tsDir + catalog + ".ts");
    QStringList missing, stale;
    for (auto it = extracted.cbegin(); it != extracted.cend(); ++it)
        if (!committed.contains(it.key()) || committed[it.key()].obsolete)
            missing << it.key().first + ": " + it.key().second;
    for (auto it = committed.cbegin(); it != committed.cend(); ++it)
        if (!extracted.contains(it.key()))
            stale << it.key().first + ": " + it.key().second;
    QVERIFY2(missing.isEmpty(), qPrintable("run scripts/update-catalogs; missing:\n" + missing.join('\n')));
    QVERIFY2(stale.isEmpty(), qPrintable("run scripts/update-catalogs; no longer in the sources:\n" + stale.join('\n')));

    // Every committed context must be one of these form classes or QObject, so a message filed
    // under any other context fails with that context's name.
    const QSet<QString> contexts{"MainWindow", "Medidas", "Config", "Perfil", "sobre", "QObject"};
    for (auto it = committed.cbegin(); it != committed.cend(); ++it)
        QVERIFY2(contexts.contains(it.key().first), qPrintable(it.key().first));
}

void CatalogsTest::translationsPresentUnlessEmptyByDesign_data()
{
    // Reuses the same three rows so both tests cover the same catalogs.
    everySourceTextIsInEveryCatalog_data();
}

// Messages that emptyByDesign names must have an empty translation in that catalog. Every other
// message needs finished, non-empty text, except in the Portuguese catalog, where an empty or
// unfinished entry passes because the source then shows as is.
void CatalogsTest::translationsPresentUnlessEmptyByDesign()
{
    QFETCH(QString, catalog);
    const Catalog committed = readCatalog(tsDir + catalog + ".ts");
    QStringList untranslated, unexpected;
    for (auto it = committed.cbegin(); it != committed.cend(); ++it) {
        const bool empty = it->translation.isEmpty();
        if (emptyByDesign(catalog, it.key().first, it.key().second)) {
            if (!empty)
                unexpected << it.key().first + ": " + it.key().second;
        } else if (catalog != "portugues" && (empty || it->unfinished)) {
            untranslated << it.key().first + ": " + it.key().second;
        }
    }
    QVERIFY2(untranslated.isEmpty(), qPrintable("no translation:\n" + untranslated.join('\n')));
    QVERIFY2(unexpected.isEmpty(), qPrintable("must stay empty:\n" + unexpected.join('\n')));
}

// Pins the Portuguese entries whose translation differs from their source, then requires every
// other non-empty Portuguese translation to equal its source exactly.
void CatalogsTest::portugueseChanges()
{
    const Catalog pt = readCatalog(tsDir + "portugues.ts");
    const QList<std::array<const char *, 3>> changes{
        {"MainWindow", "Dados deletados !!", "Dados deletados !"},
        {"MainWindow", "Dados deletados!", "Dados deletados !"},
        {"MainWindow", "Procurando e conectando com o instrumento...", "Procurando e conectando com o instrumento ..."},
        {"MainWindow", "Tem certeza que quer deletar todos os arquivos do equipamento?",
         "Tem certeza que quer deletar todos os arquivos do dispositivo?"},
        {"MainWindow", "Usuario 1", "Usuário 1"},
        {"Perfil", "Cadastro de Perfil", "Alterar Perfil"},
        {"MainWindow", "Erro na inicialização da aplicação - erro: Run Application",
         "Erro na atualização do Firmware - erro: Run Application"},
    };
    int checked = 0;
    for (const auto &c : changes) {
        // The source is converted from UTF-8 so that accented keys match the text parsed from the
        // XML.
        const auto key = qMakePair(QString(c[0]), QString::fromUtf8(c[1]));
        if (!pt.contains(key))
            continue;  // not in the sources yet
        QCOMPARE(pt[key].translation, QString::fromUtf8(c[2]));
        ++checked;
    }
    // With seven listed changes, five absent keys still leave two checked and the test passes; a
    // sixth absent key fails it, so the check cannot pass vacuously.
    QVERIFY(checked >= 2);
    // Everything else reads as its source.
    for (auto it = pt.cbegin(); it != pt.cend(); ++it) {
        // changed marks the keys already compared above. An empty translation is also exempt,
        // because the source text then shows.
        bool changed = false;
        for (const auto &c : changes)
            changed |= it.key().first == c[0] && it.key().second == QString::fromUtf8(c[1]);
        if (!changed && !it->translation.isEmpty())
            QCOMPARE(it->translation, it.key().second);
    }
}

// Loads each compiled catalog from the resource path the application uses. It checks one known
// translation, which is accented in Portuguese and reworded in English and Spanish. It also checks
// that the Status title comes back empty, in line with emptyByDesign.
void CatalogsTest::compiledCatalogsAreEmbedded()
{
    const QList<std::array<const char *, 2>> expectations{
        {":/Translate/portugues.qm", "Usuário 1"},
        {":/Translate/ingles.qm", "User 1"},
        {":/Translate/espanhol.qm", "Usuario 1"},
    };
    for (const auto &e : expectations) {
        QTranslator t;
        QVERIFY2(t.load(e[0]), e[0]);
        QCOMPARE(t.translate("MainWindow", "Usuario 1"), QString::fromUtf8(e[1]));
        QVERIFY(t.translate("MainWindow", "Status").isEmpty());
    }
}

QTEST_MAIN(CatalogsTest)
#include "tst_catalogs.moc"
