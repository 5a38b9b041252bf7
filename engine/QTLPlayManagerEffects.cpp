// The play manager's slots that keep the items attached to clips (transitions, motions, opening and
// closing items, keyframes, inner tracks of combined clips) in step with the engine.
#include "engine/QTLPlayManager.h"

#include "engine/QBaseMediaSettings.h"
#include "engine/QHeadTailTextManager.h"
#include "engine/QKeyframingMotions.h"
#include "engine/QMediaInfoRecords.h"
#include "engine/QMotionSettings.h"
#include "engine/QThirdEffectManager.h"
#include "engine/QTrackMediaDelegate.h"
#include "engine/QWatermarkMotionManager.h"
#include "timeline/model/QEffectBlockChunk.h"
#include "timeline/model/QEffectController.h"
#include "timeline/model/QKeyframeChunk.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLCombinedData.h"
#include "timeline/model/QTLMotionController.h"
#include "timeline/model/QTLTransitionController.h"
#include "timeline/model/QTrackItemChunk.h"

namespace {

// Calls fn(track, clip) for the clips directly inside a combined clip and does nothing for other
// clips or for one without existing combined data. Only one level is walked: a combined clip found
// inside is handed to fn itself, but its own inner tracks are not entered.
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
    // A copy of the track list, so the loop stays valid even if fn changes the root's children.
    const QVector<QTreeNode *> tracks = root->children();
    for (QTreeNode *track : tracks)
        for (QTreeNode *item : track->children())
            if (auto *c = dynamic_cast<QMediaBlockChunk *>(item))
                fn(static_cast<QTrackItemChunk *>(track), c);
}

// One redraw of a paused preview after the changes of this turn of the event loop: motions and keyframes are
// drawn by the program, so the engine cannot see that they changed, yet a project's clips arrive by the thousand
// and each would otherwise ask for a whole render.
void redrawSoon(QTLPlayManager *manager)
{
    // The flag is a dynamic property of the manager, so each manager has its own pending redraw.
    // If a thousand keyframe lists change in one turn of the event loop, the first call queues the
    // redraw and the other 999 return here.
    static const char kPending[] = "redrawPending";
    if (!manager || !manager->player() || manager->property(kPending).toBool())
        return;
    manager->setProperty(kPending, true);
    // The manager is also the context object of the queued call, so Qt drops the call if the
    // manager is destroyed before it runs.
    QMetaObject::invokeMethod(
        manager,
        [manager] {
            // Cleared before the redraw, so a change arriving from here on can queue the next one.
            // The player is tested again because it may have been released between queuing and
            // running.
            manager->setProperty(kPending, false);
            if (manager->player())
                vlCompRedraw(manager->player());
        },
        Qt::QueuedConnection);
}

} // namespace

// The switch is set even while the clip has no picture node; in that case refreshWatermarkInfo
// returns early and only the new application of the picture settings is left out.
void QTLPlayManager::setKeyframeEnable(QMediaBlockChunk *clip, bool on)
{
    QBaseMediaSettings *s = clip ? clip->mediaSettings() : nullptr;
    QWatermarkMotionManager *manager = s ? s->watermarkMotionManager() : nullptr;
    if (!manager)
        return;
    manager->keyframingMotions()->setEnabled(on);
    refreshWatermarkInfo(clip);
}

// Does nothing until the clip has a picture node and the manager has both a delegate and a player.
void QTLPlayManager::refreshWatermarkInfo(QMediaBlockChunk *clip)
{
    auto object = clip ? static_cast<vl_handle>(clip->videoObject()) : nullptr;
    if (!object || !m_delegate || !m_player)
        return;
    beginEditBatch();
    // The node must be selected first, because the delegate is handed only the clip and the
    // player, not the node the settings are meant for.
    vlCompSelectVideoNode(m_player, object);
    m_delegate->applyVideoSetting(clip, m_player);
    endEditBatch();
}

