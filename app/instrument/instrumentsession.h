#pragma once
#include "instrument/instrumentrecords.h"
#include "instrument/instrumentscan.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

// What the main window knows about the instrument between two user actions:
// the root of its drive, whether the records table must be rebuilt, the rows
// of that table with their synchronised state, and whether the last
// "Baixar Tudo" brought everything into the archive.
//
// A header file on the instrument is read once while it stays the same (name,
// size and time of last change): rebuilding the table after a scan or a
// download lists the folders again but reads only headers that are new or
// changed.
class InstrumentSession
{
public:
    struct Row {
        QString fileName;  // the header file shown in the row
        QString baseName;  // its name up to the first "."
        // The four cells: name, date, start, duration, as read.
        QString name, date, start, duration;
        bool synced = false;  // the archive holds a header of the same file name
    };

    // Runs the scan over the volumes: remembers the root of the last
    // instrument drive passed, and marks the table stale when a volume that
    // is not the instrument came first.
    InstrumentScan::Outcome scan(const QList<MountedVolume> &volumes);

    QString root() const { return m_root; }
    // root() + "/NVX2200/", as of the last rebuild.
    QString instrumentDir() const { return m_instrumentDir; }

    // Set by a scan that passed another volume; cleared by rebuild().
    bool isStale() const { return m_stale; }
    void markStale() { m_stale = true; }

    // One row per header file on the instrument, in reverse name order.
    void rebuild(const QString &archiveDir);
    const QVector<Row> &rows() const { return m_rows; }
    // Marks each row synchronised or not from the archive as it is now,
    // reading nothing.
    void updateSyncState(const QString &archiveDir);

    // The lists of the records table, from the rows.
    QStringList syncedHeaderPaths() const;
    QStringList instrumentMeasurementNames() const;

    // The download of one row, decided from its state: a synchronised row,
    // or one that does not exist, downloads nothing. Unreported failures;
    // true when the measurement is in the archive afterwards.
    bool download(int row, const QString &archiveDir, const QString &company, const QString &technician);
    // "Baixar Tudo" over the rows' measurements; sets allDownloaded().
    InstrumentRecords::DownloadResult downloadAll(const QString &archiveDir, const QString &company,
                                                  const QString &technician);

    // Whether the last "Baixar Tudo" left every measurement of the instrument
    // in the archive; cleared by deleting the instrument's data. It words the
    // delete question and lives for the run only.
    bool allDownloaded() const { return m_allDownloaded; }
    void setAllDownloaded(bool all) { m_allDownloaded = all; }

    // Instrument header files read so far.
    int headersRead() const { return m_headersRead; }

private:
    struct Cached {
        qint64 size = -1;
        QDateTime modified;
        Row row;
    };

    QString m_root;
    QString m_instrumentDir;
    bool m_stale = true;
    bool m_allDownloaded = false;
    QVector<Row> m_rows;
    QHash<QString, Cached> m_cache;
    int m_headersRead = 0;
};
