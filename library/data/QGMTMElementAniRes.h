#pragma once

#include "engine/records/QBaseMediaInfo.h"
#include "library/data/QGMTMItemData.h"
#include "library/data/QGMTMItemInfo.h"

// An animated element: an overlay picture that plays by itself, optionally with a sound of its own.

class QGMTMElementAniInfo : public QGMTMElementInfo
{
public:
    QGMTMIObjectData *createData() override;
    int resourceType() const override { return 256; }

    QString audioPath;
    int channels = 0;
    int sampleRate = 0;
    bool audioLoop = false;
    bool pictureLoop = false;
};

// Holds the engine objects of its preview from createSource until releaseSource or its destruction.
class QGMTMElementAniData : public QGMTMElementData
{
public:
    QGMTMElementAniData();
    ~QGMTMElementAniData() override;

    int resourceType() const override { return 256; }
    bool readVideoSetting(QGMTMVideoSetting &setting, const QSize &canvas, int) override;
    bool readAudioSetting(ResourceMediaInfo &setting, int) override;
    // The element's player (a new one each call, the old one released first); null when the element's size is
    // outside 1..8192 pixels, with no engine object left behind.
    vl_handle createSource(const QSize &canvas) override;
    // Only the instance's own player is released, with its sources.
    void releaseSource(vl_handle handle) override;
    QGMTMIObjectData *clone(int) const override;

    vl_handle player() const { return m_player; }
    vl_handle videoSource() const { return m_videoSource; }
    vl_handle audioSource() const { return m_audioSource; }

    QString audiopath;
    int channels = 0;
    int samplerate = 0;
    bool bAudioLoop = false;
    bool bVideoLoop = false;

private:
    static int feedElementSources(void *user, int64_t a, int64_t b);

    vl_handle m_player = nullptr;
    vl_handle m_videoSource = nullptr;
    vl_handle m_audioSource = nullptr;
    QMediaFormatInfo m_format;
};