// Covers the inner clips only. The combined clip's own picture needs a separate
// refreshWatermarkInfo call, as refreshKeyframeMultiData makes.
void QTLPlayManager::refreshCombinedWatermarkInfo(QMediaBlockChunk *clip)
{
    forEachInner(clip, [this](QTrackItemChunk *, QMediaBlockChunk *inner) { refreshWatermarkInfo(inner); });
}

// ---- transition order ------------------------------------------------------------------------------

void QTLPlayManager::correctBridgeMediaSort(QTransitionBridgeChunk *bridge)
{
    // The left half belongs to the outgoing clip, the right half to the incoming one. The engine
    // is called only when both clips have picture nodes, so a bridge with a single half leaves the
    // node order alone.
    if (!bridge || !m_player)
        return;
    QTransitionBlockChunk *left = bridge->transitionChunk(true), *right = bridge->transitionChunk(false);
    auto *leftClip = left ? dynamic_cast<QMediaBlockChunk *>(left->mediaChunk()) : nullptr;
    auto *rightClip = right ? dynamic_cast<QMediaBlockChunk *>(right->mediaChunk()) : nullptr;
    auto a = leftClip ? static_cast<vl_handle>(leftClip->videoObject()) : nullptr;
    auto b = rightClip ? static_cast<vl_handle>(rightClip->videoObject()) : nullptr;
    if (a && b)
        vlCompHangVideoClip(m_player, a, b);
}

// A clip can take part in two transitions, one at each edge, so the bridges of both halves are put
// in order.
void QTLPlayManager::correctMediaChunkTransSort(QMediaBlockChunk *clip)
{
    if (!clip)
        return;
    QTLTransitionController *transitions = clip->transitionController();
    for (bool atStart : {true, false})
        if (QTransitionBlockChunk *half = transitions->transitionChunk(atStart))
            correctBridgeMediaSort(half->bridgeChunk());
}

// ---- combined clips --------------------------------------------------------------------------------

void QTLPlayManager::refreshCombinerSubData(QMediaBlockChunk *clip)
{
    // The clip's picture node has to exist already, because the inner tracks are hung under it.
    if (!clip || clip->mediaType() != TLMediaCombined || !clip->videoObject())
        return;
    QCombinerTrackManger inner;
    inner.setMediaChunk(clip);
    QTrackItemChunk *root = inner.rootNode();
    if (!root)
        return;
    const QVector<QTreeNode *> tracks = root->children();
    // The combined clip's own picture and sound nodes are passed as the parents of each inner
    // track, which is what makes the inner tracks part of this clip.
    for (QTreeNode *track : tracks)
        refreshTrackData(static_cast<QTrackItemChunk *>(track), clip->videoObject(), clip->audioObject());
}

// Refreshes the inner clips one by one and, unlike refreshCombinerSubData, does not go through
// their tracks or pass parent nodes.
void QTLPlayManager::refreshCombinerSubDataTest(QMediaBlockChunk *clip)
{
    if (!clip || !clip->videoObject())
        return;
    forEachInner(clip, [this](QTrackItemChunk *, QMediaBlockChunk *inner) { refreshBlockData(inner); });
}

// Takes the inner tracks out through deletedTrack, the same slot that serves ordinary tracks. The
// track list is copied first, so the loop does not depend on the root's children staying
// unchanged.
void QTLPlayManager::deletedCombinerChunk(QMediaBlockChunk *clip)
{
    if (!clip || clip->mediaType() != TLMediaCombined || !clip->existingCombinedData())
        return;
    QCombinerTrackManger inner;
    inner.setMediaChunk(clip);
    if (QTrackItemChunk *root = inner.rootNode()) {
        const QVector<QTreeNode *> tracks = root->children();
        for (QTreeNode *track : tracks)
            deletedTrack(static_cast<QTrackItemChunk *>(track));
    }
}

