/*
 * Sits between a details model and its view, sorting and filtering rows and reading or changing
 * the IBaseChunk record behind each one. Records are reached by mapping a proxy index to the
 * source and asking for ChunkPointerRole. Check changes go through setData straight into the
 * record, and notifyCheckState then sums up the rows that pass the filter into one state for
 * listeners.
 */
#include "widgets/QGMBaseSortModel.h"

#include "widgets/IBaseChunk.h"
#include "widgets/QBaseDetailsModel.h"

#include <QBrush>

namespace {
IBaseChunk *recordOfSource(const QModelIndex &sourceIndex)
{
    if (!sourceIndex.isValid())
        return nullptr;
    return static_cast<IBaseChunk *>(sourceIndex.data(ChunkPointerRole).value<void *>());
}
} // namespace

QGMBaseSortModel::QGMBaseSortModel(QObject *parent) : QSortFilterProxyModel(parent) {}

IBaseChunk *QGMBaseSortModel::recordOf(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid())
        return nullptr;
    return recordOfSource(mapToSource(proxyIndex));
}

QVariant QGMBaseSortModel::data(const QModelIndex &index, int role) const
{
    if (index.isValid() && (role == Qt::BackgroundRole || role == Qt::ForegroundRole)) {
        // Colours are chosen by proxy row, so they follow the displayed position and not the
        // source order.
        if (role == Qt::BackgroundRole)
            return QBrush(m_drawAttribute.backgroundFor(index.row()));
        const IBaseChunk *record = recordOf(index);
        return QBrush(m_drawAttribute.textFor(index.row(), record && record->isMarked()));
    }
    return QSortFilterProxyModel::data(index, role);
}

bool QGMBaseSortModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (index.isValid() && index.column() == 0 && (role == Qt::CheckStateRole || role == Qt::UserRole)) {
        if (IBaseChunk *record = recordOf(index)) {
            if (record->isCheckable()) {
                // The record is changed directly, without the source model's setData, so the proxy
                // has to announce the change itself.
                record->setCheckState(value.toInt());
                emit dataChanged(index, index);
            }
            // Also returned for a record that is not checkable, which is left unchanged.
            return true;
        }
    }
    return QSortFilterProxyModel::setData(index, value, role);
}

void QGMBaseSortModel::sort(int column, Qt::SortOrder order)
{
    QSortFilterProxyModel::sort(column, order);
    emit emitSort(column, order);
}

bool QGMBaseSortModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!m_exclusionText.isEmpty() && sourceModel()) {
        if (const IBaseChunk *record = recordOfSource(sourceModel()->index(sourceRow, 0, sourceParent))) {
            const QString tag = QString::fromLatin1(record->tag());
            // A plain substring test: with the exclusion text "a;bc" a record tagged "b" is hidden
            // too. An empty tag would match any text, so it is ruled out first.
            if (!tag.isEmpty() && m_exclusionText.contains(tag, Qt::CaseSensitive))
                return false;
        }
    }
    return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}

bool QGMBaseSortModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    if (!left.isValid() || !right.isValid())
        return false;
    // Plain UTF-16 code unit order: case-sensitive, not locale-aware.
    return left.data(sortRole()).toString() < right.data(sortRole()).toString();
}

void QGMBaseSortModel::setAllItemCheck(int state)
{
    for (int row = 0; row < rowCount(); ++row)
        setData(index(row, 0), state, Qt::CheckStateRole);
}

void QGMBaseSortModel::setAllItemCheck(bool state) { setAllItemCheck(state ? 2 : 0); }

void QGMBaseSortModel::itemCheckStateChanged(QModelIndex index, int state)
{
    if (!index.isValid())
        return;
    setData(index, state, Qt::CheckStateRole);
    notifyCheckState();
}

void QGMBaseSortModel::notifyCheckState()
{
    const int rows = rowCount();
    if (rows == 0)
        return;
    // A partial check counts as checked here. With three rows, 3 checked gives 2, one or two give
    // 1, and none gives 0; an empty model sends nothing.
    int checked = 0;
    for (int row = 0; row < rows; ++row) {
        const IBaseChunk *record = recordOf(index(row, 0));
        if (record && record->checkState() != 0)
            ++checked;
    }
    if (checked == rows)
        emit itemCheckChange(2);
    else
        emit itemCheckChange(checked > 0 ? 1 : 0);
}

void QGMBaseSortModel::setCustomFilterFixedString(QString pattern)
{
    // The filter must be applied first, since the summary counts the rows that remain.
    setFilterFixedString(pattern);
    notifyCheckState();
}

void QGMBaseSortModel::setExclusionText(const QString &text)
{
    if (text == m_exclusionText)
        return;
    // A reset makes attached views drop their selection, which is why equal text returns early.
    beginResetModel();
    m_exclusionText = text;
    endResetModel();
}
