// identify BASEPATH [--set FIELD=VALUE]...: the viewer's identification save.
#include "cli/command.h"
#include "cli/inputfile.h"
#include "cli/json.h"

#include "data/measurementfileset.h"
#include "data/medicao.h"
#include "viewer/identification.h"

namespace {

// Repeatable: parser.values(kSet) returns every occurrence in command-line order, and the later
// loop applies them to edited in that order, so when one field is given twice the last value wins.
const QCommandLineOption kSet(QStringLiteral("set"), QString(), QStringLiteral("FIELD=VALUE"));

void identifyOptions(QCommandLineParser &parser)
{
    parser.addOption(kSet);
}

// Walks the Field values from 0 up to but not including FieldCount, which runIdentify also uses as
// its "no such field" result, to list the accepted keys in the usage message.
QStringList fieldKeys()
{
    QStringList keys;
    for (int f = 0; f < Identification::FieldCount; ++f)
        keys << Identification::key(Identification::Field(f));
    return keys;
}

int runIdentify(const QCommandLineParser &parser)
{
    using namespace Identification;
    const QString cmd = QStringLiteral("identify");
    const QStringList args = parser.positionalArguments();
    if (args.size() != 1)
        return usageError(cmd, QStringLiteral("expects one BASEPATH"));

    // Every value is checked before anything is read or written.
    QVector<QPair<Field, QString>> sets;
    for (const QString &set : parser.values(kSet)) {
        const int eq = set.indexOf(QLatin1Char('='));
        // Splits at the first '=': "setor=A=B" gives field setor and value "A=B". eq must be above
        // 0, so "=x" (eq 0) and text without '=' (eq -1) both fall to FieldCount and the usage
        // error.
        const Field field = eq > 0 ? fieldOfKey(set.left(eq)) : FieldCount;
        if (field == FieldCount)
            return usageError(cmd, QStringLiteral("--set needs FIELD=VALUE with FIELD one of %1: %2")
                                       .arg(fieldKeys().join(QStringLiteral(", ")), set));
        const QString value = set.mid(eq + 1);
        // Every --set is vetted before the header is opened, so one bad value among several
        // rejects the whole command and none of the others is written.
        if (!isStorable(field, value))
            return usageError(cmd, QStringLiteral("%1 cannot hold \";\" or a line break: %2").arg(key(field), value));
        sets.append({field, value});
    }

    // nativeBasePath drops a measurement file extension the user typed, so naming the base or one
    // of its files opens the same header, using the argument's raw bytes.
    const InputFile head(nativeBasePath(args.first()) + MeasurementFileSet::headerExtension);
    if (!head.ok()) {
        printError(cmd, head.error());
        return ExitInput;
    }
    // The header is read even without --set, since the output always prints it.
    Medicao record;
    if (!record.readHeader(head.path())) {
        printError(cmd, QStringLiteral("cannot read %1").arg(head.path()));
        return ExitInput;
    }
    // What this command changes is measured against the header as read here;
    // the save applies it to the header as it is when the lock is had.
    const Values loaded = shownValues(record);
    Values edited = loaded;
    for (const auto &set : qAsConst(sets))
        edited[set.first] = set.second;

    // Without --set no save is attempted and the output is the header as read.
    if (!sets.isEmpty()) {
        const SaveResult result = save(record, head.path(), loaded, edited);
        switch (result.status) {
        case SaveResult::Saved:
        case SaveResult::Unchanged:
            break;
        // Each conflicting field is named by its key, and the command exits with ExitConflict
        // rather than an input or output code.
        case SaveResult::Conflicts: {
            QStringList fields;
            for (const Conflict &c : result.conflicts)
                fields << key(c.field);
            printError(cmd, QStringLiteral("changed in %1 since it was read: %2; nothing written")
                                .arg(head.path(), fields.join(QStringLiteral(", "))));
            return ExitConflict;
        }
        // The header vanished or could not be read at save time; reported like a header missing at
        // the start.
        case SaveResult::Gone:
        case SaveResult::Unreadable:
            printError(cmd, QStringLiteral("cannot read %1").arg(head.path()));
            return ExitInput;
        case SaveResult::Refused:  // checked above already
            return usageError(cmd, QStringLiteral("a value cannot be stored"));
        case SaveResult::Locked:
            // result.error already holds the message about the lock, printed as is.
            printError(cmd, result.error);
            return ExitOutput;
        case SaveResult::WriteFailed:
            printError(cmd, QStringLiteral("cannot write %1").arg(head.path()));
            return ExitOutput;
        }
    }

    // Saved and Unchanged both end here; the document has one key, cabecalho, holding record's
    // header fields in file order.
    JsonObject doc;
    doc.add(QStringLiteral("cabecalho"), headerJson(record));
    printOut(doc.toJson());
    return ExitOk;
}

} // namespace

extern const Command identifyCommand = {
    "identify", "BASEPATH [--set FIELD=VALUE]...",
    "change a measurement's identification, as the viewer's \"Salvar\" does",
    "Sets identification fields of BASEPATH.head with the viewer's own save and\n"
    "prints the resulting header as dump prints it (\"cabecalho\"). FIELD is one of\n"
    "empresa_avaliadora, responsavel_tecnico, empresa_avaliada, funcionario_avaliado,\n"
    "setor and observacoes; VALUE as typed (the file gets the trailing space a save\n"
    "appends). Only the fields given are written, into the header as it is when\n"
    "the measurement's lock (BASEPATH.lock) is had: what others changed meanwhile\n"
    "in other fields stays. Without --set nothing is written.\n"
    "Exit codes: 1 an unknown FIELD, or \";\" or a line break in a value other than\n"
    "observacoes (nothing written); 2 the header is missing or unreadable; 3 it\n"
    "could not be written, or its lock could not be had; 5 a field given was\n"
    "changed in the file since this command read it (named; nothing written).\n",
    identifyOptions,
    runIdentify,
};
