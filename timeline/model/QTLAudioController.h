#pragma once

#include <QtGlobal>
#include "widgets/QWriteCount.h"

class QBaseAudioRefreshObject;
class QMediaBlockChunk;

// A clip's volume, fades and mute, each with a copy saved before an edit, and
// the clip's waveform thread object, which it owns. GUI thread only.
//
// Volume is a fraction 0-1 of the volume line's height: the sound record's percent (the attribute
// panel's 0-200) over 200, so 0.5 is the sound as recorded. Fades are microseconds.
class QTLAudioController
{
public:
    explicit QTLAudioController(QMediaBlockChunk *clip);
    virtual ~QTLAudioController();

    void setVolume(double volume) { modelwrites::note(); m_volume = volume; }
    double volume(bool saved) const { return saved ? m_savedVolume : m_volume; }
    void setFadeIn(qint64 length) { modelwrites::note(); m_fadeIn = length; }
    qint64 fadeIn(bool saved) const { return saved ? m_savedFadeIn : m_fadeIn; }
    void setFadeOut(qint64 length) { modelwrites::note(); m_fadeOut = length; }
    qint64 fadeOut(bool saved) const { return saved ? m_savedFadeOut : m_fadeOut; }
    void setMuted(bool on) { modelwrites::note(); m_muted = on; }
    bool isMuted() const { return m_muted; }
    void setVolumeLineHighlighted(bool on) { modelwrites::note(); m_volumeLineHighlighted = on; }
    bool isVolumeLineHighlighted() const { return m_volumeLineHighlighted; }
    void setFadeHandlesShown(bool on) { modelwrites::note(); m_fadeHandlesShown = on; }
    bool fadeHandlesShown() const { return m_fadeHandlesShown; }
    void saveState();

    // Takes ownership; a previous object is stopped and deleted.
    void setAudioRefreshObject(QBaseAudioRefreshObject *object);
    QBaseAudioRefreshObject *audioRefreshObject() const { return m_refreshObject; }

    QMediaBlockChunk *clip() const { return m_clip; }

    QTLAudioController(const QTLAudioController &) = delete;
    QTLAudioController &operator=(const QTLAudioController &) = delete;

private:
    double m_volume = 0.5;
    qint64 m_fadeIn = 0;
    qint64 m_fadeOut = 0;
    double m_savedVolume = 0.5;
    qint64 m_savedFadeIn = 0;
    qint64 m_savedFadeOut = 0;
    bool m_muted = false;
    QMediaBlockChunk *m_clip;
    bool m_volumeLineHighlighted = false;
    QBaseAudioRefreshObject *m_refreshObject = nullptr;
    bool m_fadeHandlesShown = false;
};
