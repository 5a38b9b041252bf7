#pragma once

#include "platform/vidloom/vidloom.h"

#include <QString>

// The media record that library resources fill (readAudioSetting) for the library's sound preview and for clip
// creation. It holds one reference to its engine handle, as the picture setting does.
class ResourceMediaInfo
{
public:
    ResourceMediaInfo() = default;
    ResourceMediaInfo(const ResourceMediaInfo &other);
    ResourceMediaInfo &operator=(const ResourceMediaInfo &other);
    ~ResourceMediaInfo();

    // Takes over the caller's reference; the old handle is released first (entry 1272).
    void setEngineHandle(vl_handle handle);
    vl_handle engineHandle() const { return m_engineHandle; }
    // Empty texts, zero values, false flags, and the engine handle released.
    void reset();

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
