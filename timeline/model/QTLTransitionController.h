#pragma once

class QMediaBlockChunk;
class QTransitionBlockChunk;

// A clip's transition halves: the one at its start (right half of the bridge
// to its left neighbour) and the one at its end. The bridges own the halves.
class QTLTransitionController
{
public:
    explicit QTLTransitionController(QMediaBlockChunk *clip);

    // 0 never, 1 when the clip's type has a bit outside audio, text and 128, 2 always.
    void setSupportMode(int mode) { m_supportMode = mode; }
    int supportMode() const { return m_supportMode; }
    bool isSupported() const;

    void setTransitionChunk(QTransitionBlockChunk *half, bool atStart);
    QTransitionBlockChunk *transitionChunk(bool atStart) const;
    QMediaBlockChunk *clip() const { return m_clip; }

private:
    QMediaBlockChunk *m_clip;
    QTransitionBlockChunk *m_startHalf = nullptr;
    QTransitionBlockChunk *m_endHalf = nullptr;
    int m_supportMode = 1;
};
