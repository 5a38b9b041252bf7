/*
 * Copies the record and manages the one engine reference it holds. Assignment, destruction and
 * outside callers all change the handle through setEngineHandle, so the old reference is released
 * in a single place.
 */
#include "splitscreen/QGMTMPictureSetting.h"

// The member defaults have already set the handle to null here, so the assignment finds no old
// reference to release.
QGMTMPictureSetting::QGMTMPictureSetting(const QGMTMPictureSetting &other)
{
    *this = other;
}

QGMTMPictureSetting &QGMTMPictureSetting::operator=(const QGMTMPictureSetting &other)
{
    if (this == &other)
        return *this;
    path = other.path;
    imageData = other.imageData;
    color = other.color;
    horizontalScale = other.horizontalScale;
    verticalScale = other.verticalScale;
    scale = other.scale;
    width = other.width;
    height = other.height;
    displayWidth = other.displayWidth;
    displayHeight = other.displayHeight;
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
    // The other record keeps its own reference; the retained one is handed over to this record.
    setEngineHandle(other.m_engineHandle ? vlPlayerRetain(other.m_engineHandle) : nullptr);
    return *this;
}

QGMTMPictureSetting::~QGMTMPictureSetting()
{
    setEngineHandle(nullptr);
}

void QGMTMPictureSetting::setEngineHandle(vl_handle handle)
{
    if (m_engineHandle == handle)
        return;
    if (m_engineHandle)
        vlPlayerRelease(m_engineHandle);
    m_engineHandle = handle;
}