// Passes the same value to every inner track through trackVisibleChange, so the inner tracks
// follow the combined clip.
void QTLPlayManager::refreshVisibleCombiner(QMediaBlockChunk *clip, bool visible)
{
    if (!clip || clip->mediaType() != TLMediaCombined || !clip->existingCombinedData())
        return;
    QCombinerTrackManger inner;
    inner.setMediaChunk(clip);
    if (QTrackItemChunk *root = inner.rootNode()) {
        const QVector<QTreeNode *> tracks = root->children();
        for (QTreeNode *track : tracks)
            trackVisibleChange(static_cast<QTrackItemChunk *>(track), visible);
    }
}

// ---- opening and closing items --------------------------------------------------------------------

namespace {

// A null item gives a null clip, so a caller that has tested the result may go on to use the item
// without testing it as well.
QMediaBlockChunk *clipOfEffect(QEffectBlockChunk *item) { return item ? dynamic_cast<QMediaBlockChunk *>(item->mediaChunk()) : nullptr; }

// Null when the clip, its settings or the manager is missing; the slots below use that to skip
// clips that cannot carry opening and closing items.
QHeadTailTextManager *headTailOf(QMediaBlockChunk *clip)
{
    QBaseMediaSettings *s = clip ? clip->mediaSettings() : nullptr;
    return s ? s->headTailManager() : nullptr;
}

QThirdEffectManager *effectsOf(QTLMediaChunk *item)
{
    QBaseMediaSettings *s = item ? item->mediaSettings() : nullptr;
    return s ? s->thirdEffectManager() : nullptr;
}

} // namespace

// Builds the engine side of an opening or closing item from the media info stored in it, then
// re-times both items of the clip and refreshes the clip.
void QTLPlayManager::addedHeadTailChunk(QEffectHeadTailChunk *item)
{
    QMediaBlockChunk *clip = clipOfEffect(item);
    QHeadTailTextManager *manager = headTailOf(clip);
    if (!manager || !item->variantData().canConvert<QBaseMediaInfo>())
        return;
    QHeadTailMediaSetting *settings = manager->createItem(item->variantData().value<QBaseMediaInfo>(), item->isHead());
    if (!settings)
        return;
    // Attached before the two calls below: synchrHeadTailDuration counts only items that have
    // settings, and refreshSynchrHeadTail makes an item only while it has none, so a later pass
    // does not make it twice.
    item->setMediaSettings(settings);
    if (QThirdEffectManager *effects = settings->thirdEffectManager())
        effects->setChanged(true);
    synchrHeadTailDuration(clip);
    refreshBlockData(clip);
}

void QTLPlayManager::removedHeadTailChunk(QEffectHeadTailChunk *item)
{
    QMediaBlockChunk *clip = clipOfEffect(item);
    QHeadTailTextManager *manager = headTailOf(clip);
    if (!manager || !item->mediaSettings())
        return;
    manager->removeItem(item->isHead());
    // Cleared before the lengths are worked out again, so the removed item no longer takes time
    // from the clip.
    item->setMediaSettings(nullptr);
    item->setBool(HEADTAIL_HAVE_DELETED, true);
    synchrHeadTailDuration(clip);
    refreshBlockData(clip);
}

// A new length of one item also changes the time left between the two, so both are re-timed and
// not just the one that changed.
void QTLPlayManager::changedHeadTailDuration(QEffectHeadTailChunk *item)
{
    QMediaBlockChunk *clip = clipOfEffect(item);
    if (!clip)
        return;
    if (QThirdEffectManager *effects = effectsOf(item))
        effects->setChanged(true);
    synchrHeadTailDuration(clip);
    refreshBlockData(clip);
}

void QTLPlayManager::refreshTextHeadTail(QEffectHeadTailChunk *item)
{
    if (QMediaBlockChunk *clip = clipOfEffect(item))
        refreshBlockData(clip);
}

