/*
 * Maps the header values of a Medicao to the six editable identification fields and writes an edit
 * back. A value is stored with one trailing space (stored()) and shown without it (shown()). The
 * fixed table in headerField() links each Field to its header index, and key(), fieldOfKey() and
 * shownValues() all go through it. save() works out which fields the user changed by comparing
 * edited with loaded. It then takes the measurement lock and re-reads the header from disk. If the
 * disk value differs from both, it reports a conflict; otherwise it sets only the changed fields
 * and rewrites the file.
 */
#include "viewer/identification.h"

#include "data/measurementfileset.h"
#include "data/measurementlock.h"
#include "data/medicao.h"
#include "data/textfile.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace Identification {

bool isStorableValue(const QString &text)
{
    return TextFile::isFieldText(text);
}

QString refusalReason()
{
    return QCoreApplication::translate(
        "Medidas", "O caractere \";\" não é aceito: ele separa os campos do arquivo da medição.");
}

QString shown(const QString &stored)
{
    // Only one trailing space is removed, so a value the user typed with its own trailing space
    // survives the round trip: stored "a  " is shown as "a ", which is stored again as "a  ".
    return stored.endsWith(QLatin1Char(' ')) ? stored.left(stored.size() - 1) : stored;
}

QString stored(const QString &typed)
{
    return typed + QLatin1Char(' ');
}

QPair<QString, QString> workShift(const QString &jornada)
{
    // Empty parts are skipped. So "8:0" gives ("8", "0"), while ":30" gives ("30", "") because the
    // empty first part is dropped. value() supplies an empty string for any missing part.
    const QStringList parts = jornada.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return {parts.value(0), parts.value(1)};
}

QString timeWeightingLabel(const QString &code)
{
    // The viewer's messages, shown in its tabs.
    if (code == QLatin1String("f"))
        return QCoreApplication::translate("Medidas", "Rápida (F)");
    if (code == QLatin1String("s"))
        return QCoreApplication::translate("Medidas", "Lenta (S)");
    if (code == QLatin1String("i"))
        return QCoreApplication::translate("Medidas", "Impulso (I)");
    return QString();
}

QString frequencyWeightingLabel(const QString &code)
{
    // Only the lower-case codes are recognised: "A" gets an empty label.
    if (code == QLatin1String("a") || code == QLatin1String("c") || code == QLatin1String("z"))
        return code.toUpper();
    return QString();
}

Medicao::HeaderField headerField(Field field)
{
    // The table is indexed by Field, so its entries must follow the enum order. field must be
    // below FieldCount.
    static const Medicao::HeaderField fields[FieldCount] = {
        Medicao::H_empresa_avaliadora, Medicao::H_responsavel_tecnico, Medicao::H_empresa_avaliada,
        Medicao::H_funcionario_avaliado, Medicao::H_setor, Medicao::H_observacoes};
    return fields[field];
}

QString key(Field field)
{
    return Medicao::headerKeys().at(headerField(field));
}

Field fieldOfKey(const QString &name)
{
    // Linear search over the six keys. An unknown name returns FieldCount, which must not be
    // passed back to headerField() or key().
    for (int f = 0; f < FieldCount; ++f) {
        if (key(Field(f)) == name)
            return Field(f);
    }
    return FieldCount;
}

Values shownValues(const Medicao &record)
{
    const QStringList header = record.headerValues();
    Values out;
    for (int f = 0; f < FieldCount; ++f)
        out.value[f] = shown(header.at(headerField(Field(f))));
    return out;
}

Values values(const Fields &fields, const QString &observations)
{
    Values out;
    out[EmpresaAvaliadora] = fields.empresaAvaliadora;
    out[ResponsavelTecnico] = fields.responsavelTecnico;
    out[EmpresaAvaliada] = fields.empresaAvaliada;
    out[FuncionarioAvaliado] = fields.funcionarioAvaliado;
    out[Setor] = fields.setor;
    out[Observacoes] = observations;
    return out;
}

bool same(Field field, const QString &a, const QString &b)
{
    if (field != Observacoes)
        return a == b;
    QString x = a, y = b;
    // Line breaks are removed, not turned into spaces. So "a\nb" equals "ab" but not "a b".
    x.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    y.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    return x == y;
}

bool isStorable(Field field, const QString &value)
{
    return field == Observacoes || isStorableValue(value);
}

SaveResult save(Medicao &record, const QString &headPath, const Values &loaded, const Values &edited)
{
    SaveResult result;
    // A ";" would shift the fields after it when the header is read again.
    for (int f = 0; f < FieldCount; ++f) {
        // Only changed values are checked, so a loaded value that already holds ";" can be saved
        // again unchanged.
        if (!same(Field(f), edited[Field(f)], loaded[Field(f)]) && !isStorable(Field(f), edited[Field(f)])) {
            result.status = SaveResult::Refused;
            return result;
        }
    }
    const QFileInfo head(headPath);
    MeasurementLock lock(MeasurementFileSet::inFolder(head.path(), head.fileName()));
    // A header that is gone is not brought back by its lock.
    if (!QFileInfo(headPath).isFile()) {
        result.status = SaveResult::Gone;
        return result;
    }
    if (!lock.acquire()) {
        result.status = SaveResult::Locked;
        result.error = lock.errorString();
        return result;
    }
    // A header that is gone, or that cannot be read, is left as it is:
    // writing it from a cleared record would lose every other field.
    if (!QFileInfo(headPath).isFile()) {
        result.status = SaveResult::Gone;
        return result;
    }
    // readHeader() replaces the record's header with what is on disk now. This is why record
    // reflects the file even when save() stops on a conflict.
    if (!record.readHeader(headPath)) {
        result.status = SaveResult::Unreadable;
        return result;
    }
    const Values disk = shownValues(record);
    bool changes = false;
    for (int f = 0; f < FieldCount; ++f) {
        const Field field = Field(f);
        if (same(field, edited[field], loaded[field]))
            continue;  // not changed by this edit: the file's value stays
        // This is a three-way test. With loaded "A" and edited "B": disk "C" is a conflict, disk
        // "A" is the user's change alone, and disk "B" means someone made the same change, which
        // is no conflict.
        if (!same(field, disk[field], loaded[field]) && !same(field, disk[field], edited[field]))
            result.conflicts.append({field, disk[field], edited[field]});
        // Set even when the disk already holds the edited value, so that case still rewrites the
        // file and reports Saved.
        changes = true;
    }
    if (!result.conflicts.isEmpty()) {
        result.status = SaveResult::Conflicts;
        return result;
    }
    // Nothing was changed by this edit: status stays at its default, Unchanged, and nothing is
    // written.
    if (!changes)
        return result;
    for (int f = 0; f < FieldCount; ++f) {
        const Field field = Field(f);
        if (!same(field, edited[field], loaded[field]))
            record.setHeaderValue(headerField(field), stored(edited[field]));
    }
    // writeHeader() writes the whole record. Fields this edit left alone therefore keep the values
    // just re-read from disk, not the ones that were loaded.
    if (!record.writeHeader(headPath)) {
        result.status = SaveResult::WriteFailed;
        return result;
    }
    result.status = SaveResult::Saved;
    return result;
}

} // namespace Identification
