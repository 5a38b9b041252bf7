#include "timeline/model/QEffectBlockChunk.h"

QEffectBlockChunk::QEffectBlockChunk()
{
    setMediaType(TLMediaHeadTail);
}

QEffectBlockChunk::~QEffectBlockChunk() = default;

QEffectHeadTailChunk::QEffectHeadTailChunk()
{
    setEffectKind(1);
    setMinLength(1);
}

QTransitionBlockChunk::QTransitionBlockChunk()
{
    setEffectKind(2);
    setMinLength(1000);
}