// Makes the engine side of items that do not have it yet, leaving out those the user removed.
void QTLPlayManager::refreshSynchrHeadTail(QMediaBlockChunk *clip)
{
    if (!clip || !headTailOf(clip))
        return;
    QEffectController *effects = clip->effectController();
    for (bool head : {true, false}) {
        QEffectHeadTailChunk *item = effects->headTailChunk(head);
        if (item && !item->mediaSettings() && !item->getBool(HEADTAIL_HAVE_DELETED))
            addedHeadTailChunk(item);
    }
    // Runs even when nothing was made, so a change of the clip's own length still reaches the
    // existing items.
    synchrHeadTailDuration(clip);
}

// Works in two passes, because each item is told the time left over by both. For a clip of
// 5,000,000 with an opening of 1,000,000 and a closing of 500,000, both receive a rest of
// 3,500,000; once the closing item is gone, the opening receives 4,000,000. Items without settings
// are neither counted nor told.
void QTLPlayManager::synchrHeadTailDuration(QMediaBlockChunk *clip)
{
    if (!clip)
        return;
    QEffectController *effects = clip->effectController();
    QEffectHeadTailChunk *items[2] = {effects->headTailChunk(true), effects->headTailChunk(false)};
    qint64 rest = clip->duration();
    for (QEffectHeadTailChunk *item : items)
        if (item && item->mediaSettings())
            rest -= item->duration();
    for (QEffectHeadTailChunk *item : items)
        if (auto *s = item ? dynamic_cast<QHeadTailMediaSetting *>(item->mediaSettings()) : nullptr)
            s->setEffectTimes(item->duration(), rest, clip->duration());
}

// Starts from the item's stored media info and adds the parameters of its live effects. The value
// is left untouched when the item has no settings or no media info.
void QTLPlayManager::headTailCopyData(QEffectHeadTailChunk *item, QVariant &value)
{
    if (!item || !item->mediaSettings() || !item->variantData().canConvert<QBaseMediaInfo>())
        return;
    QBaseMediaInfo info = item->variantData().value<QBaseMediaInfo>();
    addEffectParams(effectsOf(item), info.mEffectParams);
    value = QVariant::fromValue(info);
}

// ---- transitions -----------------------------------------------------------------------------------

namespace {

// A result that is not null proves that the clip and its media settings exist too; callers such as
// synchrKeyframeMediaInfo rely on this and do not test them again.
QWatermarkMotionManager *overlayOf(QMediaBlockChunk *clip)
{
    QBaseMediaSettings *s = clip ? clip->mediaSettings() : nullptr;
    return s ? s->watermarkMotionManager() : nullptr;
}

QMediaBlockChunk *halfClip(QTransitionBlockChunk *half) { return half ? dynamic_cast<QMediaBlockChunk *>(half->mediaChunk()) : nullptr; }

// The half's length split into the two ints of the timing record (low half first) and its window.
void timeRecord(QMotionSettingData &r, QTransitionBlockChunk *half)
{
    const quint64 offset = quint64(half->offset());
    r.flag1 = true;
    r.flag2 = half->isRightSide();
    // The two ints carry the bits of one 64-bit value. An offset of 5,000,000,000 gives
    // 705,032,704 here and 1 in reserved2. A low part above 2,147,483,647 shows as a negative int,
    // so it must be read back as unsigned.
    r.reserved1 = int(quint32(offset & 0xffffffffu));
    r.reserved2 = int(quint32(offset >> 32));
    r.startTime = 0;
    r.duration = half->duration();
}

void addEffectParamsOf(QBaseMediaSettings *settings, QMap<QString, QEffectParamValue> &out)
{
    addEffectParams(settings ? settings->thirdEffectManager() : nullptr, out);
}

} // namespace

