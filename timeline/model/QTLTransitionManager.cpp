/*
 * Builds, pairs, resizes, copies and removes the transition halves that sit on clips and the
 * bridges that join two of them. A half is reached both through its clip's QTLTransitionController
 * and through its bridge, so removal has to clear both before the half is deleted. One bool
 * convention runs through the code: a half with isRightSide() true sits at its clip's start, its
 * partner is bridge->transitionChunk(true), and its own slot is transitionChunk(false). Copies go
 * into a second tree of copy bridges, apart from the live ones.
 */
#include "timeline/model/QTLTransitionManager.h"

#include "timeline/model/GMTLTransitionCommands.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLTransitionController.h"
#include "timeline/model/QTransitionBridgeChunk.h"

namespace {

QTLTransitionController *holderOf(QTLMediaChunk *clip)
{
    auto *block = dynamic_cast<QMediaBlockChunk *>(clip);
    return block ? block->transitionController() : nullptr;
}

} // namespace

QTLTransitionManager::QTLTransitionManager(QObject *parent)
    : QObject(parent), m_bridgeNode(new QTreeNode()), m_copyNode(new QTreeNode())
{
}

QTLTransitionManager::~QTLTransitionManager()
{
    // Live halves outlive this object with their bridge pointer cleared, whereas copied halves are
    // deleted together with their copy bridges.
    clearBridges();
    delete m_bridgeNode;
    clearCopyBridges();
    delete m_copyNode;
}

// The bridge's own address serves as its key. The bridge is not in the bridge list until
// addBridge, so until then the caller must keep track of it.
QTransitionBridgeChunk *QTLTransitionManager::createBridge()
{
    auto *bridge = new QTransitionBridgeChunk;
    bridge->setBridgeKey(static_cast<qint64>(reinterpret_cast<qintptr>(bridge)));
    return bridge;
}

QTransitionBlockChunk *QTLTransitionManager::createTransitionChunk() { return new QTransitionBlockChunk; }

QTransitionBlockChunk *QTLTransitionManager::createTransition(QTLMediaChunk *clip, qint64 duration, qint64 offset,
                                                              bool rightSide)
{
    QTLTransitionController *holder = holderOf(clip);
    if (!holder || !holder->isSupported())
        return nullptr;
    // A clip has one half per side, so an old one is deleted first, along with its bridge if no
    // partner remains. An empty slot is fine, as removeTransition returns at once on null.
    removeTransition(holder->transitionChunk(rightSide), true);
    QTransitionBlockChunk *half = createTransitionChunk();
    half->setMediaChunk(clip);
    half->setBridgeDuration(duration);
    half->setOffset(offset);
    half->setRightSide(rightSide);
    holder->setTransitionChunk(half, rightSide);
    return half;
}

void QTLTransitionManager::addBridge(QTransitionBridgeChunk *bridge)
{
    if (!bridge)
        return;
    m_bridgeNode->appendChild(bridge);
    emit emitAddedBridge(bridge);
    recordUndoCommand<GMTLAddTransBridgeCommand>(m_undoManager, m_timeline, bridge);
}

// Makes the partner follow the new half's length. With a half of 3000 and a partner whose offset
// was 2000, the partner gets bridge duration 3000 and offset 3000, and emitTransDurtionChange goes
// out; had the offset been 3000 already, that signal would be skipped.
bool QTLTransitionManager::addTransitionToBridge(QTransitionBridgeChunk *bridge, QTransitionBlockChunk *half)
{
    if (!bridge || !half)
        return false;
    const qint64 length = half->duration();
    if (QTransitionBlockChunk *partner = bridge->transitionChunk(half->isRightSide())) {
        const qint64 oldOffset = partner->offset();
        partner->setBridgeDuration(length);
        partner->setOffset(length);
        half->setOffset(partner->duration());
        if (oldOffset != length)
            emit emitTransDurtionChange(partner);
    }
    half->setBridgeChunk(bridge);
    emit emitAddedTrans(half);
    emit emitAddTransBridgeDurtionChange(bridge);
    return true;
}

// Unlike addTransitionToBridge, this keeps both durations, sends no signals and only crosses the
// offsets: a half of 2000 joining a partner of 3000 gets offset 3000, and the partner gets 2000.
void QTLTransitionManager::attachTransitionToBridge(QTransitionBridgeChunk *bridge, QTransitionBlockChunk *half)
{
    if (!bridge || !half)
        return;
    if (QTransitionBlockChunk *partner = bridge->transitionChunk(half->isRightSide())) {
        partner->setOffset(half->duration());
        half->setOffset(partner->duration());
    }
    half->setBridgeChunk(bridge);
}

