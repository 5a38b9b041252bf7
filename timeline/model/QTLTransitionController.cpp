/*
 * Keeps a clip's start and end transition halves, a separate pair for dragging, and copy records
 * that remember transitions by side. The halves are plain pointers that are stored but not deleted
 * here, while the records are allocated in addCopyInfo and freed by this class. Storing a regular
 * half first asks isSupported; the drag pair is stored without that test.
 */
#include "timeline/model/QTLTransitionController.h"
#include "widgets/QWriteCount.h"

#include "timeline/model/QMediaBlockChunk.h"

QTLTransitionController::QTLTransitionController(QMediaBlockChunk *clip)
    : m_clip(clip)
{
}

QTLTransitionController::~QTLTransitionController()
{
    clearCopyInfos();
}

bool QTLTransitionController::isSupported() const { return attachedItemsSupported(m_clip, m_supportMode); }

void QTLTransitionController::setTransitionChunk(QTransitionBlockChunk *half, bool atStart)
{
    if (!isSupported())
        return;
    (atStart ? m_startHalf : m_endHalf) = half;
}

QTransitionBlockChunk *QTLTransitionController::transitionChunk(bool atStart) const
{
    return atStart ? m_startHalf : m_endHalf;
}

void QTLTransitionController::setDragTransitionChunk(QTransitionBlockChunk *half, bool atStart)
{
    (atStart ? m_dragStartHalf : m_dragEndHalf) = half;
}

QTransitionBlockChunk *QTLTransitionController::dragTransitionChunk(bool atStart) const
{
    return atStart ? m_dragStartHalf : m_dragEndHalf;
}

void QTLTransitionController::collectTransitionChunks(QList<QTransitionBlockChunk *> &out) const
{
    if (m_startHalf)
        out.append(m_startHalf);
    if (m_endHalf)
        out.append(m_endHalf);
}

void QTLTransitionController::addCopyInfo(const QTLTransitionCopyInfo &info)
{
    // The length check comes before the removal, so a record of 1000 leaves an earlier one for
    // that side in place, while 1001 replaces it.
    if (info.duration <= 1000)
        return;
    removeCopyInfo(info.rightSide);
    modelwrites::note();
    m_copyInfos.append(new QTLTransitionCopyInfo(info));
}

bool QTLTransitionController::removeCopyInfo(bool rightSide)
{
    for (int i = 0; i < m_copyInfos.size(); ++i) {
        if (m_copyInfos.at(i)->rightSide == rightSide) {
            // addCopyInfo keeps one record per side, so nothing further can match and the loop
            // ends here.
            delete m_copyInfos.takeAt(i);
            return true;
        }
    }
    return false;
}

// On false, out keeps what the caller had in it.
bool QTLTransitionController::findCopyInfo(QTLTransitionCopyInfo &out, bool rightSide) const
{
    for (const QTLTransitionCopyInfo *info : m_copyInfos) {
        if (info->rightSide == rightSide) {
            out = *info;
            return true;
        }
    }
    return false;
}

void QTLTransitionController::copyInfos(QList<QTLTransitionCopyInfo> &out) const
{
    for (const QTLTransitionCopyInfo *info : m_copyInfos)
        out.append(*info);
}

void QTLTransitionController::clearCopyInfos()
{
    // qDeleteAll frees the records but leaves the dead pointers in the list, so the clear below
    // must follow.
    qDeleteAll(m_copyInfos);
    modelwrites::note();
    m_copyInfos.clear();
}
