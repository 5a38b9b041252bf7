/*
 * Copies and destroys audio setting records while keeping a counted reference to the engine handle
 * for each record that has one.
 */
#include "library/views/QGMTMAudioSetting.h"

// The members already hold their in-class defaults here, so the assignment finds a null handle and
// has nothing to release.
QGMTMAudioSetting::QGMTMAudioSetting(const QGMTMAudioSetting &other)
{
    *this = other;
}

QGMTMAudioSetting &QGMTMAudioSetting::operator=(const QGMTMAudioSetting &other)
{
    if (this == &other)
        return *this;
    path = other.path;
    duration = other.duration;
    durationText = other.durationText;
    flag = other.flag;
    fromVideo = other.fromVideo;
    trimStart = other.trimStart;
    trimLength = other.trimLength;
    channels = other.channels;
    sampleRate = other.sampleRate;
    loop = other.loop;
    setEngineHandle(other.m_engineHandle ? vlPlayerRetain(other.m_engineHandle) : nullptr);
    return *this;
}

QGMTMAudioSetting::~QGMTMAudioSetting()
{
    setEngineHandle(nullptr);
}

void QGMTMAudioSetting::setEngineHandle(vl_handle handle)
{
    if (m_engineHandle == handle)
        return;
    if (m_engineHandle)
        vlPlayerRelease(m_engineHandle);
    m_engineHandle = handle;
}
