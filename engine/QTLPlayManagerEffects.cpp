// The play manager's slots that keep the items attached to clips (transitions, motions, opening and
// closing items, keyframes, inner tracks of combined clips) in step with the engine.
#include "engine/QTLPlayManager.h"

#include "engine/QBaseMediaSettings.h"
#include "engine/QTrackMediaDelegate.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLCombinedData.h"
#include "timeline/model/QTrackItemChunk.h"

namespace {

template <class Fn>
void forEachInner(QMediaBlockChunk *clip, Fn fn)
{
    if (!clip || clip->mediaType() != TLMediaCombined || !clip->existingCombinedData())
        return;
    QCombinerTrackManger inner;
    inner.setMediaChunk(clip);
    QTrackItemChunk *root = inner.rootNode();
    if (!root)
        return;
    const QVector<QTreeNode *> tracks = root->children();
    for (QTreeNode *track : tracks)
        for (QTreeNode *item : track->children())
            if (auto *c = dynamic_cast<QMediaBlockChunk *>(item))
                fn(static_cast<QTrackItemChunk *>(track), c);
}

} // namespace

void QTLPlayManager::setKeyframeEnable(QMediaBlockChunk *clip, bool on)
{
    QBaseMediaSettings *s = clip ? clip->mediaSettings() : nullptr;
    if (!s || !s->watermarkMotionManager())
        return;
    Q_UNUSED(on)
    refreshWatermarkInfo(clip);
}

void QTLPlayManager::refreshWatermarkInfo(QMediaBlockChunk *clip)
{
    auto object = clip ? static_cast<vl_handle>(clip->videoObject()) : nullptr;
    if (!object || !m_delegate || !m_player)
        return;
    beginEditBatch();
    vlCompSelectVideoNode(m_player, object);
    m_delegate->applyVideoSetting(clip, m_player);
    endEditBatch();
}

void QTLPlayManager::refreshCombinedWatermarkInfo(QMediaBlockChunk *clip)
{
    forEachInner(clip, [this](QTrackItemChunk *, QMediaBlockChunk *inner) { refreshWatermarkInfo(inner); });
}
