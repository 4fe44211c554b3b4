#pragma once
#include "data/medicao.h"

#include <QString>
#include <QStringList>

class QIODevice;

// The header file (".head") of one measurement, read on its own: the fast
// path for lists of many measurements (the instrument's records table, the
// viewer's archive list). It follows exactly the rules of Medicao::readHeader,
// which is built on it, but makes no whole record (results, samples and
// configuration stay untouched), so a list pays only for the headers.
class MeasurementHeader
{
public:
    enum class Status {
        Missing,     // no file at the path
        Unreadable,  // cannot be opened, not a regular file, or too large
        Read,
    };

    // Every value cleared: " ", the work shift " : ".
    MeasurementHeader();

    // Missing or unreadable: the values stay cleared.
    static MeasurementHeader read(const QString &path);
    // The same rules for what an open device holds (the file that read(path)
    // opens, or bytes in memory): Read, or Unreadable with the values cleared.
    static MeasurementHeader read(QIODevice &device);

    Status status() const { return m_status; }
    QString value(Medicao::HeaderField field) const { return m_values[field]; }
    QStringList values() const;

    // The values the lists show.
    QString nome_da_medicao() const { return value(Medicao::H_nome_da_medicao); }
    QString data_medicao() const { return value(Medicao::H_data_medicao); }
    QString inicio_medicao() const { return value(Medicao::H_inicio_medicao); }
    QString duracao_medicao() const { return value(Medicao::H_duracao_medicao); }
    QString empresa_avaliadora() const { return value(Medicao::H_empresa_avaliadora); }
    QString responsavel_tecnico() const { return value(Medicao::H_responsavel_tecnico); }

private:
    Status m_status = Status::Missing;
    QString m_values[Medicao::HeaderFieldCount];
};
