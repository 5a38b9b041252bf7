/*
 * Attaches, removes and resizes the head and tail items of clips, and collects the selected ones.
 * Each clip's effect controller holds the items; this class adds the undo commands and signals
 * around changes to them. Adding an item to an occupied end goes through removeHeadTail first, and
 * removing the selection calls it once per item.
 */
#include "timeline/model/QTLHeadTailManager.h"

#include "timeline/model/GMTLAttachCommands.h"
#include "timeline/model/QEffectBlockChunk.h"
#include "timeline/model/QEffectController.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"

#include <algorithm>

namespace {
QTLHeadTailManager *g_instance = nullptr;

template <class Visit>
void forEachVisibleClip(QGMTimeLineWgt *timeline, Visit visit)
{
    QTrackManager *manager = timeline ? timeline->trackManager(false) : nullptr;
    if (!manager)
        return;
    // Root children are cast without a check, so the root must hold nothing but tracks. Clips on
    // hidden tracks are skipped.
    for (QTreeNode *trackNode : manager->root()->children()) {
        auto *track = static_cast<QTrackItemChunk *>(trackNode);
        if (!track->isVisibleKey())
            continue;
        for (QTreeNode *node : track->children()) {
            if (auto *clip = dynamic_cast<QMediaBlockChunk *>(node))
                visit(clip);
        }
    }
}
} // namespace

QTLHeadTailManager::QTLHeadTailManager(QObject *parent)
    : QObject(parent)
{
    // The first manager created becomes the shared instance; later ones don't replace it, and none
    // takes over when it is destroyed.
    if (!g_instance)
        g_instance = this;
}

QTLHeadTailManager::~QTLHeadTailManager()
{
    if (g_instance == this)
        g_instance = nullptr;
}

QTLHeadTailManager *QTLHeadTailManager::instance() { return g_instance; }

QEffectHeadTailChunk *QTLHeadTailManager::createHeadTailChunk() { return new QEffectHeadTailChunk; }

void QTLHeadTailManager::addHeadTail(QMediaBlockChunk *clip, QEffectHeadTailChunk *item)
{
    if (!clip || !item)
        return;
    QEffectController *holder = clip->effectController();
    // On this early return the item isn't attached, and the caller still has to deal with it.
    if (!holder->isHeadTailValid())
        return;
    if (QEffectHeadTailChunk *old = holder->headTailChunk(item->isHead())) {
        // Adding an item that is already in place must not remove it, as removal deletes it.
        if (old != item)
            removeHeadTail(old);
    }
    holder->setHeadTailChunk(item);
    holder->updateDurationRatios();
    emit emitAddedHeadTail(item);
    recordUndoCommand<GMTLAddHeadTailCommand>(m_undoManager, m_timeline, item);
}

// Deletes the item on success, so callers must drop their pointer. An item without a media clip
// gives false and stays alive.
bool QTLHeadTailManager::removeHeadTail(QEffectHeadTailChunk *item)
{
    if (!item)
        return false;
    auto *clip = dynamic_cast<QMediaBlockChunk *>(item->mediaChunk());
    if (!clip)
        return false;
    // The command and the signal come while the item is still attached and alive; detaching and
    // deleting have to stay last.
    recordUndoCommand<GMTLRemoveHeadTailCommand>(m_undoManager, m_timeline, item);
    emit emitDeleteHeadTail(item);
    clip->effectController()->removeHeadTailChunk(item);
    delete item;
    return true;
}

// Records no undo command, and signals even when the duration is unchanged.
void QTLHeadTailManager::setHeadTailDuration(QEffectHeadTailChunk *item, qint64 duration)
{
    if (!item)
        return;
    item->setDuration(duration);
    emit emitHeadTailDurtionChange(item);
}

void QTLHeadTailManager::emitHeadTailSelectChangeSignal() { emit emitHeadTailSelectChange(); }

int QTLHeadTailManager::selectedHeadTailCount() const
{
    // From the checked items, not a walk over every clip: selection clears ask this on each undo step.
    QTrackManager *manager = m_timeline ? m_timeline->trackManager(false) : nullptr;
    if (!manager)
        return 0;
    std::vector<QEffectHeadTailChunk *> items;
    manager->checkedHeadTails(items, true);
    return int(std::count_if(items.begin(), items.end(),
                             [](QEffectHeadTailChunk *item) { return item->checkState() == 2; }));
}

void QTLHeadTailManager::selectedHeadTails(std::vector<QEffectHeadTailChunk *> &out) const
{
    out.clear();
    forEachVisibleClip(m_timeline, [&](QMediaBlockChunk *clip) {
        std::vector<QEffectHeadTailChunk *> items;
        clip->effectController()->collectHeadTailChunks(items);
        for (QEffectHeadTailChunk *item : items) {
            if (item->checkState() == 2)
                out.push_back(item);
        }
    });
}

void QTLHeadTailManager::removeSelectedHeadTails()
{
    std::vector<QEffectHeadTailChunk *> items;
    // Gathered into a list before anything is removed, because each removal changes the
    // controller's items and would disturb a walk in progress.
    selectedHeadTails(items);
    for (QEffectHeadTailChunk *item : items)
        removeHeadTail(item);
    if (!items.empty())
        emit emitHeadTailSelectChange();
}

// Only announces a change; the item must already have its new duration.
void QTLHeadTailManager::headTailkMoveOperated(QEffectHeadTailChunk *item) { emit emitHeadTailDurtionChange(item); }
