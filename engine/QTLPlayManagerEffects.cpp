// The play manager's slots that keep the items attached to clips (transitions, motions, opening and
// closing items, keyframes, inner tracks of combined clips) in step with the engine.
#include "engine/QTLPlayManager.h"

#include "engine/QBaseMediaSettings.h"
#include "engine/QHeadTailTextManager.h"
#include "engine/QThirdEffectManager.h"
#include "engine/QTrackMediaDelegate.h"
#include "timeline/model/QEffectBlockChunk.h"
#include "timeline/model/QEffectController.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLCombinedData.h"
#include "timeline/model/QTLTransitionController.h"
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

// ---- transition order ------------------------------------------------------------------------------

void QTLPlayManager::correctBridgeMediaSort(QTransitionBridgeChunk *bridge)
{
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
    if (!clip || clip->mediaType() != TLMediaCombined || !clip->videoObject())
        return;
    QCombinerTrackManger inner;
    inner.setMediaChunk(clip);
    QTrackItemChunk *root = inner.rootNode();
    if (!root)
        return;
    const QVector<QTreeNode *> tracks = root->children();
    for (QTreeNode *track : tracks)
        refreshTrackData(static_cast<QTrackItemChunk *>(track), clip->videoObject(), clip->audioObject());
}

void QTLPlayManager::refreshCombinerSubDataTest(QMediaBlockChunk *clip)
{
    if (!clip || !clip->videoObject())
        return;
    forEachInner(clip, [this](QTrackItemChunk *, QMediaBlockChunk *inner) { refreshBlockData(inner); });
}

void QTLPlayManager::changeCombinerTextRefreshWH(QMediaBlockChunk *clip)
{
    if (!clip || !clip->videoObject())
        return;
    forEachInner(clip, [](QTrackItemChunk *, QMediaBlockChunk *inner) {
        QBaseMediaSettings *s = inner->mediaSettings();
        QTextSettingData record;
        if (inner->mediaType() != TLMediaText || !s || !s->textSetting(record))
            return;
        record.relayout = true;
        s->setTextSetting(record);
    });
}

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

QMediaBlockChunk *clipOf(QEffectBlockChunk *item) { return item ? dynamic_cast<QMediaBlockChunk *>(item->mediaChunk()) : nullptr; }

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

// The item's description with the current values of its effect's parameters.
void addEffectParams(QThirdEffectManager *effects, QMap<QString, QEffectParamValue> &out)
{
    if (!effects)
        return;
    QList<QEffectParamInfo> params;
    effects->allParams(params);
    for (const QEffectParamInfo &p : params) {
        QEffectParamValue v;
        if (p.name && effects->getParam(p.id, v))
            out.insert(QString::fromUtf8(p.name), v);
    }
}

} // namespace

void QTLPlayManager::addedHeadTailChunk(QEffectHeadTailChunk *item)
{
    QMediaBlockChunk *clip = clipOf(item);
    QHeadTailTextManager *manager = headTailOf(clip);
    if (!manager || !item->variantData().canConvert<QBaseMediaInfo>())
        return;
    QHeadTailMediaSetting *settings = manager->createItem(item->variantData().value<QBaseMediaInfo>(), item->isHead());
    if (!settings)
        return;
    item->setMediaSettings(settings);
    if (QThirdEffectManager *effects = settings->thirdEffectManager())
        effects->setChanged(true);
    synchrHeadTailDuration(clip);
    refreshBlockData(clip);
}

void QTLPlayManager::removedHeadTailChunk(QEffectHeadTailChunk *item)
{
    QMediaBlockChunk *clip = clipOf(item);
    QHeadTailTextManager *manager = headTailOf(clip);
    if (!manager || !item->mediaSettings())
        return;
    manager->removeItem(item->isHead());
    item->setMediaSettings(nullptr);
    item->setBool(HEADTAIL_HAVE_DELETED, true);
    synchrHeadTailDuration(clip);
    refreshBlockData(clip);
}

void QTLPlayManager::changedHeadTailDuration(QEffectHeadTailChunk *item)
{
    QMediaBlockChunk *clip = clipOf(item);
    if (!clip)
        return;
    if (QThirdEffectManager *effects = effectsOf(item))
        effects->setChanged(true);
    synchrHeadTailDuration(clip);
    refreshBlockData(clip);
}

void QTLPlayManager::refreshTextHeadTail(QEffectHeadTailChunk *item)
{
    if (QMediaBlockChunk *clip = clipOf(item))
        refreshBlockData(clip);
}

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
    synchrHeadTailDuration(clip);
}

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

void QTLPlayManager::headTailCopyData(QEffectHeadTailChunk *item, QVariant &value)
{
    if (!item || !item->mediaSettings() || !item->variantData().canConvert<QBaseMediaInfo>())
        return;
    QBaseMediaInfo info = item->variantData().value<QBaseMediaInfo>();
    addEffectParams(effectsOf(item), info.mEffectParams);
    value = QVariant::fromValue(info);
}
