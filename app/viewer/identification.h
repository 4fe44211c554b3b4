#pragma once
#include "data/medicao.h"

#include <QPair>
#include <QString>
#include <QVector>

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

// The six values an identification save may change, in this order.
enum Field {
    EmpresaAvaliadora,
    ResponsavelTecnico,
    EmpresaAvaliada,
    FuncionarioAvaliado,
    Setor,
    Observacoes,
    FieldCount
};
// The header field behind each, and its key ("setor").
Medicao::HeaderField headerField(Field field);
QString key(Field field);
// The field of a key, or FieldCount.
Field fieldOfKey(const QString &key);

// The six values, each as shown (without the stored trailing space).
struct Values
{
    QString value[FieldCount];
    QString &operator[](Field field) { return value[field]; }
    const QString &operator[](Field field) const { return value[field]; }
};
// What a record's header holds, as shown.
Values shownValues(const Medicao &record);
Values values(const Fields &fields, const QString &observations);

// Whether two shown values of a field are the same: observations are
// compared without their line breaks, so that re-wrapping them (the report
// request stores them broken at the displayed lines) alone is no change.
bool same(Field field, const QString &a, const QString &b);

// Whether a value can be stored in the field: isStorableValue() for the
// five single-line ones; the observations, the last entry, may hold ";" and
// line breaks.
bool isStorable(Field field, const QString &value);

// The same field changed by this edit and, differently, in the file since
// the measurement was loaded.
struct Conflict
{
    Field field;
    QString onDisk;  // as shown
    QString edited;
};

struct SaveResult
{
    enum Status {
        Saved,       // the changed fields were written
        Unchanged,   // the edit changed nothing: nothing written
        Conflicts,   // nothing written; see conflicts
        Gone,        // the header file is not there
        Unreadable,  // it is there but cannot be read: left alone
        Locked,      // its lock could not be had (error says why)
        Refused,     // a changed value is not storable (isStorable): nothing written
        WriteFailed,
    };
    Status status = Unchanged;
    QVector<Conflict> conflicts;
    QString error;
    bool ok() const { return status == Saved || status == Unchanged; }
};

// Saves an identification edit: under the measurement's lock it reads the
// header as it is on disk now, sets only the fields that `edited` changes
// against `loaded` (what was shown when the measurement was loaded), and
// rewrites the file; every other field stays as the file has it, so an
// evaluator stamp or another person's edit of another field made meanwhile
// is kept. A field changed both here and, differently, in the file is a
// conflict: nothing is written and the caller decides (keeping the edit:
// loaded[field] = onDisk; keeping the file's: edited[field] = onDisk) and
// saves again. record holds the header as it is afterwards.
SaveResult save(Medicao &record, const QString &headPath, const Values &loaded, const Values &edited);

} // namespace Identification
