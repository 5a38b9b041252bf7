/*
 * Opens and closes the player source of a media instance, copies its fields into clones and fills
 * the setting records for its picture and its sound. Cloning is layered: a clone method creates
 * its own class and calls a copy helper, copyVisualTo building on copyMediaTo and that on
 * copyCommonTo. The read methods return true once they have filled the record.
 */
#include "library/data/QGMTMMediaData.h"

#include "library/common/ResourceMediaInfo.h"
#include "splitscreen/records/QGMTMPictureSetting.h"

vl_handle QGMTMMediaData::createSource(const QSize &)
{
    return openSource(VL_PLAYER_MEDIA_SOURCE, m_imageData, m_filePath, true);
}

void QGMTMMediaData::releaseSource(vl_handle handle)
{
    closeSource(handle);
}

void QGMTMMediaData::copyMediaTo(QGMTMMediaData &target) const
{
    copyCommonTo(target);
    target.m_filePath = m_filePath;
    target.m_imageData = m_imageData;
    target.setVideoFrameRate(videoFrameRate(), videoFrameRateScale());
    target.setDuration(duration());
    target.setTrimStartTime(trimStartTime());
    target.setTrimLength(trimLength());
}

bool QGMTMAudioData::readAudioSetting(ResourceMediaInfo &setting, int)
{
    setting.path = filePath();
    setting.duration = duration();
    setting.durationText = formatDuration(duration());
    setting.trimStart = trimStartTime();
    setting.trimLength = trimLength();
    return true;
}

QGMTMIObjectData *QGMTMAudioData::clone(int) const
{
    auto *copy = new QGMTMAudioData;
    copyMediaTo(*copy);
    return copy;
}

void QGMTMVisualMediaData::copyVisualTo(QGMTMVisualMediaData &target) const
{
    copyMediaTo(target);
    target.m_width = m_width;
    target.m_height = m_height;
    target.m_crop = m_crop;
}

// Fills in no duration or trim fields, so those stay as the caller passed them.
bool QGMTMPictureData::readVideoSetting(QGMTMVideoSetting &setting, const QSize &, int)
{
    setting.path = filePath();
    setting.width = int(width());
    setting.height = int(height());
    setting.scale = scale();
    // Set to 0 explicitly, so a record used before for a video does not keep that video's display
    // pair.
    setting.displayWidth = 0;
    setting.displayHeight = 0;
    setting.frameRateNumerator = int(videoFrameRate());
    setting.frameRateDenominator = int(videoFrameRateScale());
    setting.onlyPicture = true;
    setting.mediaFlag = true;
    return true;
}

QGMTMIObjectData *QGMTMPictureData::clone(int) const
{
    auto *copy = new QGMTMPictureData;
    copyVisualTo(*copy);
    return copy;
}

bool QGMTMVideoData::readVideoSetting(QGMTMVideoSetting &setting, const QSize &, int)
{
    setting.path = filePath();
    setting.width = int(width());
    setting.height = int(height());
    setting.displayWidth = int(aspectRatioX());
    setting.displayHeight = int(aspectRatioY());
    setting.scale = scale();
    setting.duration = duration();
    setting.durationText = formatDuration(duration());
    setting.trimStart = trimStartTime();
    setting.trimLength = trimLength();
    // True for a video without sound, the same condition under which readAudioSetting returns
    // false.
    setting.onlyPicture = m_onlyVideo;
    setting.frameRateNumerator = int(videoFrameRate());
    setting.frameRateDenominator = int(videoFrameRateScale());
    setting.mediaFlag = true;
    return true;
}

bool QGMTMVideoData::readAudioSetting(ResourceMediaInfo &setting, int)
{
    // Returns before anything is written, so the caller's record is unchanged when there is no
    // sound.
    if (m_onlyVideo)
        return false;
    setting.path = filePath();
    setting.duration = duration();
    setting.durationText = formatDuration(duration());
    setting.fromVideo = true;
    return true;
}

QGMTMIObjectData *QGMTMVideoData::clone(int) const
{
    auto *copy = new QGMTMVideoData;
    copyVisualTo(*copy);
    // copyVisualTo leaves out the display pair and the sound flag, so the video clone copies both
    // itself.
    copy->setAspectRatio(aspectRatioX(), aspectRatioY());
    copy->m_onlyVideo = m_onlyVideo;
    return copy;
}
