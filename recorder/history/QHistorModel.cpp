/*
 * Presents recorded files as table rows and supplies the proxy that filters them by kind and
 * orders them. The model takes the name and the new-file mark from the QHistoryChunk behind a row
 * and passes a rename on as a signal. The proxy fetches the same records from its source through
 * ChunkPointerRole; where a row has no such record, both fall back to their base classes.
 */
#include "recorder/history/QHistorModel.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/history/QHistoryChunk.h"

#include <QDateTime>

namespace {

constexpr Qt::ItemFlags kNameFlags = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;

// The role holds a void pointer, so it must have been stored as an IBaseChunk pointer for this
// cast to be valid. A record of another type gives null.
QHistoryChunk *chunkOf(const QModelIndex &sourceIndex)
{
    if (!sourceIndex.isValid())
        return nullptr;
    auto *record = static_cast<IBaseChunk *>(sourceIndex.data(ChunkPointerRole).value<void *>());
    return dynamic_cast<QHistoryChunk *>(record);
}

QDateTime sortDateOf(const QHistoryChunk *chunk)
{
    if (chunk->createTime() > 0)
        return QDateTime::fromMSecsSinceEpoch(chunk->createTime());
    // Parsed because the text starts with the day: compared as text, dates would be ordered by day
    // of the month.
    return QDateTime::fromString(QString::fromUtf8(chunk->createTimeText()), QStringLiteral("dd-MM-yyyy hh:mm"));
}

// The numeric size wins when it is positive; otherwise the shown text is parsed, so both kinds of
// record compare as numbers.
qint64 sortSizeOf(const QHistoryChunk *chunk)
{
    return chunk->fileSize() > 0 ? chunk->fileSize() : parseSizeText(QString::fromUtf8(chunk->sizeText()));
}

} // namespace

// ---- QHistorModel

QHistorModel::QHistorModel(QObject *parent) : QBaseDetailsModel(parent)
{
    setHeaderLabels({QString(), QString()});
}

QHistoryChunk *QHistorModel::chunkAt(const QModelIndex &index) const
{
    return index.isValid() ? dynamic_cast<QHistoryChunk *>(recordAt(index.row())) : nullptr;
}

QVariant QHistorModel::data(const QModelIndex &index, int role) const
{
    if (const QHistoryChunk *chunk = chunkAt(index)) {
        if (index.column() == 1 && role == Qt::DisplayRole)
            return QString::fromUtf8(chunk->fileName());
        if (index.column() == 0 && role == Qt::UserRole)
            return chunk->isNewFile();
        // An empty answer here keeps the base class from supplying an icon in column 0 or a check
        // box in either column.
        if ((index.column() == 0 && role == Qt::DecorationRole) || role == Qt::CheckStateRole)
            return QVariant();
    }
    return QBaseDetailsModel::data(index, role);
}

Qt::ItemFlags QHistorModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 1)
        return kNameFlags;
    return QBaseDetailsModel::flags(index);
}

// A new name is announced and not stored: true is returned without a change to the record or a
// dataChanged signal, so the receiver of emitChangeName has to carry out the rename.
bool QHistorModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (index.isValid() && index.column() == 1 && role == Qt::DisplayRole && rows()) {
        emit emitChangeName(index, value.toString());
        return true;
    }
    return QBaseDetailsModel::setData(index, value, role);
}

// ---- QHistorySortModel

QHistorySortModel::QHistorySortModel(QObject *parent) : QGMBaseSortModel(parent)
{
    // The search text matches any column, so the file name of column 1 counts.
    setFilterKeyColumn(-1);
}

void QHistorySortModel::setFileType(int type)
{
    if (type == m_fileType)
        return;
    beginResetModel();
    m_fileType = type;
    endResetModel();
}

Qt::ItemFlags QHistorySortModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 1)
        return kNameFlags;
    return QGMBaseSortModel::flags(index);
}

bool QHistorySortModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_fileType != AllFiles && sourceModel()) {
        if (const QHistoryChunk *chunk = chunkOf(sourceModel()->index(sourceRow, 0, sourceParent))) {
            // A picture is expected to report true for both flags. It is therefore dropped from
            // VideoFiles by the second flag and from AudioFiles by the first, and PictureFiles
            // asks for both.
            const bool video = chunk->isVideoFile();
            const bool picture = chunk->isImageFile();
            if (m_fileType == VideoFiles && (!video || picture))
                return false;
            if (m_fileType == AudioFiles && video)
                return false;
            if (m_fileType == PictureFiles && !(video && picture))
                return false;
        }
    }
    return QGMBaseSortModel::filterAcceptsRow(sourceRow, sourceParent);
}

bool QHistorySortModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const QHistoryChunk *a = chunkOf(left);
    const QHistoryChunk *b = chunkOf(right);
    // Without two history records the chosen sort mode cannot be applied, so the base class
    // compares the indexes.
    if (!a || !b)
        return QGMBaseSortModel::lessThan(left, right);
    switch (m_sortMode) {
    case SortByDate: return sortDateOf(a) < sortDateOf(b);
    case SortByName: return a->fileName() < b->fileName();
    case SortBySize: return sortSizeOf(a) < sortSizeOf(b);
    default: return QGMBaseSortModel::lessThan(left, right);
    }
}
