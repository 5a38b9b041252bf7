/*
 * Copies, resets and destroys a media description that owns one reference to an engine object.
 * Copy construction, assignment and reset all go through copyValues, so a new field of the base
 * record must be added there or it is neither copied nor reset.
 */
#include "splitscreen/records/QGMTMPictureSetting.h"

QGMTMPictureSetting::QGMTMPictureSetting(const QGMTMPictureSetting &other)
{
    copyValues(other);
}

QGMTMPictureSetting &QGMTMPictureSetting::operator=(const QGMTMPictureSetting &other)
{
    if (this != &other)
        copyValues(other);
    return *this;
}

QGMTMPictureSetting::~QGMTMPictureSetting()
{
    setEngineHandle(nullptr);
}

void QGMTMPictureSetting::reset()
{
    // The temporary holds default values and a null handle, so copying it also releases the engine
    // object.
    copyValues(QGMTMPictureSetting());
}

void QGMTMPictureSetting::copyValues(const QGMTMPictureSetting &other)
{
    path = other.path;
    secondPath = other.secondPath;
    // Building from pointer and size forces a deep copy where plain assignment would share the
    // buffer.
    imageData = other.imageData.isEmpty() ? QByteArray() : QByteArray(other.imageData.constData(), other.imageData.size());
    color = other.color;
    horizontalScale = other.horizontalScale;
    verticalScale = other.verticalScale;
    scale = other.scale;
    width = other.width;
    height = other.height;
    displayHeight = other.displayHeight;
    displayWidth = other.displayWidth;
    percentA = other.percentA;
    percentB = other.percentB;
    loop = other.loop;
    mixMode = other.mixMode;
    brightness = other.brightness;
    saturation = other.saturation;
    contrast = other.contrast;
    hue = other.hue;
    autoCrop = other.autoCrop;
    frameRateNumerator = other.frameRateNumerator;
    frameRateDenominator = other.frameRateDenominator;
    mediaFlag = other.mediaFlag;
    // The new reference is taken before setEngineHandle drops the old one, so an object held by
    // both records stays alive throughout.
    setEngineHandle(other.m_engineHandle ? vlPlayerRetain(other.m_engineHandle) : nullptr);
}

void QGMTMPictureSetting::setEngineHandle(vl_handle handle)
{
    // The caller hands over a reference even when it is to the object already held: the old one goes.
    vl_handle old = m_engineHandle;
    m_engineHandle = handle;
    if (old)
        vlPlayerRelease(old);
}

void QGMTMVideoSetting::reset()
{
    QGMTMPictureSetting::reset();
    duration = 0;
    durationText.clear();
    onlyPicture = false;
    trimStart = 0;
    trimLength = 0;
}
