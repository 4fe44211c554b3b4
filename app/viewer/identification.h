#pragma once
#include <QPair>
#include <QString>

class Medicao;

// The identification that the viewer shows and writes back into a header.
//
// Written values carry one trailing space so that none is ever empty (the
// header reader drops empty fields). The viewer shows them without that space
// and appends it again on saving, so saving what is shown writes the same
// bytes however often it is repeated.
namespace Identification {

// The five values the user may edit, as shown in their boxes.
struct Fields
{
    QString empresaAvaliadora;
    QString responsavelTecnico;
    QString empresaAvaliada;
    QString funcionarioAvaliado;
    QString setor;
};

// Whether a one-line header value may hold text: not with ";", which
// separates a header line's fields (the rest would read back as another
// field), nor with a line break, which ends the entry. The identification
// boxes refuse what this refuses, and so does save().
bool isStorableValue(const QString &text);
// Why a box refused a text (the viewer's message).
QString refusalReason();

// A stored value as shown: without one trailing space, where it has one.
QString shown(const QString &stored);
// A shown or typed value as stored: followed by one space.
QString stored(const QString &typed);

// The work shift "8:0" as its two parts; a value without ":" has an empty
// second part.
QPair<QString, QString> workShift(const QString &jornada);

// The labels of the Usuário profile's weighting codes ("s" -> "Lenta (S)",
// "c" -> "C"); an empty string for any other code.
QString timeWeightingLabel(const QString &code);
QString frequencyWeightingLabel(const QString &code);

// Reads headPath into record, so that every other field is the file's, sets
// the five values and the observations, and rewrites the file. False, with
// nothing written, when the header is gone or cannot be read, or when one of
// the five values is not storable; false also when writing failed.
bool save(Medicao &record, const QString &headPath, const Fields &fields,
          const QString &observations);

} // namespace Identification
