// Keyframe animation of a clip: the data controller that carries one keyframe value on a keyframe
// item, the per-clip object that interpolates between the clip's keyframes for a frame time and
// applies the result to a picture record or an overlay placement, and small look-ups of keyframe
// items.
#pragma once

#include "engine/QMotionSettings.h"
#include "timeline/model/QKeyframeChunk.h"

#include <QVector>

#include <atomic>

struct KeyframeMotionPoint;
struct OverlayState;
class QTLMediaChunk;

// Holds one owned keyframe value.
class QKeyframeDataController : public QBaseKeyframeInfo
{
public:
    explicit QKeyframeDataController(QKeyframeValueData *value = new QKeyframeValueData);
    ~QKeyframeDataController() override;

    QKeyframeValueData *value() const { return m_value; }
    void *data() const override { return m_value; }
    // A new controller with a copy of the value; null when there is none.
    QBaseMediaDataController *clone() const override;
    // True when both hold values and the values are equal.
    bool isEqual(const QBaseMediaDataController *other) const override;

private:
    QKeyframeValueData *m_value;
};

// The interpolated keyframe value at time t (µs) for a clip window (start, duration, left trim) at
// a frame rate; the neutral value for an empty list. A rate that gives no frame length (0/0,
// negative) leaves out the frame snapping at both keyframes.
QKeyframeValueData interpolateKeyframes(const QVector<QKeyframeEntry> &list, qint64 t, qint64 start,
                                        qint64 duration, qint64 trimLeft, int num, int den);

class QKeyframingMotions : public QBaseExtendMediaSetting
{
public:
    // Media kind 14; the mutex is the overlay manager's (null: nothing is locked).
    QKeyframingMotions(QMutex *ownerMutex, QBaseMediaSettings *source);
    ~QKeyframingMotions() override;

    // Applies the keyframes at t to an overlay placement. With mapped set the offsets are added to
    // the position as they are; otherwise the position is moved about the centre through the
    // source's geometry converter. False for an empty list. The caller holds the owner's lock.
    virtual bool applyToOverlay(OverlayState &state, qint64 t, bool mapped);
    virtual void setBlockWindow(qint64 start, qint64 duration, qint64 trimLeft, qint64 trimRight);
    virtual void blockWindow(qint64 &start, qint64 &duration, qint64 &trimLeft, qint64 &trimRight) const;
    virtual void setSourceSettings(QBaseMediaSettings *source) { m_source = source; }
    // The keyframing object of the combined clip that holds this clip (not owned).
    virtual void setMotionObject(QKeyframingMotions *motion);
    virtual QKeyframingMotions *motionObject() const;
    virtual void setEnabled(bool on) { m_enabled = on; }
    virtual bool isEnabled() const { return m_enabled; }
    // The combined clip's keyframes applied to a record (false without a combined clip).
    virtual bool applyMotionObject(QVideoSettingData &record, qint64 t);
    // The keyframes applied to a picture record: angle, alpha, blur, size and position.
    virtual bool applyToVideoRecord(QVideoSettingData &record, qint64 t);

    QBaseAgileSettings *agileSettings() const override;
    void setFrameRate(int num, int den) override;
    void frameRate(int &num, int &den) const override;

    // Replaces the list (ascending times).
    void setKeyframes(const QVector<QKeyframeEntry> &list);
    QVector<QKeyframeEntry> keyframes() const;
    QBaseMediaSettings *sourceSettings() const { return m_source; }

private:
    QKeyframeValueData valueAt(qint64 t) const;

    QVector<QKeyframeEntry> m_list;
    qint64 m_window[4] = {0, 0, 0, 0};
    QBaseMediaSettings *m_source;
    QKeyframingMotions *m_motion = nullptr;
    std::atomic<bool> m_enabled{true};
    int m_num = 25, m_den = 1;
};

// The value of a keyframe item's data controller, or null.
QKeyframeValueData *blockKeyframeValue(QTLMediaChunk *item);
// The first checked keyframe item of a clip; null without keyframe support or keyframes.
QKeyframeChunk *activeKeyframeItem(QTLMediaChunk *clip);
// The keyframe item starting exactly at time, or null.
QKeyframeChunk *keyframeItemAt(QTLMediaChunk *clip, qint64 time);
// A keyframe value from a point of a keyframe-motion preset: offsets in the clip's size are added to
// the point's position. False when the point or the output is null.
bool keyframeValueFromMotionPoint(const KeyframeMotionPoint *point, QKeyframeValueData *out, QTLMediaChunk *clip);
