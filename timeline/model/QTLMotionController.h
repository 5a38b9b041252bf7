/*
 * Declares the per-clip list of motions along with the settings that say whether and which motions
 * the clip takes. addMotion() consults neither of them, so callers must test isSupported() and
 * containsKind() themselves.
 */
#pragma once

#include <QList>
#include "widgets/QWriteCount.h"

class QMediaBlockChunk;
class QMotionBlockChunk;
class QTreeNode;

// A clip's motion items (children of a node of their own, not deleted when
// removed), when motions are supported and which motion kinds the clip accepts.
class QTLMotionController
{
public:
    explicit QTLMotionController(QMediaBlockChunk *clip);
    ~QTLMotionController();

    void setSupportMode(int mode) { modelwrites::note(); m_supportMode = mode; }
    int supportMode() const { return m_supportMode; }
    bool isSupported() const;

    void addMotion(QMotionBlockChunk *motion, int index);
    // -1 is out of range, which addMotion() takes as the end.
    void appendMotion(QMotionBlockChunk *motion) { addMotion(motion, -1); }
    void removeMotion(QMotionBlockChunk *motion);
    QMotionBlockChunk *motionAt(int index) const;
    int indexOfMotion(QMotionBlockChunk *motion) const;
    int motionCount() const;
    void clearMotions();
    // Null until the first motion is added; afterwards the node stays, even with no children.
    QTreeNode *motionNode() const { return m_node; }
    void setIndicatorState(int state) { modelwrites::note(); m_indicatorState = state; }
    int indicatorState() const { return m_indicatorState; }
    bool hasVisibleMotions() const;

    // Edits through this reference do not pass through the modelwrites::note() call that
    // appendKind() makes.
    QList<int> &allowedKinds() { return m_allowedKinds; }
    const QList<int> &allowedKinds() const { return m_allowedKinds; }
    bool containsKind(int kind) const { return m_allowedKinds.contains(kind); }
    void appendKind(int kind) { modelwrites::note(); m_allowedKinds.append(kind); }
    // Replaces the target's list rather than adding to it.
    void copyAllowedKindsTo(QList<int> &target) const { target = m_allowedKinds; }
    QMediaBlockChunk *clip() const { return m_clip; }

    QTLMotionController(const QTLMotionController &) = delete;
    QTLMotionController &operator=(const QTLMotionController &) = delete;

private:
    // Not owned: the destructor leaves the clip alone.
    QMediaBlockChunk *m_clip;
    QTreeNode *m_node = nullptr;
    int m_indicatorState = 0;
    int m_supportMode = 1;
    QList<int> m_allowedKinds;
};
