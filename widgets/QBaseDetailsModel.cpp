/*
 * Presents an array of record pointers as a flat table to Qt views, either whole or in batches.
 * The models share the array with its owner and hold only a pointer to it, so each change has to
 * be announced through setRows, rowAppended or the refresh methods. Check state lives in the
 * records: setData writes it there, then reports one combined state for the whole array through
 * itemCheckChange. The batched model differs in its row count, which is the number of rows fetched
 * so far and not the array size.
 */
#include "widgets/QBaseDetailsModel.h"

#include "widgets/QGMBaseSortModel.h"

#include <QBrush>

QBaseDetailsModel::QBaseDetailsModel(QObject *parent) : QAbstractItemModel(parent) {}

IBaseChunk *QBaseDetailsModel::recordAt(int row) const
{
    if (!m_rows || row < 0 || row >= m_rows->size())
        return nullptr;
    return m_rows->at(row);
}

QModelIndex QBaseDetailsModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || !m_rows || row < 0 || row >= m_rows->size())
        return QModelIndex();
    // The record pointer travels inside the index. Only the row is checked against the array, the
    // column is taken as given.
    return createIndex(row, column, m_rows->at(row));
}

QModelIndex QBaseDetailsModel::parent(const QModelIndex &) const { return QModelIndex(); }

int QBaseDetailsModel::rowCount(const QModelIndex &) const { return m_rows ? m_rows->size() : 0; }

int QBaseDetailsModel::columnCount(const QModelIndex &) const { return m_headerLabels.size(); }

QVariant QBaseDetailsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    IBaseChunk *record = recordAt(index.row());
    if (!record)
        return QVariant();
    switch (role) {
    case Qt::EditRole:
        return record->flagBit(index.column());
    case Qt::FontRole:
        return m_drawAttribute.font();
    case Qt::BackgroundRole:
        return QBrush(m_drawAttribute.backgroundFor(index.row()));
    case Qt::ForegroundRole:
        return QBrush(m_drawAttribute.textFor(index.row(), record->isMarked()));
    case Qt::CheckStateRole:
        if (index.column() != m_checkColumn)
            return QVariant();
        // A partly checked record shows as checked.
        return record->checkState() != 0 ? 2 : 0;
    case ChunkPointerRole:
        return QVariant::fromValue(static_cast<void *>(record));
    case ChunkMarkedRole:
        return record->isMarked();
    default:
        return QVariant();
    }
}

bool QBaseDetailsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Both roles store the state, but only Qt::CheckStateRole also emits the combined state.
    // Qt::UserRole thus changes one record without itemCheckChange.
    if (index.isValid() && index.column() == m_checkColumn && m_rows
        && (role == Qt::CheckStateRole || role == Qt::UserRole)) {
        if (IBaseChunk *record = recordAt(index.row())) {
            if (record->isCheckable()) {
                record->setCheckState(value.toInt());
                emit dataChanged(index, index);
            }
            if (role == Qt::CheckStateRole)
                emitCombinedCheckState();
            // Also reached for a record that is not checkable, which is left as it was.
            return true;
        }
    }
    return QAbstractItemModel::setData(index, value, role);
}

Qt::ItemFlags QBaseDetailsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
    if (index.column() == m_checkColumn)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant QBaseDetailsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < m_headerLabels.size())
        return m_headerLabels.at(section);
    return QVariant();
}

