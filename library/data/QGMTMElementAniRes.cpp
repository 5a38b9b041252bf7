/*
 * Turns the descriptor of an animated element into a working instance and runs that instance's
 * preview in the engine. createData copies the descriptor's fields, and createSource builds a
 * player linked to a video source and, if there is a sound path, an audio source. The picture and
 * sound files go to the player by path, while feedElementSources keeps the linked sources
 * supplied. releaseSource takes the whole set down again.
 */
#include "library/data/QGMTMElementAniRes.h"

#include "engine/QBaseMediaSettings.h"
#include "library/common/ResourceMediaInfo.h"
#include "splitscreen/records/QGMTMPictureSetting.h"

#include <algorithm>

QGMTMIObjectData *QGMTMElementAniInfo::createData()
{
    auto *data = new QGMTMElementAniData;
    fillElement(*data);
    // Must follow fillElement, which copies the descriptor's mixMode; an animated instance starts
    // with 0 instead.
    data->mixMode = 0;
    data->audiopath = audioPath;
    data->channels = channels;
    data->samplerate = sampleRate;
    data->bAudioLoop = audioLoop;
    data->bVideoLoop = pictureLoop;
    return data;
}

QGMTMElementAniData::QGMTMElementAniData()
{
    scale = 1.0;
}

QGMTMElementAniData::~QGMTMElementAniData()
{
    // Inside a destructor this call resolves to this class's own version; a null player returns at
    // once.
    releaseSource(m_player);
}

bool QGMTMElementAniData::readVideoSetting(QGMTMVideoSetting &setting, const QSize &, int)
{
    if (imagePath.isEmpty())
        return false;
    setting.path = imagePath;
    setting.width = int(width);
    setting.height = int(height);
    setting.duration = elementDuration;
    setting.scale = scale;
    setting.loop = bVideoLoop;
    return true;
}

bool QGMTMElementAniData::readAudioSetting(ResourceMediaInfo &setting, int)
{
    if (audiopath.isEmpty())
        return false;
    setting.path = audiopath;
    setting.duration = elementDuration;
    setting.durationText = formatDuration(elementDuration);
    setting.channels = channels;
    setting.sampleRate = samplerate;
    setting.loop = bAudioLoop;
    return true;
}

vl_handle QGMTMElementAniData::createSource(const QSize &)
{
    // Comes before the size check, so a refused size also costs the instance its earlier player.
    releaseSource(m_player);
    // Sizes and sound formats come from item files: the feeders allocate by them, so they are bounded here.
    if (width < 1 || width > 8192 || height < 1 || height > 8192)
        return nullptr;
    m_format.width = int(width);
    m_format.height = int(height);
    // Out-of-range sound values are replaced, not clamped: 0 or 9 channels become 2, and 4000 Hz
    // becomes 44100, not 8000.
    m_format.channels = channels >= 1 && channels <= 8 ? channels : 2;
    m_format.sampleRate = samplerate >= 8000 && samplerate <= 192000 ? samplerate : 44100;

    m_player = vlPlayerCreate(VL_PLAYER_ELEMENT_ANIMATION);
    m_videoSource = vlSourceCreate(VL_SOURCE_VIDEO);
    setVideoFrameFormat(m_videoSource, m_format, elementDuration);
    // The callback gets this instance as a raw pointer, so the instance must outlive the sources.
    vlSourceSetDataRequest(m_videoSource, &QGMTMElementAniData::feedElementSources, this);
    if (!audiopath.isEmpty()) {
        m_audioSource = vlSourceCreate(VL_SOURCE_AUDIO);
        setAudioFrameFormat(m_audioSource, m_format, elementDuration);
        vlSourceSetDataRequest(m_audioSource, &QGMTMElementAniData::feedElementSources, this);
    }
    vlCompLinkSources(m_player, m_videoSource, m_audioSource, 0, 0, 0, 0, 0);
    vlCompSetFrameRateFlag(m_player, m_format.frameRateFlag);
    vlCompSetFrameRate(m_player, m_format.frameRateNum, m_format.frameRateDen);
    vlCompSetPadDropFlag(m_player, m_format.padDropFlag);
    vlCompSetFlags(m_player, 0x2000000);
    vlNodeSetImageFile(m_player, imagePath.toUtf8().constData());
    vlNodeSetSize(m_player, 1.0, 1.0);
    if (!audiopath.isEmpty()) {
        vlAudioSetSoundFile(m_player, audiopath.toUtf8().constData());
        vlAudioSetAuxiliary(m_player, 1, 0);
    }
    // Both sources get data for position 0 before the player is handed out; later positions come
    // through feedElementSources.
    if (m_videoSource)
        feedBackgroundVideo(m_videoSource, m_format, 0, elementDuration, false);
    if (m_audioSource)
        feedSilenceAudio(m_audioSource, m_format, 0, elementDuration, false);
    return m_player;
}

// One callback serves both sources: a request from either feeds the pair at position a.
int QGMTMElementAniData::feedElementSources(void *user, int64_t a, int64_t)
{
    auto *self = static_cast<QGMTMElementAniData *>(user);
    if (!self)
        return 2;
    if (self->m_videoSource)
        feedBackgroundVideo(self->m_videoSource, self->m_format, a, self->elementDuration, false);
    if (self->m_audioSource)
        feedSilenceAudio(self->m_audioSource, self->m_format, a, self->elementDuration, false);
    return 2;
}

void QGMTMElementAniData::releaseSource(vl_handle handle)
{
    // A foreign handle is ignored, and so is a repeated call, because m_player is null after the
    // first one.
    if (!handle || handle != m_player)
        return;
    // The player is linked to the sources, so it is closed and released before them.
    vlPlayerClose(m_player);
    vlPlayerRelease(m_player);
    m_player = nullptr;
    if (m_videoSource) {
        vlSourceRelease(m_videoSource);
        m_videoSource = nullptr;
    }
    if (m_audioSource) {
        vlSourceRelease(m_audioSource);
        m_audioSource = nullptr;
    }
}

// The engine handles stay behind: the copy has no player until its own createSource. Sharing them
// would make two destructors release the same player.
QGMTMIObjectData *QGMTMElementAniData::clone(int) const
{
    auto *copy = new QGMTMElementAniData;
    copy->audiopath = audiopath;
    copy->channels = channels;
    copy->samplerate = samplerate;
    copy->imagePath = imagePath;
    copy->imageData = imageData;
    copy->width = width;
    copy->height = height;
    copy->scale = scale;
    copy->elementDuration = elementDuration;
    copy->setName(name());
    copy->setThumbnail(thumbnail());
    copy->crop = crop;
    copy->setDescriptor(descriptor());
    copy->bAudioLoop = bAudioLoop;
    copy->bVideoLoop = bVideoLoop;
    return copy;
}
