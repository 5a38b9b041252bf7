#include "timeline/model/QTLMotionController.h"

#include "timeline/model/QMediaBlockChunk.h"

QTLMotionController::QTLMotionController(QMediaBlockChunk *clip)
    : m_clip(clip)
{
}

bool QTLMotionController::isSupported() const
{
    if (!m_clip)
        return false;
    if (m_supportMode == 2)
        return true;
    if (m_supportMode == 1)
        return (m_clip->mediaType() & ~0x86) != 0;
    return false;
}
