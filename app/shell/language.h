#pragma once
#include <QLocale>
#include <QString>

// The interface language: the compiled catalog whose path lingua.lg holds.
namespace Language {

QString portugueseCatalog();  // ":/Translate/portugues.qm"
QString englishCatalog();     // ":/Translate/ingles.qm"
QString spanishCatalog();     // ":/Translate/espanhol.qm"

// The first-run choices are shown in their own language, untranslated.
// "Español" and "English" map to their catalogs; anything else to Portuguese.
QString catalogForFirstRunChoice(const QString &choice);

// lingua.lg absent means a first run.
bool isStored();
// The first line of lingua.lg, without its line end; empty when unreadable.
QString storedCatalog();
// Writes catalog as the whole content of lingua.lg, with no line end.
// Returns false when the file cannot be written.
bool store(const QString &catalog);
// What the user is told when store() failed (translated, context QObject).
QString storeFailedText();

// The locale of a catalog's language, for Qt's own catalogs (the file
// dialog's buttons and labels): Brazilian Portuguese, English or Spanish.
// Anything that is not one of the three catalogs shows the Portuguese source
// texts, and gets Portuguese.
QLocale localeOf(const QString &catalog);

} // namespace Language