void QTLPlayManager::transitionEdges(QMediaBlockChunk *clip, QTransitionBlockChunk *half, qint64 &startEdge, qint64 &endEdge)
{
    startEdge = endEdge = 0;
    if (!clip || !half)
        return;
    const bool right = half->isRightSide();
    // A right half sits at the clip's start; the other edge is its end.
    QTransitionBlockChunk *other = clip->transitionController()->transitionChunk(!right);
    const qint64 x = other && other != half ? other->offset() : 0;
    // With a right half of 400,000 on the clip and a left half of 300,000 at its other end, both
    // calls, for either half, give a start edge of 400,000 and an end edge of 300,000.
    startEdge = right ? half->offset() : x;
    endEdge = right ? x : half->offset();
}

// Both edges are sent together, so a change to one half has to carry the other half's current
// length along with it.
void QTLPlayManager::sendTransitionEdges(QTransitionBlockChunk *half, bool removed)
{
    QMediaBlockChunk *clip = halfClip(half);
    auto object = clip ? static_cast<vl_handle>(clip->videoObject()) : nullptr;
    if (!object || !m_player)
        return;
    qint64 start = 0, end = 0;
    transitionEdges(clip, half, start, end);
    // The half being removed still reports its length, so its own edge is zeroed here while the
    // other is kept: removing the right half of a clip with edges 400,000 and 300,000 sends 0 and
    // 300,000.
    if (removed)
        (half->isRightSide() ? start : end) = 0;
    beginEditBatch();
    // The edge call names only the player and acts on the selected node, so the selection must
    // come directly before it.
    vlCompSelectVideoNode(m_player, object);
    vlNodeSetEdges(m_player, start, end);
    endEditBatch();
}

// Replaces the half's motion with a new one made from its media info. The partner link is left to
// the callers: addedTransition and refreshTransitionBridgeData call synchrBrotherSetting
// afterwards.
void QTLPlayManager::refreshTransitionData(QTransitionBlockChunk *half)
{
    QWatermarkMotionManager *manager = overlayOf(halfClip(half));
    if (!manager || !half->variantData().canConvert<QBaseMediaInfo>())
        return;
    const bool enter = half->isRightSide();
    if (manager->edgeMotion(enter)) {
        // The half lets go of the motion before the manager removes it, so it does not keep a
        // pointer to a removed object.
        half->setMediaSettings(nullptr);
        manager->removeEdgeMotion(enter);
    }
    QTransitionMotionSetting *motion = manager->createEdgeMotion(half->variantData().value<QBaseMediaInfo>(), enter);
    if (!motion)
        return;
    QMotionSettingData r;
    // The record is read first because timeRecord overwrites only the timing fields; whatever else
    // the motion put there is written back unchanged.
    motion->motionData(r);
    timeRecord(r, half);
    motion->setMotionData(r);
    motion->applyMotion();
    half->setMediaSettings(motion);
    sendTransitionEdges(half, false);
}

// Re-times the motion in place and does nothing when there is none. Because the object stays the
// same, the partner links and the half's settings pointer remain valid, which
// refreshTransitionData cannot offer.
void QTLPlayManager::updateEdgeMotion(QTransitionBlockChunk *half)
{
    QWatermarkMotionManager *manager = overlayOf(halfClip(half));
    QTransitionMotionSetting *motion = manager ? manager->edgeMotion(half->isRightSide()) : nullptr;
    if (!motion)
        return;
    QMotionSettingData r;
    motion->motionData(r);
    timeRecord(r, half);
    motion->setMotionData(r);
    motion->applyMotion();
    sendTransitionEdges(half, false);
}

void QTLPlayManager::changedTransDurtion(QTransitionBlockChunk *half) { updateEdgeMotion(half); }

void QTLPlayManager::deletedTransition(QTransitionBlockChunk *half)
{
    QWatermarkMotionManager *manager = overlayOf(halfClip(half));
    if (!manager)
        return;
    const bool enter = half->isRightSide();
    // Noted before the removal: without a motion there are no edges to reset, yet the half's
    // settings pointer is cleared in either case.
    const bool had = manager->edgeMotion(enter) != nullptr;
    half->setMediaSettings(nullptr);
    if (!had)
        return;
    manager->removeEdgeMotion(enter);
    sendTransitionEdges(half, true);
    // Comes after the removal, so the brother pass finds this motion missing and clears the
    // partner of the remaining half.
    synchrBrotherSetting(half->bridgeChunk());
}

