/*
 * Feeds the track views from the tree of chunks and supplies the order in which they list it.
 * Model indexes carry a chunk pointer, which trackOf turns into a track or null; data, flags and
 * lessThan all go through it and leave whatever they don't handle to their base classes. The
 * notify methods only send Qt's row signals and change no rows themselves.
 */
#include "timeline/model/QTrackModel.h"

#include "timeline/model/QTrackItemChunk.h"

#include <QSize>

namespace {

const int TrackHeaderNameRole = Qt::UserRole + 5;

// The void pointer goes to IBaseChunk first, the type it is read back as, and only then through
// dynamic_cast, which gives null for a chunk that is not a track.
QTrackItemChunk *trackOf(const QModelIndex &index)
{
    return index.isValid() ? dynamic_cast<QTrackItemChunk *>(static_cast<IBaseChunk *>(index.internalPointer()))
                           : nullptr;
}

} // namespace

QTrackModel::QTrackModel(QObject *parent)
    : QBaseDetailsModel(parent)
{
}

QVariant QTrackModel::data(const QModelIndex &index, int role) const
{
    if (QTrackItemChunk *track = trackOf(index)) {
        // An invalid variant makes Qt draw no check box; the base class is not asked.
        if (role == Qt::CheckStateRole)
            return QVariant();
        if (role == Qt::DisplayRole)
            return QString::fromUtf8(track->name());
        if (role == TrackHeaderNameRole)
            return QString::fromStdString(track->trackName());
    }
    return QBaseDetailsModel::data(index, role);
}

QVariant QTrackModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical && role == Qt::SizeHintRole) {
        auto *track = dynamic_cast<QTrackItemChunk *>(recordAt(section));
        // A section without a track still gets a height, 80.
        return QSize(10, track ? track->height() : 80);
    }
    return QBaseDetailsModel::headerData(section, orientation, role);
}

Qt::ItemFlags QTrackModel::flags(const QModelIndex &index) const
{
    if (!trackOf(index))
        return Qt::NoItemFlags;
    if (index.column() == 0)
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    return QBaseDetailsModel::flags(index);
}

void QTrackModel::notifyTrackInserted(int row)
{
    beginInsertRows(QModelIndex(), row, row);
    endInsertRows();
}

void QTrackModel::notifyTrackRemoved(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
    endRemoveRows();
}

QTrackSortModel::QTrackSortModel(QObject *parent)
    : QGMBaseSortModel(parent)
{
}

bool QTrackSortModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    if (left.column() == 0) {
        QTrackItemChunk *a = trackOf(left);
        QTrackItemChunk *b = trackOf(right);
        if (a && b) {
            // Where a flag differs, the track without it comes first. A normal track against the
            // reverse track gives true, the other way round false, so index() only decides between
            // tracks of the same kind.
            if (a->isReverseTrack() != b->isReverseTrack())
                return !a->isReverseTrack();
            if (a->isEmptyTrack() != b->isEmptyTrack())
                return !a->isEmptyTrack();
            return a->index() < b->index();
        }
    }
    return QGMBaseSortModel::lessThan(left, right);
}
