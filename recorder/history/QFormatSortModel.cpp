/*
 * Filters format tiles by category first and then by the search filter it inherits, reading the
 * category from the record behind each source row.
 */
#include "recorder/history/QFormatSortModel.h"

#include "recorder/history/QFormatChunk.h"
#include "widgets/QBaseDetailsModel.h"

namespace recorder {

QFormatSortModel::QFormatSortModel(QObject *parent)
    : QGMBaseSortModel(parent)
{
}

void QFormatSortModel::setCategoryFilter(const QString &category)
{
    if (category == m_category)
        return;
    beginResetModel();
    m_category = category;
    endResetModel();
}

bool QFormatSortModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // Without a category the base class decides alone. With one, a row that has no record falls to
    // Qt's own filter, and a record without a category passes before the search text is looked at.
    if (m_category.isEmpty())
        return QGMBaseSortModel::filterAcceptsRow(sourceRow, sourceParent);
    const QAbstractItemModel *source = sourceModel();
    const QModelIndex index = source ? source->index(sourceRow, 0, sourceParent) : QModelIndex();
    const auto *item = index.isValid() ? static_cast<IBaseChunk *>(index.data(ChunkPointerRole).value<void *>())
                                       : nullptr;
    if (!item)
        return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
    const QString category = QString::fromUtf8(item->getString(QFormatChunk::CategoryKey));
    if (category.isEmpty())
        return true;
    // The filter text is the one searched: "General Audio" lets the category "Audio" through, but
    // not "audio".
    if (!m_category.contains(category, Qt::CaseSensitive))
        return false;
    return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}

} // namespace recorder
