/*
 * Holds one Row per listed measurement, with its cells worked out once by makeRow, and a
 * permutation m_order from table row to listing position that sortedOrder rebuilds. data,
 * searchKey and date all read through m_order, so sorting only reorders indices and never moves
 * the Rows. m_order is recomputed in just two places, setRows and sort, and each does it inside
 * the reset or layout signals that views need. ArchiveFilterModel sits on top: it filters table
 * rows on the model's cached keys and dates, and it sends the view's sort back to the model while
 * keeping the source's order itself.
 */
#include "viewer/archivetable.h"

#include <algorithm>

ArchiveTableModel::ArchiveTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void ArchiveTableModel::setHeaderLabels(const QStringList &labels)
{
    m_labels = labels;
    // Announces all ColumnCount sections, however many labels were given.
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void ArchiveTableModel::setDeleteDecoration(const QVariant &icon)
{
    m_deleteIcon = icon;
}

ArchiveTableModel::Row ArchiveTableModel::makeRow(const StoredMeasurement &stored)
{
    Row row;
    row.stored = stored;
    // Date, start and duration cells are converted here once, so data and lessThan use these
    // stored values instead of reparsing header texts.
    row.date = ArchiveListing::dateCell(stored.value(Medicao::H_data_medicao));
    row.start = ArchiveListing::timeCell(stored.value(Medicao::H_inicio_medicao));
    row.duration = ArchiveListing::timeCell(stored.value(Medicao::H_duracao_medicao));
    row.key = ArchiveFilter::searchKey(stored);
    return row;
}

void ArchiveTableModel::setRows(QVector<StoredMeasurement> rows)
{
    QVector<Row> made;
    made.reserve(rows.size());
    for (StoredMeasurement &stored : rows)
        made.append(makeRow(stored));
    rows.clear();
    // The Rows are built before beginResetModel, so views are in the reset state only around the
    // swap and the new order.
    beginResetModel();
    m_rows.swap(made);
    // The last sort column and order are applied again to the new rows.
    m_order = sortedOrder();
    endResetModel();
}

void ArchiveTableModel::updateRow(int listed, const StoredMeasurement &measurement)
{
    if (listed < 0 || listed >= m_rows.size())
        return;
    // The row keeps its table position until the next sort() or setRows(), even if the cell it was
    // sorted by has changed.
    m_rows[listed] = makeRow(measurement);
    // m_order maps table row to listing position, so the table row is found by searching m_order
    // for the listing position, which takes time linear in the row count.
    const int row = int(m_order.indexOf(listed));
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

int ArchiveTableModel::rowOf(const QString &fileName) const
{
    // Searches in table order and returns a table row, where listedOf returns a listing position
    // instead; with a duplicate file name, each returns the first match in its own order.
    for (int r = 0; r < m_order.size(); ++r) {
        if (m_rows.at(m_order.at(r)).stored.fileName == fileName)
            return r;
    }
    return -1;
}

int ArchiveTableModel::listedOf(const QString &fileName) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).stored.fileName == fileName)
            return i;
    }
    return -1;
}

QVector<int> ArchiveTableModel::sortedOrder() const
{
    QVector<int> order(m_rows.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    // A column of -1, the initial value, or any column out of range leaves the rows in listing
    // order.
    if (m_sortColumn < 0 || m_sortColumn >= ColumnCount)
        return order;
    // Stable on the listing's order: equal cells stay in Id order.
    const int column = m_sortColumn;
    // Descending swaps the arguments instead of negating the comparison, so equal cells still keep
    // their Id order.
    if (m_sortOrder == Qt::AscendingOrder)
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return lessThan(column, a, b); });
    else
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return lessThan(column, b, a); });
    return order;
}

void ArchiveTableModel::sort(int column, Qt::SortOrder order)
{
    m_sortColumn = column;
    m_sortOrder = order;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The old order is kept to turn each persistent index's old table row into its listing
    // position.
    const QVector<int> previous = m_order;
    m_order = sortedOrder();
    // Persistent indexes (the selection) follow their rows.
    QVector<int> rowOfListed(m_order.size());
    // Inverts m_order so that rowOfListed[listing position] is the new table row; with previous
    // [2,0,1] and new order [0,1,2], a selection at old row 0 is listing 2 and moves to row 2.
    for (int r = 0; r < m_order.size(); ++r)
        rowOfListed[m_order[r]] = r;
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &index : from)
        to.append(index.row() < previous.size() ? this->index(rowOfListed[previous[index.row()]], index.column()) : QModelIndex());
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int ArchiveTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: no valid index has children.
    return parent.isValid() ? 0 : m_rows.size();
}

int ArchiveTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

const QString &ArchiveTableModel::text(const Row &row, int column) const
{
    switch (column) {
    case NameColumn: return row.stored.header.at(Medicao::H_nome_da_medicao);
    case StartColumn: return row.start;
    case DurationColumn: return row.duration;
    case EvaluatedCompanyColumn: return row.stored.header.at(Medicao::H_empresa_avaliada);
    case WorkerColumn: return row.stored.header.at(Medicao::H_funcionario_avaliado);
    case SectorColumn: return row.stored.header.at(Medicao::H_setor);
    case TechnicianColumn: return row.stored.header.at(Medicao::H_responsavel_tecnico);
    // Any column not named above, in practice DeleteColumn, shows m_deleteText; data answers Id
    // and Date before calling here.
    default: return m_deleteText;
    }
}

QVariant ArchiveTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_order.size())
        return QVariant();
    const int listed = m_order.at(index.row());
    const Row &row = m_rows.at(listed);
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == IdColumn)
            return listed + 1;
        if (index.column() == DateColumn)
            return row.date;
        return text(row, index.column());
    case Qt::DecorationRole:
        return index.column() == DeleteColumn ? m_deleteIcon : QVariant();
    case Qt::TextAlignmentRole:
        return int(Qt::AlignHCenter | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant ArchiveTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return m_labels.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool ArchiveTableModel::lessThan(int column, int a, int b) const
{
    switch (column) {
    case IdColumn:
        // Listing positions are compared directly, since each Id is its position plus one.
        return a < b;
    case DateColumn:
        return m_rows.at(a).date < m_rows.at(b).date;
    default:
        // QString::compare is case-sensitive and compares by UTF-16 code units.
        return text(m_rows.at(a), column).compare(text(m_rows.at(b), column)) < 0;
    }
}

ArchiveFilterModel::ArchiveFilterModel(ArchiveTableModel *source, QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_source(source)
{
    setSourceModel(source);
}

void ArchiveFilterModel::setFilter(const ArchiveFilter &filter)
{
    m_filter = filter;
    // The whole mapping anew, announced as one change of layout: filtering
    // row by row would announce every run of rows that comes or goes, and a
    // view answers each one at a cost that grows with the table.
    invalidate();
}

bool ArchiveFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    // sourceRow is a table row of the model, already in its sorted order, and searchKey and date
    // map it through m_order; an empty filter accepts every row without looking at the key.
    return m_filter.isEmpty() || m_filter.matches(m_source->searchKey(sourceRow), m_source->date(sourceRow));
}

void ArchiveFilterModel::sort(int column, Qt::SortOrder order)
{
    // The model orders its rows; this proxy keeps them in its order.
    m_source->sort(column, order);
    // Column -1 tells QSortFilterProxyModel not to sort, so the proxy shows the source's new order
    // unchanged.
    QSortFilterProxyModel::sort(-1, order);
}
