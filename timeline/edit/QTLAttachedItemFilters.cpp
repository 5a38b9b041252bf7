#include "timeline/edit/QTLAttachedItemFilters.h"

#include "timeline/model/GMTLAttachCommands.h"
#include "timeline/model/GMTLSignCommands.h"
#include "timeline/model/QEffectBlockChunk.h"
#include "timeline/model/QEffectController.h"
#include "timeline/model/QKeyframeChunk.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QMotionBlockChunk.h"
#include "timeline/model/QTLAudioController.h"
#include "timeline/model/QTLHeadTailManager.h"
#include "timeline/model/QTLMediaSignController.h"
#include "timeline/model/QTLMotionManager.h"
#include "timeline/model/QTLTransitionController.h"
#include "timeline/model/QTLTransitionManager.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/model/QTransitionBridgeChunk.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTrackView.h"

#include <algorithm>
#include <memory>

namespace {

QTrackManager *managerOf(QTrackView *view)
{
    return view && view->timeLine() ? view->timeLine()->trackManager(false) : nullptr;
}

} // namespace

// Transitions

QTLTransitionEventFilter::QTLTransitionEventFilter(QTrackView *view)
    : QTLBaseTrackViewEventFilter(view), m_view(view), m_manager(new QTLTransitionManager)
{
    setName(QStringLiteral("image/x-timeLine-transition"));
    installOnViewport();
}

QTLTransitionEventFilter::~QTLTransitionEventFilter() { delete m_manager; }

void QTLTransitionEventFilter::onBridgeChanged(QTransitionBridgeChunk *bridge, bool notify)
{
    if (!bridge || !m_manager)
        return;
    m_manager->addBridge(bridge);
    m_view->update();
    if (notify)
        m_manager->emitTransSelectChangeSignal();
}

void QTLTransitionEventFilter::onBridgeRemoved(QTransitionBridgeChunk *bridge, bool notify)
{
    if (!bridge || !m_manager)
        return;
    m_manager->removeBridge(bridge, false);
    m_view->update();
    if (notify)
        m_manager->emitTransSelectChangeSignal();
}

void QTLTransitionEventFilter::setBridgeCheckState(QTransitionBridgeChunk *bridge, int state)
{
    if (!bridge)
        return;
    bridge->setCheckState(state);
    m_manager->emitTransSelectChangeSignal();
    m_view->update();
}

void QTLTransitionEventFilter::setBridgeDurationAndUpdate(QTransitionBlockChunk *half, qint64 duration)
{
    m_manager->setTransitionDuration(half, std::max<qint64>(duration, 1000));
    m_view->update();
}

void QTLTransitionEventFilter::removeTransFromBridge(QTransitionBlockChunk *half, bool deleteEmptyBridge)
{
    m_manager->removeTransFromBridge(half, deleteEmptyBridge);
    m_view->update();
}

void QTLTransitionEventFilter::addTransitionToBridge(QTransitionBridgeChunk *bridge, QTransitionBlockChunk *half)
{
    m_manager->addTransitionToBridge(bridge, half);
    m_view->update();
}

void QTLTransitionEventFilter::refreshBridges()
{
    // A bridge's clip fields follow its halves' clips, which undo and moves replace.
    if (m_manager) {
        for (QTreeNode *node : m_manager->bridgeNode()->children()) {
            auto *bridge = static_cast<QTransitionBridgeChunk *>(node);
            QTransitionBlockChunk *left = bridge->transitionChunk(true);
            QTransitionBlockChunk *right = bridge->transitionChunk(false);
            bridge->setMediaChunks(left ? left->mediaChunk() : nullptr, right ? right->mediaChunk() : nullptr);
        }
    }
    m_view->update();
}

// Opening and closing items

QTLHeadTailEventFilter::QTLHeadTailEventFilter(QTrackView *view)
    : QTLBaseTrackViewEventFilter(view), m_view(view), m_manager(new QTLHeadTailManager)
{
    setName(QStringLiteral("media/x-timeLine-headTail"));
    installOnViewport();
}

QTLHeadTailEventFilter::~QTLHeadTailEventFilter() { delete m_manager; }

