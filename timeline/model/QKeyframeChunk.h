#pragma once

#include "timeline/model/QBaseMediaDataController.h"
#include "widgets/QWriteCount.h"
#include "timeline/model/QEffectBlockChunk.h"

#include <vector>

// A moment of a clip at which attribute values are set. Its start time is a
// source time: on the timeline it lies at start + clip start - clip left trim,
// so it stays on the same frame when the clip is moved or trimmed.
class QKeyframeChunk : public QEffectBlockChunk
{
public:
    QKeyframeChunk();
    ~QKeyframeChunk() override;

    void setCheckState(int state) override;
    // The checked keyframes of the program.
    static const QTLCheckedItems &checkedItems();

    void copyKeyframeFrom(QKeyframeChunk *source);
    bool hasSameValues(QKeyframeChunk *other) const;
    // Where the keyframe lies on the timeline, through its clip.
    qint64 timelineTime() const;
};

// The data controller of a keyframe: a pointer to its value record. The media
// settings subclass supplies the real clone and comparison.
class QBaseKeyframeInfo : public QBaseMediaDataController
{
public:
    explicit QBaseKeyframeInfo(void *values);
    ~QBaseKeyframeInfo() override;
    void *data() const override;
    QBaseMediaDataController *clone() const override;
    bool isEqual(const QBaseMediaDataController *other) const override;

private:
    void *m_values;
};

// An item's keyframes, as children of a node of their own. Removing a
// keyframe does not delete it; clearKeyframes does.
class QTLKeyframeController
{
public:
    explicit QTLKeyframeController(QTLMediaChunk *owner);
    ~QTLKeyframeController();

    void setSupportMode(int mode) { modelwrites::note(); m_supportMode = mode; }
    int supportMode() const { return m_supportMode; }
    bool isSupported() const;

    void addKeyframe(QKeyframeChunk *keyframe, int index);
    void appendKeyframe(QKeyframeChunk *keyframe) { addKeyframe(keyframe, -1); }
    void removeKeyframe(QKeyframeChunk *keyframe);
    int keyframeCount() const;
    QKeyframeChunk *keyframeAt(int index) const;
    QKeyframeChunk *currentKeyframe() const { return m_current; }
    void setCurrentKeyframe(QKeyframeChunk *keyframe) { modelwrites::note(); m_current = keyframe; }
    void sortedKeyframes(std::vector<QKeyframeChunk *> &out, bool ascending) const;
    // Timeline interval a keyframe may be dragged in: inside the clip and at
    // least 1000 µs away from its neighbours.
    bool keyframeRange(QKeyframeChunk *keyframe, qint64 &low, qint64 &high) const;
    void addKeyframeCopies(const std::vector<QKeyframeChunk *> &keyframes);
    void clearKeyframes();
    void copyFrom(QTLKeyframeController *source);
    QTreeNode *keyframeNode() const { return m_node; }
    // The keyframe a keyframe drag would drop here (not owned), null when none.
    void setDropPreview(QKeyframeChunk *keyframe) { modelwrites::note(); m_dropPreview = keyframe; }
    QKeyframeChunk *dropPreview() const { return m_dropPreview; }
    QTLMediaChunk *owner() const { return m_owner; }

    QTLKeyframeController(const QTLKeyframeController &) = delete;
    QTLKeyframeController &operator=(const QTLKeyframeController &) = delete;

private:
    QTLMediaChunk *m_owner;
    QTreeNode *m_node = nullptr;
    QKeyframeChunk *m_current = nullptr;
    QKeyframeChunk *m_dropPreview = nullptr;
    int m_supportMode = 1;
};
