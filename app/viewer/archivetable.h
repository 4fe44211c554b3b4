#pragma once
#include "viewer/archivefilter.h"
#include "viewer/archivelisting.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QVariant>
#include <QVector>

// The viewer's table of stored measurements, one row per listed header file
// (the i-th of the listing has the "Id" i + 1), without widgets: the page
// sets its labels and the delete cell's icon. Every cell is centred. The
// model sorts itself (sort()), on the values it took once per row, so that
// the proxy above it only filters: at 100 000 rows a keystroke then costs
// one pass over the rows, not a sort through the proxy's generic compare.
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

    // Replaces every row (a listing, ArchiveListing::list), in the order of
    // the last sort().
    void setRows(QVector<StoredMeasurement> rows);
    // Shows what the i-th measurement of the listing holds now.
    void updateRow(int listed, const StoredMeasurement &measurement);

    // The i-th measurement of the listing (Id i + 1), wherever its row is.
    const StoredMeasurement &measurement(int listed) const { return m_rows.at(listed).stored; }
    // The table row of a header file name, or -1.
    int rowOf(const QString &fileName) const;
    // Its position in the listing (its Id - 1), or -1.
    int listedOf(const QString &fileName) const;

    // Orders the rows by a column's cells as the view sorts them (texts by
    // their characters, dates and Ids by value), equal cells by Id.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // What the proxy filters on, taken once per row (by table row).
    const QString &searchKey(int row) const { return m_rows.at(m_order.at(row)).key; }
    const QDate &date(int row) const { return m_rows.at(m_order.at(row)).date; }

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
    bool lessThan(int column, int a, int b) const;
    QVector<int> sortedOrder() const;

    QVector<Row> m_rows;       // in the order of the listing
    QVector<int> m_order;      // table row -> listing position
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QStringList m_labels;
    QVariant m_deleteIcon;
    QString m_deleteText = QStringLiteral("Del.");
};

// Between the table's model and its view: the search (ArchiveFilter), on the
// values the model took once per row. The view's sort goes to the model.
class ArchiveFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit ArchiveFilterModel(ArchiveTableModel *source, QObject *parent = nullptr);

    void setFilter(const ArchiveFilter &filter);
    const ArchiveFilter &filter() const { return m_filter; }

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    ArchiveTableModel *m_source;
    ArchiveFilter m_filter;
};
