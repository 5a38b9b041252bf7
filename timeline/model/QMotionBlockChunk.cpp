/*
 * Copies a motion's timing, name, type, hidden flag and effect parameter, then its media data; a
 * null source changes nothing.
 */
#include "timeline/model/QMotionBlockChunk.h"

QMotionBlockChunk::QMotionBlockChunk() = default;
QMotionBlockChunk::~QMotionBlockChunk() = default;

void QMotionBlockChunk::copyMotionFrom(QMotionBlockChunk *source)
{
    if (!source)
        return;
    setStartTime(source->startTime());
    setDuration(source->duration());
    setChunkName(source->chunkName());
    setFactorPerMille(source->factorPerMille());
    setMediaType(source->mediaType());
    // The active flag is not set along with it.
    setHidden(source->isHidden());
    setEffectParam(source->effectParam());
    copyMediaDataFrom(source);
}
