#include "viewer/archivetable.h"

ArchiveTableModel::ArchiveTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void ArchiveTableModel::setHeaderLabels(const QStringList &labels)
{
    m_labels = labels;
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
    beginResetModel();
    m_rows.swap(made);
    endResetModel();
}

void ArchiveTableModel::updateRow(int row, const StoredMeasurement &measurement)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row] = makeRow(measurement);
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

int ArchiveTableModel::rowOf(const QString &fileName) const
{
    for (int r = 0; r < m_rows.size(); ++r) {
        if (m_rows.at(r).stored.fileName == fileName)
            return r;
    }
    return -1;
}

int ArchiveTableModel::rowCount(const QModelIndex &parent) const
{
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
    default: return m_deleteText;
    }
}

QVariant ArchiveTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == IdColumn)
            return index.row() + 1;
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
        return a < b;
    case DateColumn:
        return m_rows.at(a).date < m_rows.at(b).date;
    default:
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
    return m_filter.isEmpty() || m_filter.matches(m_source->searchKey(sourceRow), m_source->date(sourceRow));
}

bool ArchiveFilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    return m_source->lessThan(left.column(), left.row(), right.row());
}
