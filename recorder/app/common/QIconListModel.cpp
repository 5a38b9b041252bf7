/*
 * Answers an icon grid's questions straight from the item records, with a map of pictures by row
 * that takes precedence over the record's thumbnail path. Both ways of supplying rows run through
 * setRows(), which empties that map, so pictures have to be set after the rows they belong to.
 */
#include "recorder/app/common/QIconListModel.h"

#include "widgets/IBaseChunk.h"

namespace recorder {

QIconListModel::QIconListModel(QObject *parent)
    : QBaseDetailsModel(parent)
{
}

void QIconListModel::setItems(const QList<IBaseChunk *> &items)
{
    // The copy is a member because setRows() is handed its address; the records it points to are
    // not copied.
    m_ownRows = QChunkRows(items.begin(), items.end());
    setRows(&m_ownRows);
}

void QIconListModel::setRows(QChunkRows *rows)
{
    // Pictures are keyed by row number, so ones left from the previous list would appear on
    // unrelated records.
    m_images.clear();
    QBaseDetailsModel::setRows(rows);
}

void QIconListModel::setImage(int row, const QImage &image)
{
    m_images.insert(row, image);
    // A picture for a row without a valid index is still stored, only no change is announced.
    const QModelIndex changed = index(row);
    if (changed.isValid())
        emit dataChanged(changed, changed, {Qt::DecorationRole});
}

QModelIndex QIconListModel::index(int row, int column, const QModelIndex &parent) const
{
    return QBaseDetailsModel::index(row, column, parent);
}

int QIconListModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return qMax(1, headerLabels().size());
}

QVariant QIconListModel::data(const QModelIndex &index, int role) const
{
    const IBaseChunk *item = index.isValid() ? recordAt(index.row()) : nullptr;
    if (!item)
        return QBaseDetailsModel::data(index, role);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case TitleRole:
        return QString::fromUtf8(item->name());
    case Qt::DecorationRole:
        if (m_images.contains(index.row()))
            return m_images.value(index.row());
        return QString::fromUtf8(item->thumbnailPath());
    case Qt::CheckStateRole:
        return QVariant();
    case Qt::SizeHintRole:
        return m_drawAttribute.itemSize();
    case Qt::UserRole:
        return QString::fromUtf8(item->textA());
    case IconPathRole:
        return QString::fromUtf8(item->iconPath());
    default:
        return QBaseDetailsModel::data(index, role);
    }
}

} // namespace recorder