void QTLPlayManager::addedTransition(QTransitionBlockChunk *half)
{
    if (!half)
        return;
    // The motion has to exist before the brother pass, which links two halves only when both have
    // one. The first half added therefore gets no partner yet, and the call for the second half
    // links both.
    refreshTransitionData(half);
    correctBridgeMediaSort(half->bridgeChunk());
    synchrBrotherSetting(half->bridgeChunk());
}

namespace {

// Runs one of the half slots on each half the bridge holds, inside one edit batch so the preview
// redraws once for the bridge.
void eachHalfInBatch(QTLPlayManager *manager, QTransitionBridgeChunk *bridge,
                     void (QTLPlayManager::*slot)(QTransitionBlockChunk *), bool settleBridge)
{
    // Batches are counted, so the pairs inside sendTransitionEdges nest in this one and do not end
    // it early. The bridge must not be null; the callers test it.
    manager->beginEditBatch();
    for (bool left : {true, false})
        if (QTransitionBlockChunk *half = bridge->transitionChunk(left))
            (manager->*slot)(half);
    // Asked for when motions are made anew. A change of length keeps the motion objects, so order
    // and links still hold, and deletedTransition updates the links itself.
    if (settleBridge) {
        manager->correctBridgeMediaSort(bridge);
        manager->synchrBrotherSetting(bridge);
    }
    manager->endEditBatch();
}

} // namespace

void QTLPlayManager::addedBridge(QTransitionBridgeChunk *bridge)
{
    if (bridge)
        eachHalfInBatch(this, bridge, &QTLPlayManager::addedTransition, true);
}

void QTLPlayManager::deletedBridge(QTransitionBridgeChunk *bridge)
{
    if (!bridge)
        return;
    // The outer pair keeps the last brother pass in the same batch as the two removals.
    beginEditBatch();
    eachHalfInBatch(this, bridge, &QTLPlayManager::deletedTransition, false);
    synchrBrotherSetting(bridge);
    endEditBatch();
}

void QTLPlayManager::changedBridgeDurtion(QTransitionBridgeChunk *bridge)
{
    if (bridge)
        eachHalfInBatch(this, bridge, &QTLPlayManager::changedTransDurtion, false);
}

void QTLPlayManager::refreshTransitionBridgeData(QTransitionBridgeChunk *bridge)
{
    if (bridge)
        eachHalfInBatch(this, bridge, &QTLPlayManager::refreshTransitionData, true);
}

// Gives the exit motion of the left clip and the enter motion of the right clip each other's clip
// settings.
void QTLPlayManager::synchrBrotherSetting(QTransitionBridgeChunk *bridge)
{
    if (!bridge)
        return;
    QMediaBlockChunk *leftClip = halfClip(bridge->transitionChunk(true));
    QMediaBlockChunk *rightClip = halfClip(bridge->transitionChunk(false));
    QBaseMediaSettings *left = leftClip ? leftClip->mediaSettings() : nullptr;
    QBaseMediaSettings *right = rightClip ? rightClip->mediaSettings() : nullptr;
    if (!left && !right)
        return;
    QTransitionMotionSetting *exit = overlayOf(leftClip) ? overlayOf(leftClip)->edgeMotion(false) : nullptr;
    QTransitionMotionSetting *enter = overlayOf(rightClip) ? overlayOf(rightClip)->edgeMotion(true) : nullptr;
    // A partner is set only when both motions exist. Otherwise the remaining one gets null, so it
    // does not hold on to the settings of a clip it no longer shares a transition with.
    if (exit)
        exit->setPartnerSettings(enter ? right : nullptr);
    if (enter)
        enter->setPartnerSettings(exit ? left : nullptr);
}

