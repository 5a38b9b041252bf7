#include "recorder/app/common/QIconListModel.h"

#include "widgets/IBaseChunk.h"

namespace recorder {

QIconListModel::QIconListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void QIconListModel::setItems(const QList<IBaseChunk *> &items)
{
    beginResetModel();
    m_items = items;
    m_images.clear();
    endResetModel();
}

void QIconListModel::setImage(int row, const QImage &image)
{
    m_images.insert(row, image);
    const QModelIndex changed = index(row);
    if (changed.isValid())
        emit dataChanged(changed, changed, {Qt::DecorationRole});
}

int QIconListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_items.size();
}

QVariant QIconListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return QVariant();
    const IBaseChunk *item = m_items.at(index.row());
    switch (role) {
    case Qt::DecorationRole:
        if (m_images.contains(index.row()))
            return m_images.value(index.row());
        return QString::fromUtf8(item->thumbnailPath());
    case TitleRole:
        return QString::fromUtf8(item->name());
    case IconPathRole:
        return QString::fromUtf8(item->iconPath());
    case ChunkRole:
        return QVariant::fromValue(static_cast<void *>(const_cast<IBaseChunk *>(item)));
    default:
        return QVariant();
    }
}

} // namespace recorder
