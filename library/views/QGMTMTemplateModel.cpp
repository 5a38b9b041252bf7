/*
 * Turns library nodes into item-view rows and answers small read-only questions about a node for
 * models and painters. The shared base model copies the owner's node pointers into its own rows
 * inside a reset, or inserts one row for an appended node. The list and table models answer a few
 * roles from the node and pass the rest to the base details model. A row whose chunk is not a
 * library node is treated as having no node.
 */
#include "library/views/QGMTMTemplateModel.h"

#include "library/data/QGMTMItemInfo.h"
#include "library/data/QGMTMTreeNodes.h"

namespace QGMTMNodeView {

bool awaitsDownload(const QGMTMDataNode *node)
{
    return node && node->getBool(LibraryKeys::NeedDownload)
        && node->getInt(LibraryKeys::DownloadState) != DownloadInstalled;
}

QString imagePath(const QGMTMDataNode *node)
{
    if (!node)
        return QString();
    const QByteArray own = node->thumbnailPath();
    if (!own.isEmpty())
        return QString::fromUtf8(own);
    return node->stringKey(LibraryKeys::ImagePath);
}

bool colourBackground(const QGMTMDataNode *node, QColor *colour)
{
    const auto *info = node ? dynamic_cast<const QGMTMBackgroundInfo *>(node->resourceInfo()) : nullptr;
    // The dynamic type, the reported resource type and the kind must all agree. On false the
    // caller's colour is left untouched, so it must not be read then.
    if (!info || info->resourceType() != ResourceBackground || info->kind != QGMTMBackgroundInfo::PlainColour)
        return false;
    // The stored number is read as 0xAARRGGBB with its alpha kept: 0x80FF0000 gives a
    // half-transparent red.
    if (colour)
        *colour = QColor::fromRgba(quint32(info->colour));
    return true;
}

QGMTMDataNode *nodeOf(const QModelIndex &index)
{
    if (!index.isValid())
        return nullptr;
    // The role carries an untyped pointer, so whoever fills it must store an IBaseChunk pointer.
    // An index without that role yields null, which the cast below passes on as null.
    auto *chunk = static_cast<IBaseChunk *>(index.data(ChunkPointerRole).value<void *>());
    return dynamic_cast<QGMTMDataNode *>(chunk);
}

} // namespace QGMTMNodeView

QGMTMNodeModel::QGMTMNodeModel(QObject *parent) : QBaseDetailsModel(parent)
{
    setHeaderLabels({QString()});
}

void QGMTMNodeModel::copyRows()
{
    m_chunks.clear();
    if (m_nodes) {
        m_chunks.reserve(m_nodes->size());
        for (QGMTMDataNode *node : *m_nodes)
            m_chunks.append(node);
    }
}

void QGMTMNodeModel::setNodeList(const QGMTMDataNodeList *nodes)
{
    m_nodes = nodes;
    reloadNodes();
}

void QGMTMNodeModel::appendNode(QGMTMDataNode *node)
{
    // Until the first reload the base does not yet read m_chunks, and an inserted row would not
    // show. The fallback reset reads the owner's vector, so the node must already be in it.
    if (!node || m_rows != &m_chunks) {
        reloadNodes();
        return;
    }
    // The new row's number is the old size: with 3 rows, row 3 is announced before the pointer is
    // added.
    const int row = m_chunks.size();
    beginInsertRows(QModelIndex(), row, row);
    m_chunks.append(node);
    endInsertRows();
}

void QGMTMNodeModel::reloadNodes()
{
    beginResetModel();
    copyRows();
    m_rows = &m_chunks;
    endResetModel();
}

QVariant QGMTMNodeModel::decoration(const QGMTMDataNode *node) const
{
    // The result is a QImage when the lookup has one and a file path string otherwise, so callers
    // must check the variant's type.
    if (m_imageLookup) {
        const QImage image = m_imageLookup(node);
        if (!image.isNull())
            return image;
    }
    return QGMTMNodeView::imagePath(node);
}

Qt::ItemFlags QGMTMNodeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !recordAt(index.row()))
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
}

QGMTMTemplateModel::QGMTMTemplateModel(QObject *parent) : QGMTMNodeModel(parent) {}

QVariant QGMTMTemplateModel::data(const QModelIndex &index, int role) const
{
    const QGMTMDataNode *node = index.isValid() ? dynamic_cast<QGMTMDataNode *>(recordAt(index.row())) : nullptr;
    if (node) {
        switch (role) {
        case Qt::DisplayRole:
            if (index.column() == 0)
                return QString::fromUtf8(node->name());
            break;
        case Qt::DecorationRole:
        case ThumbnailRole:
            return decoration(node);
        case Qt::SizeHintRole:
            return drawAttribute().itemSize();
        default:
            break;
        }
    }
    return QBaseDetailsModel::data(index, role);
}

QGMTMTableModel::QGMTMTableModel(QObject *parent) : QGMTMNodeModel(parent)
{
    setHeaderLabels({QString(), QString(), QString(), QString()});
}

QVariant QGMTMTableModel::data(const QModelIndex &index, int role) const
{
    const QGMTMDataNode *node = index.isValid() ? dynamic_cast<QGMTMDataNode *>(recordAt(index.row())) : nullptr;
    if (node) {
        switch (role) {
        case Qt::DisplayRole:
            if (index.column() == 1)
                return QString::fromUtf8(node->name());
            if (index.column() == 2)
                return node->stringKey(LibraryKeys::Duration);
            break;
        case ThumbnailRole:
            return decoration(node);
        case Qt::SizeHintRole:
            return drawAttribute().itemSize();
        // An invalid variant keeps Qt from drawing a check box, whatever the base class would
        // answer.
        case Qt::CheckStateRole:
            return QVariant();
        default:
            break;
        }
    }
    return QBaseDetailsModel::data(index, role);
}
