#include "viewer/identification.h"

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
    return stored.endsWith(QLatin1Char(' ')) ? stored.left(stored.size() - 1) : stored;
}

QString stored(const QString &typed)
{
    return typed + QLatin1Char(' ');
}

QPair<QString, QString> workShift(const QString &jornada)
{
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
    if (code == QLatin1String("a") || code == QLatin1String("c") || code == QLatin1String("z"))
        return code.toUpper();
    return QString();
}

bool save(Medicao &record, const QString &headPath, const Fields &fields,
          const QString &observations)
{
    // A ";" would shift the fields after it when the header is read again.
    for (const QString *value : {&fields.empresaAvaliadora, &fields.responsavelTecnico, &fields.empresaAvaliada,
                                 &fields.funcionarioAvaliado, &fields.setor}) {
        if (!isStorableValue(*value))
            return false;
    }
    // A header that is gone, or that cannot be read, is left as it is:
    // writing it from a cleared record would lose every other field.
    if (!QFileInfo(headPath).isFile() || !record.readHeader(headPath))
        return false;
    record.setEmpresa_avaliadora(stored(fields.empresaAvaliadora));
    record.setResponsavel_tecnico(stored(fields.responsavelTecnico));
    record.setEmpresa_avaliada(stored(fields.empresaAvaliada));
    record.setFuncionario_avaliado(stored(fields.funcionarioAvaliado));
    record.setSetor(stored(fields.setor));
    record.setObservacoes(stored(observations));
    return record.writeHeader(headPath);
}

} // namespace Identification
