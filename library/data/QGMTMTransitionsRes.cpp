/*
 * Creates and copies transition and behaviour-animation instances and fills the motion parameters
 * from them. Both kinds share the transition values; a behaviour animation adds its timing and
 * loop values on top. An alpha image is identified by a key built from the item id and the file
 * name, which the shared image manager gets when the id is set and again when the parameters are
 * read.
 */
#include "library/data/QGMTMTransitionsRes.h"

#include <QFileInfo>

void QGMTMTransitionsInfo::setId(const QString &id)
{
    // The base call must come first, as the key is built from id().
    QGMTMBaseResources::setId(id);
    refreshAlphaDataId();
}

void QGMTMTransitionsInfo::refreshAlphaDataId()
{
    if (alphaFile.isEmpty() || id().isEmpty())
        return;
    // Id 12 with file masks/a.png gives the key 12+a.png. With either part missing the key stays
    // as it was.
    alphaDataId = QStringLiteral("%1+%2").arg(id(), QFileInfo(alphaFile).fileName());
    QGMTMImageDataMgr::instance()->imageData(alphaDataId, alphaFile, alphaFileType);
}

QGMTMIObjectData *QGMTMTransitionsInfo::createData()
{
    auto *data = new QGMTMTransitionsData;
    data->setName(title());
    data->setThumbnail(thumbnailPath());
    static_cast<QGMTMTransitionValues &>(*data) = *this;
    return data;
}

QGMTMIObjectData *QGMTMBehaviourAniInfo::createData()
{
    auto *data = new QGMTMBehaviourAniData;
    data->setName(title());
    data->setThumbnail(thumbnailPath());
    static_cast<QGMTMTransitionValues &>(*data) = *this;
    static_cast<QGMTMBehaviourValues &>(*data) = *this;
    return data;
}

namespace {

void writeTransition(const QGMTMTransitionValues &v, TransitionMotionParams &out)
{
    out.name = v.motionName;
    out.params = v.params;
    out.duration = v.motionDuration;
    out.acceleration = v.acceleration;
    out.alphaImage = QGMTMImageDataMgr::instance()->imageData(v.alphaDataId, v.alphaFile, v.alphaFileType);
}

} // namespace

bool QGMTMTransitionsData::readMotionSetting(TransitionMotionParams *params, int)
{
    if (!params)
        return false;
    writeTransition(*this, *params);
    return true;
}

void QGMTMTransitionsData::copyTransitionTo(QGMTMTransitionsData &target) const
{
    target.setName(name());
    target.setThumbnail(thumbnail());
    static_cast<QGMTMTransitionValues &>(target) = *this;
}

QGMTMIObjectData *QGMTMTransitionsData::clone(int) const
{
    auto *copy = new QGMTMTransitionsData;
    copyTransitionTo(*copy);
    return copy;
}

bool QGMTMBehaviourAniData::readMotionSetting(TransitionMotionParams *params, int)
{
    if (!params)
        return false;
    writeTransition(*this, *params);
    params->durationEnd = bdurtionend;
    params->startTime = startTime;
    params->loop = bloop;
    params->loopCount = loopcount;
    params->delay = delay;
    params->builtIn = bBuiltIn;
    params->reverseStart = bReverseStart;
    return true;
}

QGMTMIObjectData *QGMTMBehaviourAniData::clone(int) const
{
    auto *copy = new QGMTMBehaviourAniData;
    copyTransitionTo(*copy);
    static_cast<QGMTMBehaviourValues &>(*copy) = *this;
    // Copied by itself: parseTextMotions sets this flag just before cloning and relies on the
    // clone to keep it.
    copy->bBuiltIn = bBuiltIn;
    return copy;
}
