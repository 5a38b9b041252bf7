/*
 * Hands a list of keyframes from descriptor to instance, from instance to clone and out to a
 * caller, copying it each time so that every holder can change its own.
 */
#include "library/data/QGMTMKeyframeRes.h"

QGMTMIObjectData *QGMTMKeyframeInfo::createData()
{
    auto *data = new QGMTMKeyframeMotionData;
    data->points = points;
    return data;
}

bool QGMTMKeyframeMotionData::readKeyframes(QGMTMKeyframePoints *out, int)
{
    if (!out)
        return false;
    *out = points;
    return true;
}

QGMTMIObjectData *QGMTMKeyframeMotionData::clone(int) const
{
    auto *copy = new QGMTMKeyframeMotionData;
    copy->points = points;
    return copy;
}
