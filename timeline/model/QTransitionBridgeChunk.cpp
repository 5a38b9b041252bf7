/*
 * Treats the two halves of a transition as one timeline item. Times, positions and widths are not
 * stored here but worked out from the halves on each call, and a missing half counts as zero. The
 * clips set through setMediaChunks are a second pair beside the halves, and several methods take a
 * flag that picks which pair is meant. The drag bridge differs: it makes and deletes its own
 * halves and reports a stored duration instead of the sum.
 */
#include "timeline/model/QTransitionBridgeChunk.h"
#include "widgets/QWriteCount.h"

#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLTransitionController.h"

QTransitionBridgeChunk::QTransitionBridgeChunk()
{
    setMediaType(TLMediaTransition);
}

QTransitionBridgeChunk::~QTransitionBridgeChunk() = default;

qint64 QTransitionBridgeChunk::startTime() const
{
    // The left half begins the span, so its start is the bridge's start. With only a right half
    // the bridge starts there, and with neither it starts at 0.
    if (m_left)
        return m_left->startTime();
    return m_right ? m_right->startTime() : 0;
}

qint64 QTransitionBridgeChunk::duration() const
{
    return (m_left ? m_left->duration() : 0) + (m_right ? m_right->duration() : 0);
}

void QTransitionBridgeChunk::saveOperateState()
{
    if (m_left)
        m_left->saveOperateState();
    if (m_right)
        m_right->saveOperateState();
}

int QTransitionBridgeChunk::startPos(const QTLTimelineInfo *info, bool saved) const
{
    if (m_left)
        return m_left->startPos(info, saved);
    return m_right ? m_right->startPos(info, saved) : 0;
}

int QTransitionBridgeChunk::widthPos(const QTLTimelineInfo *info, bool saved) const
{
    return (m_left ? m_left->widthPos(info, saved) : 0) + (m_right ? m_right->widthPos(info, saved) : 0);
}

void QTransitionBridgeChunk::setTransitionChunk(QTransitionBlockChunk *half, bool left)
{
    (left ? m_left : m_right) = half;
}

int QTransitionBridgeChunk::sideWidth(const QTLTimelineInfo *info, bool left, bool clip) const
{
    const QBaseTrackChunk *item = clip ? static_cast<const QBaseTrackChunk *>(left ? m_leftClip : m_rightClip)
                                       : static_cast<const QBaseTrackChunk *>(left ? m_left : m_right);
    // A missing item or one without length counts as no width, so widthPos is not asked about it.
    if (!item || item->duration() <= 0)
        return 0;
    return item->widthPos(info, false);
}

int QTransitionBridgeChunk::spanWidth(const QTLTimelineInfo *info, bool clips) const
{
    // The clip branch skips clips of zero duration through sideWidth, while the other branch adds
    // up the halves' own widths as they are.
    if (clips)
        return sideWidth(info, true, true) + sideWidth(info, false, true);
    return widthPos(info, false);
}

void QTransitionBridgeChunk::copyTransitionsFrom(QTransitionBlockChunk *source)
{
    if (!source)
        return;
    if (m_left) {
        // The side is set after the copy, so each half ends up with its own side whichever side
        // the source was on.
        m_left->copyTransitionFrom(source);
        m_left->setRightSide(false);
    }
    if (m_right) {
        m_right->copyTransitionFrom(source);
        m_right->setRightSide(true);
    }
}

void QTransitionBridgeChunk::copyBridgeFrom(QTransitionBridgeChunk *source, bool withTransitions)
{
    if (!source)
        return;
    setChunkName(source->chunkName());
    setFactorPerMille(source->factorPerMille());
    setMediaType(source->mediaType());
    copyMediaDataFrom(source);
    if (!withTransitions)
        return;
    // One half serves as the pattern for both sides: the left one if it has length, otherwise the
    // right. When neither has any, the halves here stay as they were.
    if (source->m_left && source->m_left->duration() > 0)
        copyTransitionsFrom(source->m_left);
    else if (source->m_right && source->m_right->duration() > 0)
        copyTransitionsFrom(source->m_right);
}

void QTransitionBridgeChunk::setMovePreviewHalves(QTransitionBlockChunk *left, QTransitionBlockChunk *right)
{
    modelwrites::note();
    m_moveLeft = left;
    m_moveRight = right;
}

QTLMediaChunk *QTransitionBridgeChunk::transitionChunk(bool left, bool media) const
{
    if (media)
        return left ? m_leftClip : m_rightClip;
    return left ? m_left : m_right;
}