void QTLTransitionManager::setTransitionDuration(QTransitionBlockChunk *half, qint64 duration)
{
    if (!half)
        return;
    // Shorter lengths are raised to the minimum, so 400 becomes 1000 for the half and its partner
    // alike.
    if (duration < 1000)
        duration = 1000;
    half->setBridgeDuration(duration);
    QTransitionBridgeChunk *bridge = half->bridgeChunk();
    if (bridge) {
        if (QTransitionBlockChunk *partner = bridge->transitionChunk(half->isRightSide())) {
            partner->setBridgeDuration(duration);
            partner->setOffset(duration);
            half->setOffset(duration);
        }
    }
    emit emitBridgeDurtionChange(bridge);
}

void QTLTransitionManager::emitTransSelectChangeSignal() { emit emitTransSelectChange(); }

// Copies a half only when its clip is checked (state 2) and, if the partner has a clip, that one
// is checked too. The copy joins a copy bridge, and clearCopyBridges deletes the halves it finds
// there.
QTransitionBlockChunk *QTLTransitionManager::copyTransition(QTransitionBlockChunk *half)
{
    if (!half || !half->mediaChunk() || half->mediaChunk()->checkState() != 2)
        return nullptr;
    QTransitionBridgeChunk *bridge = half->bridgeChunk();
    if (!bridge)
        return nullptr;
    QTransitionBlockChunk *partner = bridge->transitionChunk(half->isRightSide());
    QTLMediaChunk *partnerClip = partner ? partner->mediaChunk() : nullptr;
    if (partnerClip && partnerClip->checkState() != 2)
        return nullptr;
    QVariant data = bridge->variantData();
    emit emitTransitionBridgeCopyData(bridge, data);
    // The two halves of one bridge meet again through clip addresses. With clips A and B, copying
    // A's half looks for key B, finds nothing and makes a copy bridge keyed A; copying B's half
    // then looks for key A and joins that bridge. Without a partner clip the key is -1, which
    // findCopyBridge rejects, so the half gets a copy bridge of its own.
    const qint64 key = partnerClip ? static_cast<qint64>(reinterpret_cast<qintptr>(partnerClip)) : -1;
    QTransitionBridgeChunk *copyBridge = findCopyBridge(key);
    if (!copyBridge) {
        copyBridge = new QCopyTransitionBridgeChunk;
        copyBridge->setBridgeKey(static_cast<qint64>(reinterpret_cast<qintptr>(half->mediaChunk())));
        m_copyNode->appendChild(copyBridge);
    }
    QTransitionBlockChunk *copy = createTransitionChunk();
    copy->copyTransitionFrom(half);
    copy->setBridgeChunk(copyBridge);
    copyBridge->copyBridgeFrom(bridge, false);
    copyBridge->setVariantData(data);
    return copy;
}

void QTLTransitionManager::clearCopyBridges()
{
    const QVector<QTreeNode *> bridges = m_copyNode->children();
    m_copyNode->removeAllChildren();
    for (QTreeNode *node : bridges) {
        auto *bridge = static_cast<QTransitionBridgeChunk *>(node);
        delete bridge->transitionChunk(true);
        delete bridge->transitionChunk(false);
        delete bridge;
    }
}

// The half is deleted here, so its side and bridge are read first and callers must drop their
// pointer to it. With deleteEmptyBridge the bridge goes too when no partner is left.
bool QTLTransitionManager::removeTransition(QTransitionBlockChunk *half, bool deleteEmptyBridge)
{
    if (!half)
        return false;
    const bool side = half->isRightSide();
    QTransitionBridgeChunk *bridge = half->bridgeChunk();
    if (QTLTransitionController *holder = holderOf(half->mediaChunk())) {
        // The clip may hold a different half on this side, and that one must stay.
        if (holder->transitionChunk(side) == half)
            holder->setTransitionChunk(nullptr, side);
    }
    if (bridge) {
        QTransitionBlockChunk *partner = bridge->transitionChunk(side);
        if (partner)
            partner->setOffset(0);
        bridge->setTransitionChunk(nullptr, !side);
        if (deleteEmptyBridge && !partner)
            deleteBridge(bridge);
    }
    half->setBridgeChunk(nullptr);
    delete half;
    return true;
}

// True means the clip has a controller, even when there was no half on that side to remove.
bool QTLTransitionManager::removeClipTransition(QTLMediaChunk *clip, bool atStart, bool deleteEmptyBridge)
{
    QTLTransitionController *holder = holderOf(clip);
    if (!holder)
        return false;
    removeTransition(holder->transitionChunk(atStart), deleteEmptyBridge);
    holder->setTransitionChunk(nullptr, atStart);
    return true;
}

bool QTLTransitionManager::removeTransFromBridge(QTransitionBlockChunk *half, bool deleteEmptyBridge)
{
    if (!half)
        return false;
    // Sent before the removal, while receivers can still read the half.
    emit emitDeleteTrans(half);
    removeClipTransition(half->mediaChunk(), half->isRightSide(), deleteEmptyBridge);
    return true;
}

