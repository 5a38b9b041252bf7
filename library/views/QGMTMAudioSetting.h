#pragma once

#include "platform/vidloom/vidloom.h"

#include <QString>

// The audio setting record that library resources fill for the library players and clip creation. It holds one
// reference to its engine handle, as the picture setting does.
class QGMTMAudioSetting
{
public:
    QGMTMAudioSetting() = default;
    QGMTMAudioSetting(const QGMTMAudioSetting &other);
    QGMTMAudioSetting &operator=(const QGMTMAudioSetting &other);
    ~QGMTMAudioSetting();

    // Takes over the caller's reference; the old handle is released first (entry 1272).
    void setEngineHandle(vl_handle handle);
    vl_handle engineHandle() const { return m_engineHandle; }

    QString path;
    qint64 duration = 0; // microseconds
    QString durationText;
    bool flag = false;
    bool fromVideo = false; // the sound is the sound track of a video file
    qint64 trimStart = 0;   // microseconds
    qint64 trimLength = 0;
    int channels = 0;   // of a sound that plays with an animated element
    int sampleRate = 0; // Hz
    bool loop = false;

private:
    vl_handle m_engineHandle = nullptr;
};
