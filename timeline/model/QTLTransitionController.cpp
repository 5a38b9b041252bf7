#include "timeline/model/QTLTransitionController.h"

#include "timeline/model/QMediaBlockChunk.h"

QTLTransitionController::QTLTransitionController(QMediaBlockChunk *clip)
    : m_clip(clip)
{
}

bool QTLTransitionController::isSupported() const
{
    if (!m_clip)
        return false;
    if (m_supportMode == 2)
        return true;
    if (m_supportMode == 1)
        return (m_clip->mediaType() & ~0x86) != 0;
    return false;
}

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
