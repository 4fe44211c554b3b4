#pragma once
#include <QDate>
#include <QString>
#include <QVector>

// One stored measurement of the local archive, as the viewer's table shows it.
struct StoredMeasurement
{
    QString fileName;          // the header file's name, "MED00001.head"
    QString nome_da_medicao;
    QDate data_medicao;        // invalid when the text is not dd/MM/yyyy
    QString inicio_medicao;    // hh:mm:ss as QTime::toString(Qt::TextDate); empty when not HH:mm:ss
    QString duracao_medicao;   // likewise
    QString empresa_avaliadora;
    QString responsavel_tecnico;
};

// The archive's header files, newest first, read into table rows (a row's
// files: MeasurementFileSet::inFolder(archiveDir, fileName)). Entry i
// is the row whose "Id" is i + 1. A header that cannot be read gives the
// cleared values (a single space). Widget-free; the viewer builds its table
// model from these rows.
namespace ArchiveListing {

QVector<StoredMeasurement> list(const QString &archiveDir);

// An instrument time text ("HH:mm:ss") in the table's form
// (QTime::toString(Qt::TextDate)); empty when the text is not such a time.
QString timeCell(const QString &value);
// An instrument date text ("dd/MM/yyyy") as a date; invalid when the text is
// not such a date.
QDate dateCell(const QString &value);

} // namespace ArchiveListing
