/*
 * Turns descriptors into instances: each createData allocates a new one, fills the common fields
 * through fillFromDescriptor and then adds those of its own kind. Audio, picture and video share
 * fillMedia for path, bytes and duration, while a sound effect uses only the common step.
 */
#include "library/data/QGMTMMediaInfo.h"

#include "library/data/QGMTMItemData.h"
#include "library/data/QGMTMMediaData.h"

namespace {

void fillCommon(QGMTMResourceData &data, QGMTMBaseResources *descriptor)
{
    data.fillFromDescriptor(descriptor);
}

void fillMedia(QGMTMMediaData &data, QGMTMMediaBaseInfo *info)
{
    // Runs first, so the setters after it have the last word on any field that both touch.
    fillCommon(data, info);
    data.setFilePath(info->filePath);
    data.setImageData(info->imageData);
    data.setDuration(qint64(info->duration()));
}

} // namespace

QGMTMIObjectData *QGMTMAudioInfo::createData()
{
    auto *data = new QGMTMAudioData;
    fillMedia(*data, this);
    data->setTrimStartTime(trimStartTime());
    data->setTrimLength(trimLength());
    return data;
}

// Takes over size and frame rate but, unlike audio and video, no trim values.
QGMTMIObjectData *QGMTMPictureInfo::createData()
{
    auto *data = new QGMTMPictureData;
    fillMedia(*data, this);
    data->setSize(width, height);
    data->setVideoFrameRate(videoFrameRate(), videoFrameRateScale());
    return data;
}

QGMTMIObjectData *QGMTMVideoInfo::createData()
{
    auto *data = new QGMTMVideoData;
    fillMedia(*data, this);
    data->setTrimStartTime(trimStartTime());
    data->setTrimLength(trimLength());
    data->setSize(width, height);
    data->setAspectRatio(aspectRatioX, aspectRatioY);
    data->setOnlyVideo(onlyVideo);
    data->setVideoFrameRate(videoFrameRate(), videoFrameRateScale());
    return data;
}

QGMTMIObjectData *QGMTMSoundEffectInfo::createData()
{
    auto *data = new QGMTMSoundEffectData;
    fillCommon(*data, this);
    data->soundPath = soundPath;
    // The length goes into the effect's own field here, not through setDuration as for media.
    data->soundDuration = qint64(duration());
    return data;
}