void QTLPlayManager::transitionBridgeCopyData(QTransitionBridgeChunk *bridge, QVariant &value)
{
    if (!bridge || !bridge->variantData().canConvert<QBaseMediaInfo>())
        return;
    QBaseMediaInfo info = bridge->variantData().value<QBaseMediaInfo>();
    // One half is enough for the copy: the left one if present, otherwise the right. With neither,
    // the manager below is null and the stored media info is copied as it is.
    QTransitionBlockChunk *half = bridge->transitionChunk(true) ? bridge->transitionChunk(true) : bridge->transitionChunk(false);
    QWatermarkMotionManager *manager = overlayOf(halfClip(half));
    if (manager)
        addEffectParamsOf(manager->edgeMotion(half->isRightSide()), info.mMotionEffectParams);
    value = QVariant::fromValue(info);
}

// ---- motions ---------------------------------------------------------------------------------------

void QTLPlayManager::addedMotion(QMotionBlockChunk *motion)
{
    // Makes a new setting on each call without looking for an earlier one, which is why
    // refreshBlockMotionData passes only motions that have none.
    QWatermarkMotionManager *manager = overlayOf(motion ? dynamic_cast<QMediaBlockChunk *>(motion->mediaChunk()) : nullptr);
    if (!manager || !motion->variantData().canConvert<QBaseMediaInfo>())
        return;
    QVideoMotionSetting *settings = manager->addMotion(motion->variantData().value<QBaseMediaInfo>());
    if (!settings)
        return;
    settings->applyMotion();
    motion->setMediaSettings(settings);
    redrawSoon(this);
}

void QTLPlayManager::removedMotion(QMotionBlockChunk *motion)
{
    QWatermarkMotionManager *manager = overlayOf(motion ? dynamic_cast<QMediaBlockChunk *>(motion->mediaChunk()) : nullptr);
    auto *settings = motion ? dynamic_cast<QVideoMotionSetting *>(motion->mediaSettings()) : nullptr;
    if (!manager || !settings)
        return;
    // Detached before the manager removes the setting, so the motion item does not point to a
    // removed object.
    motion->setMediaSettings(nullptr);
    manager->removeMotion(settings);
    redrawSoon(this);
}

// Applies the existing setting again without reading the item's media info; a motion that has no
// setting yet is left to addedMotion.
void QTLPlayManager::refreshMotionBlockData(QMotionBlockChunk *motion)
{
    auto *settings = motion ? dynamic_cast<QVideoMotionSetting *>(motion->mediaSettings()) : nullptr;
    if (!settings)
        return;
    settings->applyMotion();
    redrawSoon(this);
}

void QTLPlayManager::refreshBlockMotionData(QMediaBlockChunk *clip)
{
    if (!clip || !overlayOf(clip))
        return;
    QTLMotionController *motions = clip->motionController();
    if (!motions->isSupported())
        return;
    for (int i = 0; i < motions->motionCount(); ++i)
        if (QMotionBlockChunk *m = motions->motionAt(i))
            if (!m->mediaSettings())
                addedMotion(m);
}

// Hands over the clip's place, length and both trims, so that its motions are timed against the
// current window.
void QTLPlayManager::refreshMediaoMotionTime(QMediaBlockChunk *clip)
{
    if (QWatermarkMotionManager *manager = overlayOf(clip))
        manager->setBlockTimes(clip->startTime(), clip->duration(), clip->trimLeft(), clip->trimRight());
}

