#pragma once
#include "viewer/archivefilter.h"
#include "viewer/archivelisting.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QVariant>
#include <QVector>

// The viewer's table of stored measurements, one row per listed header file
// (row i has the "Id" i + 1), without widgets: the page sets its labels and
// the delete cell's icon. Every cell is centred.
class ArchiveTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        IdColumn,
        NameColumn,             // nome_da_medicao
        DateColumn,             // data_medicao as a date
        StartColumn,            // inicio_medicao as timeCell
        DurationColumn,         // duracao_medicao as timeCell
        EvaluatedCompanyColumn, // empresa_avaliada
        WorkerColumn,           // funcionario_avaliado
        SectorColumn,           // setor
        TechnicianColumn,       // responsavel_tecnico
        DeleteColumn,           // "Del." and the delete icon
        ColumnCount
    };

    explicit ArchiveTableModel(QObject *parent = nullptr);

    void setHeaderLabels(const QStringList &labels);
    void setDeleteDecoration(const QVariant &icon);

    // Replaces every row (a listing, ArchiveListing::list).
    void setRows(QVector<StoredMeasurement> rows);
    // Shows what a measurement's header holds now, in its own row.
    void updateRow(int row, const StoredMeasurement &measurement);

    const StoredMeasurement &measurement(int row) const { return m_rows.at(row).stored; }
    // The row of a header file name, or -1.
    int rowOf(const QString &fileName) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // What the proxy filters and sorts on, taken once per row.
    const QString &searchKey(int row) const { return m_rows.at(row).key; }
    const QDate &date(int row) const { return m_rows.at(row).date; }
    // A's cell before b's in column, as the view sorts (texts by their
    // characters, dates and Ids by value).
    bool lessThan(int column, int a, int b) const;

private:
    struct Row {
        StoredMeasurement stored;
        QDate date;
        QString start;
        QString duration;
        QString key;
    };
    static Row makeRow(const StoredMeasurement &stored);
    const QString &text(const Row &row, int column) const;

    QVector<Row> m_rows;
    QStringList m_labels;
    QVariant m_deleteIcon;
    QString m_deleteText = QStringLiteral("Del.");
};

// Between the table's model and its view: the search (ArchiveFilter) and
// the view's sort, on the values the model took once per row.
class ArchiveFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit ArchiveFilterModel(ArchiveTableModel *source, QObject *parent = nullptr);

    void setFilter(const ArchiveFilter &filter);
    const ArchiveFilter &filter() const { return m_filter; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    ArchiveTableModel *m_source;
    ArchiveFilter m_filter;
};
