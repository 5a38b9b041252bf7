/*
 * Copies, resets and destroys the setting records while keeping the engine handles and the text
 * effect they hold correctly owned. Picture and audio records assign by resetting and then
 * copying, and their handles change through one setter that releases the old reference. A text
 * record has no shared handle: it clones the source's effect, so two records do not hold the same
 * effect object through copying.
 */
#include "splitscreen/QGMSSSettings.h"

#include "effects/ITextEffect.h"

QGMSSImageSetting &QGMSSImageSetting::operator=(const QGMSSImageSetting &other)
{
    // Assigning a record to itself must do nothing, because reset() would wipe the source before
    // copyFrom() reads it.
    if (this != &other) {
        reset();
        copyFrom(other);
    }
    return *this;
}

void QGMSSImageSetting::reset()
{
    // The assignment covers just the plain base values. The handle sits outside that base, so it
    // is cleared through its setter, which gives the reference back.
    static_cast<QGMSSImageValues &>(*this) = QGMSSImageValues();
    setEnginePicture(nullptr);
}

void QGMSSImageSetting::copyFrom(const QGMSSImageSetting &other)
{
    static_cast<QGMSSImageValues &>(*this) = other;
    // A buffer of our own: the bytes may be handed to the engine while the source changes.
    imageData = other.imageData.isEmpty() ? QByteArray() : QByteArray(other.imageData.constData(), other.imageData.size());
    setEnginePicture(other.m_enginePicture ? vlPlayerRetain(other.m_enginePicture) : nullptr);
}

void QGMSSImageSetting::setEnginePicture(vl_handle picture)
{
    // A new reference to the object already held still replaces the old one.
    vl_handle old = m_enginePicture;
    m_enginePicture = picture;
    if (old)
        vlPlayerRelease(old);
}

QGMSSAudioSetting &QGMSSAudioSetting::operator=(const QGMSSAudioSetting &other)
{
    if (this != &other) {
        reset();
        copyFrom(other);
    }
    return *this;
}

void QGMSSAudioSetting::reset()
{
    static_cast<QGMSSAudioValues &>(*this) = QGMSSAudioValues();
    setEngineTrack(nullptr);
}

void QGMSSAudioSetting::copyFrom(const QGMSSAudioSetting &other)
{
    static_cast<QGMSSAudioValues &>(*this) = other;
    setEngineTrack(other.m_engineTrack ? vlPlayerRetain(other.m_engineTrack) : nullptr);
}

void QGMSSAudioSetting::setEngineTrack(vl_handle track)
{
    // A new reference to the object already held still replaces the old one.
    vl_handle old = m_engineTrack;
    m_engineTrack = track;
    if (old)
        vlPlayerRelease(old);
}

QGMSSTextSetting &QGMSSTextSetting::operator=(const QGMSSTextSetting &other)
{
    if (this != &other)
        assign(&other);
    return *this;
}

QGMSSTextSetting::~QGMSSTextSetting()
{
    setTextEffect(nullptr);
}

void QGMSSTextSetting::init()
{
    static_cast<QGMTMTextSetting &>(*this) = QGMTMTextSetting();
    static_cast<QGMSSTextPlacement &>(*this) = QGMSSTextPlacement();
}

void QGMSSTextSetting::assign(const QGMSSTextSetting *other)
{
    init();
    static_cast<QGMTMTextSetting &>(*this) = other ? static_cast<const QGMTMTextSetting &>(*other) : QGMTMTextSetting();
    if (other)
        copyOwn(*other);
}

void QGMSSTextSetting::copyOwn(const QGMSSTextSetting &other)
{
    static_cast<QGMSSTextPlacement &>(*this) = other;
    if (other.m_effect)
        setTextEffect(other.m_effect->clone());
}

void QGMSSTextSetting::setTextEffect(ITextEffect *effect)
{
    // Setting the effect already held must return early: releasing it and then storing the same
    // pointer would leave the record with an object it has given up. The handle setters differ, as
    // they receive a new reference.
    if (effect == m_effect)
        return;
    if (m_effect)
        m_effect->release();
    m_effect = effect;
}