void QTLPlayManager::motionCopyData(QMotionBlockChunk *motion, QVariant &value)
{
    if (!motion || !motion->variantData().canConvert<QBaseMediaInfo>())
        return;
    QBaseMediaInfo info = motion->variantData().value<QBaseMediaInfo>();
    // Without a live setting the stored media info is still copied. With one, its effect
    // parameters are added, and each of the two motion records is taken over only when the setting
    // reports that it has it.
    if (auto *settings = dynamic_cast<QVideoMotionSetting *>(motion->mediaSettings())) {
        addEffectParamsOf(settings, info.mMotionEffectParams);
        QMotionSettingData r;
        if (settings->motionData(r, false))
            info.setMotionData(r, false);
        if (settings->motionData(r, true))
            info.setMotionData(r, true);
    }
    value = QVariant::fromValue(info);
}

// ---- keyframes -------------------------------------------------------------------------------------

void QTLPlayManager::refreshKeyframeMultiData(QMediaBlockChunk *clip)
{
    // Rebuilds the whole list from the clip's keyframe items and replaces the old one, so adding,
    // moving and deleting a keyframe all go through here.
    QWatermarkMotionManager *manager = overlayOf(clip);
    if (!manager)
        return;
    QTLKeyframeController *keys = clip->keyframeController();
    if (!keys->isSupported())
        return;
    std::vector<QKeyframeChunk *> items;
    keys->sortedKeyframes(items, true);
    QVector<QKeyframeEntry> list;
    for (QKeyframeChunk *k : items) {
        auto *data = dynamic_cast<QKeyframeDataController *>(k->mediaDataController());
        QKeyframeEntry e;
        e.time = k->startTime();
        // A keyframe without a stored value still gets its entry, with the time set and the value
        // left at its default.
        if (data && data->value())
            e.value = *data->value();
        list.append(e);
    }
    manager->keyframingMotions()->setKeyframes(list);
    // With no keyframes left, the ordinary picture settings are applied again, to the inner clips
    // first and then to the clip itself. For a clip that is not combined the first call does
    // nothing.
    if (list.isEmpty()) {
        refreshCombinedWatermarkInfo(clip);
        refreshWatermarkInfo(clip);
    }
    redrawSoon(this);
}

// The manager and its keyframing object each keep a frame rate, so both are given the same one.
void QTLPlayManager::synchrKeyframeMediaInfo(QMediaBlockChunk *clip)
{
    QWatermarkMotionManager *manager = overlayOf(clip);
    if (!manager)
        return;
    int num = 0, den = 0;
    clip->mediaSettings()->frameRate(num, den);
    manager->setFrameRate(num, den);
    manager->keyframingMotions()->setFrameRate(num, den);
}

// Links one inner clip to its combined clip, the upward counterpart of synchrCombinedKeyframeData.
// The owner chunk is tried when there is no parent clip, and a parent that is not a combined clip
// is ignored.
void QTLPlayManager::synchrKeyframeInfoForCombined(QMediaBlockChunk *clip)
{
    QWatermarkMotionManager *manager = overlayOf(clip);
    QMediaBlockChunk *parent = clip ? clip->parentClip() : nullptr;
    if (!parent)
        parent = clip ? dynamic_cast<QMediaBlockChunk *>(clip->ownerChunk()) : nullptr;
    QWatermarkMotionManager *parentManager = parent && parent->mediaType() == TLMediaCombined ? overlayOf(parent) : nullptr;
    if (!manager || !parentManager)
        return;
    manager->keyframingMotions()->setMotionObject(parentManager->keyframingMotions());
}

// Links the inner clips to this clip's keyframing object, one level deep. A combined clip inside
// this one is linked too, but its own inner clips need a call made for it.
void QTLPlayManager::synchrCombinedKeyframeData(QMediaBlockChunk *clip)
{
    QWatermarkMotionManager *manager = overlayOf(clip);
    if (!manager || clip->mediaType() != TLMediaCombined)
        return;
    QKeyframingMotions *parent = manager->keyframingMotions();
    forEachInner(clip, [parent](QTrackItemChunk *, QMediaBlockChunk *inner) {
        if (QWatermarkMotionManager *m = overlayOf(inner))
            m->keyframingMotions()->setMotionObject(parent);
    });
}
