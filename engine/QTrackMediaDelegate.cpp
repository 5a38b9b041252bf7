/*
 * Maps timeline clips to the settings objects that act for them and forwards engine work to those
 * objects. addMediaSettings builds the object from the description in the clip's variant and links
 * the two both ways; the open, apply and refresh methods then look it up in m_settings and pass
 * the engine handle on. The copy methods go the other way and build a description from the
 * settings. The delegate owns the objects in the map and is itself reference counted.
 */
#include "engine/QTrackMediaDelegate.h"

#include "engine/records/QBaseMediaInfo.h"
#include "engine/QMediaInfoRecords.h"
#include "engine/QMediaSettingClasses.h"
#include "timeline/model/QMediaBlockChunk.h"

namespace {

bool descriptionOf(QMediaBlockChunk *clip, QBaseMediaInfo &out)
{
    if (!clip)
        return false;
    registerMediaInfoType();
    const QVariant v = clip->variantData();
    // canConvert alone would also accept a type that Qt can convert; comparing the type id lets
    // only a stored QBaseMediaInfo through.
    if (!v.canConvert<QBaseMediaInfo>() || v.userType() != qMetaTypeId<QBaseMediaInfo>())
        return false;
    out = v.value<QBaseMediaInfo>();
    return true;
}

} // namespace

QTrackMediaDelegate::QTrackMediaDelegate(QObject *parent) : QObject(parent), m_creator(new QMediaSettingCreator)
{
    registerMediaInfoType();
}

QTrackMediaDelegate::~QTrackMediaDelegate()
{
    delete m_creator;
    qDeleteAll(m_settings);
}

QBaseMediaSettings *QTrackMediaDelegate::createSettings(QMediaBlockChunk *clip)
{
    QBaseMediaInfo info;
    if (!descriptionOf(clip, info))
        return nullptr;
    QBaseMediaSettings *s = m_creator->create(info.mType);
    if (s) {
        // The converter is set first so that it is in place while the description is read. The new
        // object is not entered in the map here, so a direct caller has to give it back through
        // releaseSettings.
        s->setAgileSettings(m_converter);
        s->initFromMediaInfo(info);
        s->prepareThirdEffects(info);
    }
    return s;
}

void QTrackMediaDelegate::releaseSettings(QBaseMediaSettings *settings) { m_creator->release(settings); }

bool QTrackMediaDelegate::addMediaSettings(QMediaBlockChunk *clip)
{
    QBaseMediaSettings *s = createSettings(clip);
    if (!s)
        return false;
    // The clip points at the new object before the old one is released, so it is not left with a
    // released pointer. When creation fails, the existing settings stay in place.
    clip->setMediaSettings(s);
    s->setBlockChunk(clip);
    if (QBaseMediaSettings *old = m_settings.value(clip))
        releaseSettings(old);
    m_settings.insert(clip, s);
    return true;
}

bool QTrackMediaDelegate::removeMediaSettings(QMediaBlockChunk *clip)
{
    auto it = m_settings.find(clip);
    if (it == m_settings.end())
        return false;
    // The clip lets go of the object before it is released, and the entry is erased last because
    // the iterator still supplies the pointer.
    clip->setMediaSettings(nullptr);
    releaseSettings(it.value());
    m_settings.erase(it);
    return true;
}

QBaseMediaSettings *QTrackMediaDelegate::mediaSettings(QMediaBlockChunk *clip) const { return m_settings.value(clip); }

void QTrackMediaDelegate::clearMediaSettings()
{
    qDeleteAll(m_settings);
    m_settings.clear();
}

void QTrackMediaDelegate::retain() { ++m_refs; }

void QTrackMediaDelegate::release()
{
    // The count starts at 1 for the creator. Decrement and result are one atomic step, so two
    // threads cannot both see 0; no member may be touched after the delete.
    if (--m_refs == 0)
        delete this;
}

void QTrackMediaDelegate::applyMediaInfo(const QBaseMediaInfo *info, QBaseMediaSettings *settings)
{
    if (!info || !settings)
        return;
    settings->initFromMediaInfo(*info);
    settings->prepareThirdEffects(*info);
}

bool QTrackMediaDelegate::openVideoSource(QMediaBlockChunk *clip, vl_handle player)
{
    QBaseMediaSettings *s = mediaSettings(clip);
    return s ? s->openVideoSource(player) : true;
}

bool QTrackMediaDelegate::applyVideoSetting(QMediaBlockChunk *clip, vl_handle player)
{
    QBaseMediaSettings *s = mediaSettings(clip);
    return s && s->applyVideoSetting(player);
}

bool QTrackMediaDelegate::openAudioSource(QMediaBlockChunk *clip, vl_handle player)
{
    QBaseMediaSettings *s = mediaSettings(clip);
    return s ? s->openAudioSource(player) : true;
}

bool QTrackMediaDelegate::applyAudioSetting(QMediaBlockChunk *clip, vl_handle player)
{
    QBaseMediaSettings *s = mediaSettings(clip);
    return s && s->applyAudioSetting(player);
}

bool QTrackMediaDelegate::applyVolumeEnvelope(QMediaBlockChunk *clip, vl_handle player)
{
    QBaseMediaSettings *s = mediaSettings(clip);
    return s && s->applyVolumeEnvelope(player);
}

bool QTrackMediaDelegate::refreshText(QMediaBlockChunk *clip, vl_handle player)
{
    // The result of the settings' own refresh is dropped; callers cannot learn of a failure here.
    if (QBaseMediaSettings *s = mediaSettings(clip))
        s->refreshText(player);
    return true;
}

bool QTrackMediaDelegate::openMainPlay(QMediaBlockChunk *clip, vl_handle player)
{
    QBaseMediaSettings *s = mediaSettings(clip);
    return s && s->openMainPlay(player);
}

bool QTrackMediaDelegate::applyMainPlaySetting(QMediaBlockChunk *clip, vl_handle player)
{
    QBaseMediaSettings *s = mediaSettings(clip);
    return s && s->applyMainPlaySetting(player);
}

bool QTrackMediaDelegate::copyBlockData(QMediaBlockChunk *clip, QVariant &value)
{
    QBaseMediaSettings *s = mediaSettings(clip);
    QBaseMediaInfo D;
    if (!s || !descriptionOf(clip, D))
        return false;
    // D starts as the clip's stored description and the current records are laid over it. value is
    // left untouched when the method returns false.
    copySettingRecords(s, &D, true);
    value = QVariant::fromValue(D);
    return true;
}

bool QTrackMediaDelegate::copyAudioData(QMediaBlockChunk *clip, QVariant &value)
{
    QBaseMediaSettings *s = mediaSettings(clip);
    QBaseMediaInfo D;
    if (!s || !descriptionOf(clip, D))
        return false;
    D.mType = 2;
    D.mHasAudio = true;
    D.mHasVideo = false;
    QAudioSettingData a;
    // Without an audio record in the settings, the copy keeps the sound data of the clip's
    // description.
    if (s->audioSetting(a, false))
        D.setAudioData(a, false);
    value = QVariant::fromValue(D);
    return true;
}

bool QTrackMediaDelegate::refreshSettingsSourceData(QMediaBlockChunk *clip)
{
    QBaseMediaInfo D;
    if (!descriptionOf(clip, D))
        return false;
    if (QBaseMediaSettings *s = mediaSettings(clip))
        return s->replaceSource(D);
    qWarning("QTrackMediaDelegate::refreshSettingsSourceData: Cannot find media");
    return false;
}
