/*
 * Reads and writes the one-line evaluator profile through TextFile. save refuses any value
 * TextFile::isFieldText rejects, and otherwise writes each value with one trailing space and ";"
 * between them. read splits the first line back at ";", editableValue drops the added space for
 * the dialog, and isChosen tells whether any part read is non-blank.
 */
#include "instrument/evaluatorprofile.h"
#include "data/textfile.h"

#include <QCoreApplication>
#include <QFile>

namespace EvaluatorProfile {

bool read(const QString &path, QStringList *parts)
{
    if (!QFile::exists(path))
        return false;
    bool ok = false;
    const QStringList lines = TextFile::readLines(path, &ok);
    if (!ok)
        return false;
    *parts = lines.value(0).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return true;
}

bool isStorableValue(const QString &text)
{
    return TextFile::isFieldText(text);
}

QString refusalReason()
{
    return QCoreApplication::translate("Perfil", "O caractere \";\" não é aceito: ele separa os campos do perfil.");
}

bool save(const QString &path, const QString &company, const QString &technician1, const QString &technician2)
{
    if (!isStorableValue(company) || !isStorableValue(technician1) || !isStorableValue(technician2))
        return false;
    // Company "Acme" with technicians "Ana" and "Bia" is written as "Acme ;Ana ;Bia ".
    const QString line = company + QLatin1Char(' ') + QLatin1Char(';') + technician1 + QLatin1Char(' ')
                         + QLatin1Char(';') + technician2 + QLatin1Char(' ');
    return TextFile::write(path, line);
}

QString editableValue(const QString &stored)
{
    // Only one trailing space is removed, so a value typed with a trailing space of its own keeps
    // that space.
    return stored.endsWith(QLatin1Char(' ')) ? stored.left(stored.size() - 1) : stored;
}

bool isChosen(const QStringList &parts)
{
    for (const QString &part : parts) {
        if (!part.trimmed().isEmpty())
            return true;
    }
    return false;
}

} // namespace EvaluatorProfile
