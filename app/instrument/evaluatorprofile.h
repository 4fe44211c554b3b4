#pragma once
#include <QString>
#include <QStringList>

// perfil.id: one line "company;technician 1;technician 2", each value as
// saved by the profile dialog, which appends one space so that none is empty.
namespace EvaluatorProfile {

// The first line split at ";" with empty parts skipped. False when the file
// does not exist or cannot be read.
bool read(const QString &path, QStringList *parts);

// Whether a profile value may hold text: not with ";", which separates the
// file's fields (the rest would become the next field: a company "Silva;
// Souza" would make "Souza" technician 1), nor with a line break, which ends
// the one line the file is read from.
bool isStorableValue(const QString &text);
// Why the dialog refused a text (the dialog's message).
QString refusalReason();

// Writes the three values, each followed by one space, separated by ";",
// with no line end. The old file stays when writing fails, and when a value
// is not storable (nothing is written then).
bool save(const QString &path, const QString &company, const QString &technician1, const QString &technician2);

// A stored value as the dialog shows it: without the one space saving adds,
// so that saving unchanged values rewrites the same bytes.
QString editableValue(const QString &stored);

// Whether the parts read name an evaluator: some company or technician that
// is not blank. A fresh install's profile ("  ;  ;  ") names none, and a
// download then keeps the evaluator the instrument stored.
bool isChosen(const QStringList &parts);

} // namespace EvaluatorProfile
