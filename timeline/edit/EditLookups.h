#pragma once

#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTrackItemChunk.h"

#include <QModelIndex>

#include <vector>

// Look-ups the item editors share: the track a row of the track view stands for, and its clips.
namespace timelineedit {

inline QTrackItemChunk *trackOfIndex(const QModelIndex &index)
{
    if (!index.isValid() || !index.model())
        return nullptr;
    return static_cast<QTrackItemChunk *>(index.data(Qt::UserRole + 3).value<void *>());
}

// A track's clips in time order.
inline std::vector<QMediaBlockChunk *> clipsOf(QTrackItemChunk *track)
{
    std::vector<QBaseTrackChunk *> items;
    track->collectChunks(items, true);
    std::vector<QMediaBlockChunk *> out;
    for (QBaseTrackChunk *item : items) {
        if (auto *clip = dynamic_cast<QMediaBlockChunk *>(item))
            out.push_back(clip);
    }
    return out;
}

} // namespace timelineedit
