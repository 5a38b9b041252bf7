#pragma once

#include "library/common/EffectParam.h"
#include "library/data/QGMTMBaseResources.h"
#include "library/data/QGMTMImageDataMgr.h"
#include "library/data/QGMTMResourceData.h"

// Transitions (joining two clips) and behaviour animations (a motion applied to one clip over time): their
// descriptors, their instances and the record that clip creation reads from them.

// What readMotionSetting fills; every field starts empty, zero or false.
struct TransitionMotionParams
{
    QString name;
    EffectParamMap params;
    bool durationEnd = false;
    qint64 startTime = 0; // microseconds
    qint64 duration = 0;
    double acceleration = 0.0;
    bool loop = false;
    int loopCount = 0;
    qint64 delay = 0;
    bool builtIn = false;
    bool reverseStart = false;
    QGMTMImageData alphaImage; // the cache's buffer: read only, valid while the cache lives
};

// The values a transition descriptor and its instance share.
struct QGMTMTransitionValues
{
    QString motionName;
    EffectParamMap params;
    qint64 motionDuration = 0; // microseconds ("durtion" of the item file)
    double acceleration = 0.0;
    QString alphaFile;
    QString alphaDataId; // the mask cache key: "<resource id>+<alpha file name>"
    int alphaFileType = 0;
};

// The values a behaviour descriptor and its instance share besides the transition's.
struct QGMTMBehaviourValues
{
    bool bdurtionend = false;
    qint64 startTime = 0;
    bool bloop = false;
    int loopcount = 0;
    qint64 delay = 0;
    bool bReverseStart = false;
};

class QGMTMTransitionsInfo : public QGMTMBaseResources, public QGMTMTransitionValues
{
public:
    QGMTMIObjectData *createData() override;
    int resourceType() const override { return 512; }
    // Stores the id, then rebuilds the mask key and loads the mask into the cache.
    void setId(const QString &id) override;
    void refreshAlphaDataId();
};

class QGMTMBehaviourAniInfo : public QGMTMTransitionsInfo, public QGMTMBehaviourValues
{
public:
    QGMTMIObjectData *createData() override;
    int resourceType() const override { return 1024; }
};

class QGMTMTransitionsData : public QGMTMResourceData, public QGMTMTransitionValues
{
public:
    int resourceType() const override { return 512; }
    bool readMotionSetting(TransitionMotionParams *params, int) override;
    QGMTMIObjectData *clone(int) const override;

protected:
    void copyTransitionTo(QGMTMTransitionsData &target) const;
};

class QGMTMBehaviourAniData : public QGMTMTransitionsData, public QGMTMBehaviourValues
{
public:
    int resourceType() const override { return 1024; }
    bool readMotionSetting(TransitionMotionParams *params, int) override;
    QGMTMIObjectData *clone(int) const override;

    bool bBuiltIn = false; // only a project file sets it
};