void QTLTransitionManager::removeBridge(QTransitionBridgeChunk *bridge, bool useAnchors)
{
    if (!bridge)
        return;
    // Recording comes first because the bridge and its halves are deleted further down. Under a
    // pending parent the command becomes its child and is not pushed on the stack itself.
    if (m_undoManager && m_undoManager->canRecord()) {
        if (QUndoCommand *parent = m_undoManager->parentCommand()) {
            auto *command = new GMTLRemoveTransitionCommand(m_timeline, bridge, useAnchors, parent);
            command->setFirstRedoDone(true);
        } else {
            m_undoManager->undoStack()->push(new GMTLRemoveTransitionCommand(m_timeline, bridge, false));
        }
    }
    emit emitDeleteBridge(bridge);
    // Fetched now because a bridge with only a left half is deleted by the first removal and could
    // not be asked afterwards.
    QTransitionBlockChunk *right = bridge->transitionChunk(false);
    // Removing the left half may not delete the bridge (the right one still holds it);
    // removing the last half does.
    removeTransition(bridge->transitionChunk(true), true);
    removeTransition(right, true);
}

bool QTLTransitionManager::deleteBridge(QTransitionBridgeChunk *bridge)
{
    if (!bridge)
        return false;
    bridge->setCheckState(0);
    m_bridgeNode->removeChild(bridge);
    delete bridge;
    return true;
}

// True means the bridge was deleted and the pointer is dead; null or a bridge with both halves
// gives false.
bool QTLTransitionManager::deleteBridgeIfIncomplete(QTransitionBridgeChunk *bridge)
{
    if (!bridge || (bridge->transitionChunk(true) && bridge->transitionChunk(false)))
        return false;
    deleteBridge(bridge);
    return true;
}

QTransitionBridgeChunk *QTLTransitionManager::selectedBridge() const
{
    // With several bridges checked, the first in child order is returned, so removeSelectedBridge
    // takes away one bridge per call.
    for (QTreeNode *node : m_bridgeNode->children()) {
        if (node->checkState() == 2)
            return static_cast<QTransitionBridgeChunk *>(node);
    }
    return nullptr;
}

int QTLTransitionManager::selectedBridgeCount() const { return m_bridgeNode->checkedCount(); }

void QTLTransitionManager::removeSelectedBridge()
{
    if (QTransitionBridgeChunk *bridge = selectedBridge()) {
        removeBridge(bridge, false);
        emit emitTransSelectChange();
    }
}

// Works through whole bridges, so the neighbouring clips lose their halves too. A half with no
// bridge stays on the clip.
void QTLTransitionManager::removeClipTransitions(QTLMediaChunk *clip)
{
    QTLTransitionController *holder = holderOf(clip);
    if (!holder || !holder->isSupported())
        return;
    // The end half is read after the start bridge went: removing one bridge
    // can delete the other half's record only through that half's own bridge.
    if (QTransitionBlockChunk *start = holder->transitionChunk(true)) {
        if (start->bridgeChunk())
            removeBridge(start->bridgeChunk(), false);
    }
    if (QTransitionBlockChunk *end = holder->transitionChunk(false)) {
        if (end->bridgeChunk())
            removeBridge(end->bridgeChunk(), false);
    }
}

void QTLTransitionManager::clearBridges()
{
    const QVector<QTreeNode *> bridges = m_bridgeNode->children();
    m_bridgeNode->removeAllChildren();
    for (QTreeNode *node : bridges) {
        auto *bridge = static_cast<QTransitionBridgeChunk *>(node);
        // The halves stay with their clips; they must not point at a deleted bridge.
        for (bool left : {true, false}) {
            if (QTransitionBlockChunk *half = bridge->transitionChunk(left))
                half->setBridgeChunk(nullptr);
        }
        delete bridge;
    }
}

// Deletes the halves as well, which clearBridges on its own leaves with their clips. No signals
// are sent and no undo command is recorded.
void QTLTransitionManager::deleteAllBridges()
{
    for (QTreeNode *node : m_bridgeNode->children()) {
        auto *bridge = static_cast<QTransitionBridgeChunk *>(node);
        for (bool left : {true, false}) {
            QTransitionBlockChunk *half = bridge->transitionChunk(left);
            if (!half)
                continue;
            if (QTLTransitionController *holder = holderOf(half->mediaChunk())) {
                if (holder->transitionChunk(half->isRightSide()) == half)
                    holder->setTransitionChunk(nullptr, half->isRightSide());
            }
            // clearBridges reads both slots again, so without this it would call into a half that
            // is already deleted.
            bridge->setTransitionChunk(nullptr, left);
            delete half;
        }
    }
    clearBridges();
}

QTransitionBridgeChunk *QTLTransitionManager::findCopyBridge(qint64 key) const
{
    if (key < 0)
        return nullptr;
    for (QTreeNode *node : m_copyNode->children()) {
        auto *bridge = static_cast<QTransitionBridgeChunk *>(node);
        if (bridge->bridgeKey() == key)
            return bridge;
    }
    return nullptr;
}