void QTransitionBridgeChunk::setMediaChunks(QTLMediaChunk *left, QTLMediaChunk *right)
{
    modelwrites::note();
    m_leftClip = left;
    m_rightClip = right;
}

bool QTransitionBridgeChunk::isBridgeBroken() const
{
    // Without both halves and both clips there is no cut to compare, so the bridge counts as
    // whole.
    if (!m_left || !m_right)
        return false;
    QTLMediaChunk *leftClip = m_left->mediaChunk();
    QTLMediaChunk *rightClip = m_right->mediaChunk();
    if (!leftClip || !rightClip)
        return false;
    // The ends must match exactly. A clip from 0 lasting 100 meets one that starts at 100; a start
    // of 101 (gap) or 99 (overlap) breaks the bridge.
    if (leftClip->startTime() + leftClip->duration() != rightClip->startTime())
        return true;
    return leftClip->parent() != rightClip->parent();
}

void QTransitionBridgeChunk::setAnchorChunks()
{
    if (!m_left || !m_right || !m_left->mediaChunk() || !m_right->mediaChunk())
        return;
    // Both halves get the same anchor. It is the left clip, unless that one is checked, in which
    // case the right clip is taken.
    QTLMediaChunk *anchor = m_left->mediaChunk()->checkState() != 0 ? m_right->mediaChunk() : m_left->mediaChunk();
    m_left->setAnchorChunk(anchor);
    m_right->setAnchorChunk(anchor);
}

int QTransitionBridgeChunk::sideState(bool clips) const
{
    bool left = false;
    bool right = false;
    if (clips) {
        // A media block is judged by baseMinLength() and other chunks by minLength(); a clip
        // counts as present when that value is not 0. The halves below are judged by duration
        // instead.
        auto present = [](QTLMediaChunk *clip) {
            auto *block = dynamic_cast<QMediaBlockChunk *>(clip);
            return clip && (block ? block->baseMinLength() : clip->minLength()) != 0;
        };
        left = present(m_leftClip);
        right = present(m_rightClip);
    } else {
        left = m_left && m_left->duration() != 0;
        right = m_right && m_right->duration() != 0;
    }
    if (left && right)
        return 1;
    if (left)
        return 2;
    return right ? 3 : 0;
}

void QTransitionBridgeChunk::detachDragTransitions()
{
    for (QTransitionBlockChunk *half : {m_left, m_right}) {
        if (!half)
            continue;
        auto *clip = dynamic_cast<QMediaBlockChunk *>(half->mediaChunk());
        if (!clip)
            continue;
        // The second argument is true for the right half. The clip is taken from the half before
        // setMediaChunk(nullptr) cuts the link, because afterwards its controller could not be
        // reached from here.
        clip->transitionController()->setDragTransitionChunk(nullptr, half == m_right);
        half->setMediaChunk(nullptr);
    }
}

QDragTransitionBridgeChunk::QDragTransitionBridgeChunk()
    : m_pairLeft(new QTransitionBlockChunk), m_pairRight(new QTransitionBlockChunk)
{
    setDragItem(true);
    m_pairLeft->setRightSide(false);
    m_pairRight->setRightSide(true);
    // The base class only borrows these pointers; m_pairLeft and m_pairRight keep the ownership.
    setTransitionChunk(m_pairLeft, true);
    setTransitionChunk(m_pairRight, false);
    m_pairLeft->setBridgeChunk(this);
    m_pairRight->setBridgeChunk(this);
    m_pairLeft->setBridgeDuration(0);
    m_pairRight->setBridgeDuration(1);
}

QDragTransitionBridgeChunk::~QDragTransitionBridgeChunk()
{
    // The owned pair is deleted, not the base class's halves, since setTransitionChunk can point
    // those elsewhere.
    delete m_pairLeft;
    delete m_pairRight;
}

// Skips the base bridge's sum of halves and returns the stored value, which setBridgeDuration and
// clearTransitions write.
qint64 QDragTransitionBridgeChunk::duration() const { return QBaseTrackChunk::duration(); }

void QDragTransitionBridgeChunk::setBridgeDuration(qint64 value) { setDuration(value); }

void QDragTransitionBridgeChunk::clearTransitions()
{
    // The halves are emptied but kept, so the same bridge can serve the next drag.
    for (QTransitionBlockChunk *half : {m_pairLeft, m_pairRight}) {
        half->setBridgeDuration(0);
        half->setMediaChunk(nullptr);
    }
    setDuration(0);
}
