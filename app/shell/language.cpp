/*
 * Maps the language picked on the first run to a compiled catalog's resource path, stores that
 * path in the language file and reads it back as its first line. localeOf() turns a catalog path
 * into the locale used for Qt's own texts.
 */
#include "shell/language.h"
#include "platform/localpaths.h"

#include "data/textfile.h"

#include <QFile>
#include <QObject>

namespace Language {

QString portugueseCatalog() { return QStringLiteral(":/Translate/portugues.qm"); }
QString englishCatalog() { return QStringLiteral(":/Translate/ingles.qm"); }
QString spanishCatalog() { return QStringLiteral(":/Translate/espanhol.qm"); }

// The match is exact, so any other text, including a differently spelled choice, gives Portuguese.
QString catalogForFirstRunChoice(const QString &choice)
{
    if (choice == QStringLiteral("Español"))
        return spanishCatalog();
    if (choice == QStringLiteral("English"))
        return englishCatalog();
    return portugueseCatalog();
}

bool isStored()
{
    return QFile::exists(LocalPaths::languageFile());
}

QString storedCatalog()
{
    return TextFile::readLines(LocalPaths::languageFile()).value(0);
}

bool store(const QString &catalog)
{
    return TextFile::write(LocalPaths::languageFile(), catalog);
}

// The catalog is compared with the exact resource paths, so an empty or unknown stored path gives
// Portuguese.
QLocale localeOf(const QString &catalog)
{
    if (catalog == englishCatalog())
        return QLocale(QLocale::English, QLocale::UnitedStates);
    if (catalog == spanishCatalog())
        return QLocale(QLocale::Spanish, QLocale::Spain);
    return QLocale(QLocale::Portuguese, QLocale::Brazil);
}

QString storeFailedText()
{
    return QObject::tr("Não foi possível salvar a escolha do idioma.");
}

} // namespace Language
