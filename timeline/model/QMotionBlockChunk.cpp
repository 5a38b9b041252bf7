#include "timeline/model/QMotionBlockChunk.h"

#include "timeline/model/QBaseMediaDataController.h"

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
    setHidden(source->isHidden());
    setEffectParam(source->effectParam());
    setThumbnail(source->thumbnail(), true);
    setVariantData(source->variantData());
    copyReservedValues(source);
    if (QBaseMediaDataController *controller = source->mediaDataController()) {
        QBaseMediaDataController *clone = controller->clone();
        setMediaDataController(clone);
        if (clone)
            clone->release();
    }
}
