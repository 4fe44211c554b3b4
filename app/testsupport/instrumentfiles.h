#pragma once
// Files as the instrument leaves them, for the tests of the instrument link.
#include "testsupport/files.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A header file as the instrument writes it, with only the entries given: a
// null name or date leaves its entry out, an empty one writes it empty.
inline QByteArray instrumentHeader(const QByteArray &name, const QByteArray &date = "10/03/2024",
                                   const QByteArray &start = "07:30:00", const QByteArray &duration = "08:00:00")
{
    QByteArray h;
    if (!name.isNull())
        h += "nome_da_medicao;" + name + ";\r\n";
    h += "empresa_avaliadora; ;\r\nresponsavel_tecnico; ;\r\n";
    if (!date.isNull())
        h += "data_medicao;" + date + ";\r\n";
    h += "inicio_medicao;" + start + ";\r\nduracao_medicao;" + duration + ";\r\nperiodo_amostragem;1;\r\nobservacoes; ;\r\n";
    return h;
}

// The text after "key;" on the key's line of a header file ("Acme ;").
inline QString headerField(const QString &path, const char *key)
{
    const QList<QByteArray> lines = readFile(path).split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith(QByteArray(key) + ';'))
            return QString::fromLatin1(line.mid(qstrlen(key) + 1)).remove(QLatin1Char('\r'));
    }
    return QString();
}
