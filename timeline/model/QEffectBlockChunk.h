#pragma once

#include "timeline/model/QTLMediaChunk.h"

// Base of the items attached to a clip rather than placed on a track
// (opening and closing items, transition halves, keyframes, motions).
class QEffectBlockChunk : public QTLMediaChunk
{
public:
    QEffectBlockChunk();
    ~QEffectBlockChunk() override;

    void setEffectKind(int kind) { m_effectKind = kind; }
    int effectKind() const { return m_effectKind; }
    void setMediaChunk(QTLMediaChunk *clip) { m_clip = clip; }
    QTLMediaChunk *mediaChunk() const { return m_clip; }
    void setEffectParam(int param) { m_effectParam = param; }
    int effectParam() const { return m_effectParam; }

private:
    int m_effectKind = 0;
    QTLMediaChunk *m_clip = nullptr;
    int m_effectParam = 0;
};

// An opening (head) or closing (tail) item of a clip.
class QEffectHeadTailChunk : public QEffectBlockChunk
{
public:
    QEffectHeadTailChunk();

    void setHead(bool head) { m_head = head; }
    bool isHead() const { return m_head; }

private:
    bool m_head = true;
};

// One half of a transition, attached at the start or the end of a clip.
class QTransitionBlockChunk : public QEffectBlockChunk
{
public:
    QTransitionBlockChunk();
};