void QBaseDetailsModel::setRows(QChunkRows *rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

void QBaseDetailsModel::refreshCell(int row, int column)
{
    const QModelIndex i = index(row, column);
    if (i.isValid())
        emit dataChanged(i, i);
}

void QBaseDetailsModel::rowAppended()
{
    if (!m_rows || m_rows->isEmpty())
        return;
    // The owner has already appended the record, so it is the last one: with 5 records in the
    // array, row 4 is announced.
    const int last = m_rows->size() - 1;
    beginInsertRows(QModelIndex(), last, last);
    endInsertRows();
}

void QBaseDetailsModel::refreshRow(int row)
{
    const QModelIndex first = index(row, 0);
    // With no header labels the column count is 0; qMax keeps the column at 0 instead of -1.
    const QModelIndex last = index(row, qMax(0, columnCount() - 1));
    if (first.isValid() && last.isValid())
        emit dataChanged(first, last);
}

void QBaseDetailsModel::emitCombinedCheckState()
{
    if (!m_rows)
        return;
    int checked = 0;
    for (const IBaseChunk *record : qAsConst(*m_rows)) {
        if (record && record->checkState() != 0)
            ++checked;
    }
    // 2 means all checked, 1 some, 0 none: 3 checked of 5 emits 1. An empty array emits 2, since 0
    // equals 0.
    if (checked == m_rows->size())
        emit itemCheckChange(2);
    else
        emit itemCheckChange(checked > 0 ? 1 : 0);
}

void QBaseDetailsModel::OnStateChanged(int state)
{
    // rowCount() is virtual, so in the batched model only the rows fetched so far are changed,
    // while the combined state still counts the whole array. It is emitted once per row, as each
    // setData uses Qt::CheckStateRole.
    for (int row = 0; row < rowCount(); ++row)
        setData(index(row, m_checkColumn), state, Qt::CheckStateRole);
}

void QBaseDetailsModel::OnStateChanged(bool state) { OnStateChanged(state ? 2 : 0); }

QGmDynamicModel::QGmDynamicModel(QObject *parent) : QBaseDetailsModel(parent) {}

int QGmDynamicModel::rowCount(const QModelIndex &) const { return m_populatedCount; }

bool QGmDynamicModel::canFetchMore(const QModelIndex &) const
{
    return m_rows && m_populatedCount < m_rows->size();
}

void QGmDynamicModel::fetchMore(const QModelIndex &)
{
    if (!m_rows)
        return;
    // With 250 records three fetches add 100, 100 and 50 rows; after that n is 0 and nothing is
    // announced.
    const int n = qMin(100, m_rows->size() - m_populatedCount);
    if (n <= 0)
        return;
    beginInsertRows(QModelIndex(), m_populatedCount, m_populatedCount + n - 1);
    m_populatedCount += n;
    endInsertRows();
    emit numberPopulated(n);
}

void QGmDynamicModel::setRows(QChunkRows *rows)
{
    beginResetModel();
    // Back to zero inside the reset, so the view starts again with the first batch of the new
    // array.
    m_populatedCount = 0;
    m_rows = rows;
    endResetModel();
}

void QGmDynamicModel::rowAppended()
{
    // A row behind rows not shown yet arrives with the next fetch; announcing
    // it now would contradict rowCount.
    if (!m_rows || m_populatedCount != m_rows->size() - 1)
        return;
    beginInsertRows(QModelIndex(), m_populatedCount, m_populatedCount);
    ++m_populatedCount;
    endInsertRows();
}

void QGmDynamicModel::resetRows()
{
    // The array pointer stays; only the fetched count starts over.
    beginResetModel();
    m_populatedCount = 0;
    endResetModel();
}

void resetModel(QAbstractItemModel *model)
{
    // beginResetModel is protected in Qt, hence the friend declaration in QBaseDetailsModel. A
    // null model or one of another type is left alone. The count of a batched model is kept,
    // unlike in resetRows.
    if (auto *details = qobject_cast<QBaseDetailsModel *>(model)) {
        details->beginResetModel();
        details->endResetModel();
    } else if (auto *proxy = qobject_cast<QGMBaseSortModel *>(model)) {
        proxy->beginResetModel();
        proxy->endResetModel();
    }
}

void refreshIndex(QAbstractItemModel *model, const QModelIndex &index)
{
    if (model && index.isValid())
        emit model->dataChanged(index, index);
}
