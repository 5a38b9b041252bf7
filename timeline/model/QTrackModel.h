#pragma once

#include "widgets/QBaseDetailsModel.h"
#include "widgets/QGMBaseSortModel.h"

// The root's tracks as rows: the track's name for display, its header name
// under UserRole + 5 and its height as the vertical header's size hint. No
// check boxes.
class QTrackModel : public QBaseDetailsModel
{
    Q_OBJECT
public:
    explicit QTrackModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Announce a row the timeline has already added to or taken from the tree.
    void notifyTrackInserted(int row);
    void notifyTrackRemoved(int row);
};

// Display order of the tracks: normal tracks by row index, then the empty
// placeholder track, then the reverse track (reversed in descending order).
class QTrackSortModel : public QGMBaseSortModel
{
    Q_OBJECT
public:
    explicit QTrackSortModel(QObject *parent = nullptr);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};
