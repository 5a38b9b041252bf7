#pragma once

#include "library/data/QGMTMBaseResources.h"
#include "library/data/QGMTMResourceData.h"

#include <QVector>

// A keyframe motion: a ready-made list of keyframes applied to the selected clip.

struct KeyframeMotionPoint
{
    qint64 keyframeTime = 0; // microseconds from the start of the clip
    int angle = 0;           // degrees
    double xpos = 0.0;
    double ypos = 0.0;
    double xOffestW = 0.0;
    double yOffestH = 0.0;
    int opacity = 100; // percent
    double scaleW = 100.0;
    double scaleH = 100.0;
    double blur_variance = 0.0;

    bool operator==(const KeyframeMotionPoint &o) const
    {
        return keyframeTime == o.keyframeTime && angle == o.angle && xpos == o.xpos && ypos == o.ypos
               && xOffestW == o.xOffestW && yOffestH == o.yOffestH && opacity == o.opacity && scaleW == o.scaleW
               && scaleH == o.scaleH && blur_variance == o.blur_variance;
    }
};

struct QGMTMKeyframePoints : QVector<KeyframeMotionPoint>
{
    using QVector<KeyframeMotionPoint>::QVector;
};

class QGMTMKeyframeInfo : public QGMTMBaseResources
{
public:
    QGMTMIObjectData *createData() override;
    int resourceType() const override { return 2048; }
    // The most points a motion keeps: item files also come from downloads.
    static constexpr int kMaxPoints = 1024;
    // Appends one point at the end; points beyond the limit are dropped.
    void appendPoint(const KeyframeMotionPoint &point)
    {
        if (points.size() < kMaxPoints)
            points.append(point);
    }

    QGMTMKeyframePoints points;
};

// Carries only its list: an applied keyframe motion has no name of its own.
class QGMTMKeyframeMotionData : public QGMTMResourceData
{
public:
    int resourceType() const override { return 2048; }
    // Replaces the caller's list with a copy; false when no list is given.
    bool readKeyframes(QGMTMKeyframePoints *out, int) override;
    QGMTMIObjectData *clone(int) const override;
    void setPoints(const QGMTMKeyframePoints &list) { points = list; }

    QGMTMKeyframePoints points;
};