void QTLHeadTailEventFilter::addHeadTail(QMediaBlockChunk *clip, QEffectHeadTailChunk *item, bool notify)
{
    if (!item || !m_manager)
        return;
    m_manager->addHeadTail(clip, item);
    m_view->update();
    if (notify)
        m_manager->emitHeadTailSelectChangeSignal();
}

void QTLHeadTailEventFilter::removeHeadTail(QEffectHeadTailChunk *item, bool notify)
{
    if (!item || !m_manager)
        return;
    m_manager->removeHeadTail(item);
    m_view->update();
    if (notify)
        m_manager->emitHeadTailSelectChangeSignal();
}

void QTLHeadTailEventFilter::setHeadTailCheckState(QEffectHeadTailChunk *item, int state)
{
    if (!item)
        return;
    item->setCheckState(state);
    m_manager->emitHeadTailSelectChangeSignal();
    m_view->update();
}

void QTLHeadTailEventFilter::setHeadTailDuration(QEffectHeadTailChunk *item, qint64 length)
{
    if (!item)
        return;
    m_manager->setHeadTailDuration(item, length);
    item->updateDurationRatio();
    m_view->update();
}

void QTLHeadTailEventFilter::resetEditor()
{
    // Drops the preview items a drag left on the clips.
    QTrackManager *manager = managerOf(m_view);
    if (!manager)
        return;
    for (QTreeNode *track : manager->root()->children()) {
        for (QTreeNode *node : track->children()) {
            auto *clip = dynamic_cast<QMediaBlockChunk *>(node);
            if (!clip)
                continue;
            clip->effectController()->setDragHeadTailChunk(nullptr, true);
            clip->effectController()->setDragHeadTailChunk(nullptr, false);
        }
    }
}

// Motions

QTLMotionEventFilter::QTLMotionEventFilter(QTrackView *view)
    : QTLBaseTrackViewEventFilter(view), m_view(view), m_manager(new QTLMotionManager)
{
    setName(QStringLiteral("image/x-timeLine-motion"));
    installOnViewport();
}

QTLMotionEventFilter::~QTLMotionEventFilter() { delete m_manager; }

void QTLMotionEventFilter::addMotion(QMediaBlockChunk *clip, QMotionBlockChunk *motion, int index)
{
    if (!clip || !motion || !m_manager)
        return;
    m_manager->addMotion(clip, motion, index);
    m_view->update();
}

void QTLMotionEventFilter::removeMotion(QMotionBlockChunk *motion)
{
    if (!motion || !m_manager)
        return;
    m_manager->removeMotion(motion);
    m_view->update();
}

// ---- selection helpers the track view's commands use ----

void QTLTransitionEventFilter::checkAllBridges(bool on)
{
    if (m_manager)
        m_manager->bridgeNode()->setAllChildrenChecked(on);
    if (m_view)
        m_view->viewport()->update();
}

void QTLTransitionEventFilter::deleteDisconnectBridge(bool) { refreshBridges(); }

QMediaBlockChunk *QTLTransitionEventFilter::adjacentClip(QMediaBlockChunk *clip, bool left) const
{
    auto *track = clip ? dynamic_cast<QTrackItemChunk *>(clip->parent()) : nullptr;
    if (!track)
        return nullptr;
    const qint64 start = clip->startTime();
    const qint64 end = start + clip->duration();
    for (QTreeNode *node : track->children()) {
        auto *other = dynamic_cast<QMediaBlockChunk *>(node);
        if (!other || other == clip)
            continue;
        const bool meets = left ? other->startTime() + other->duration() == start : other->startTime() == end;
        if (meets && other->transitionController() && other->transitionController()->isSupported())
            return other;
    }
    return nullptr;
}

qint64 QTLTransitionEventFilter::roomForHalf(QMediaBlockChunk *clip, bool atStart) const
{
    QTLTransitionController *holder = clip ? clip->transitionController() : nullptr;
    if (!holder)
        return 0;
    const QTransitionBlockChunk *other = holder->transitionChunk(!atStart);
    return clip->duration() - (other ? other->duration() : 0);
}

void QTLHeadTailEventFilter::clearHeadTailSelection()
{
    resetEditor();
    if (QTrackManager *manager = managerOf(m_view))
        manager->setAllHeadTailChecked(false);
}

