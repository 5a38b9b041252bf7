// Volume, pitch, fades and denoise of a clip's sound, between the audio module and the clip's audio record;
// follows the volume line, the fade handles and the length changes made on the timeline.
#pragma once

#include "attributes/QBaseMediaInfoController.h"

#include <QtGlobal>

class QMediaBlockChunk;
struct QAudioSettingData;

struct QAudioValueData
{
    qint32 volume = 0;
    // 0 or negative: the display's minus sign is part of the value.
    qint32 denoise = 0;
    qint64 fadeIn = 0;
    qint64 fadeOut = 0;
    qint32 pitch = 100;

    bool operator==(const QAudioValueData &o) const
    {
        return volume == o.volume && denoise == o.denoise && fadeIn == o.fadeIn && fadeOut == o.fadeOut
            && pitch == o.pitch;
    }
    bool operator!=(const QAudioValueData &o) const { return !(*this == o); }
    static QAudioValueData fromRecord(const QAudioSettingData &record);
};

class QAudioController : public QBaseMediaInfoController
{
    Q_OBJECT
public:
    explicit QAudioController(QObject *parent = nullptr) : QBaseMediaInfoController(parent) {}

    const QAudioValueData &currentData() const { return m_current; }
    const QAudioValueData &defaultData() const { return m_default; }

    // Used by undo and redo: writes the values into the clip's record and, when it is the edited clip, takes
    // them over, tells the timeline and refreshes the module.
    virtual bool setAudioData(QMediaBlockChunk *clip, const QAudioValueData &data);
    virtual bool applyAudioData(QMediaBlockChunk *clip, const QAudioValueData &data);

signals:
    void emitVolume(uint volume);
    void emitDenoise(int level);
    void emitFadeIn(qlonglong length);
    void emitFadeOut(qlonglong length);
    void emitPitch(uint pitch);
    void emitMediaDurationChanged();

public slots:
    void mediaChangerChanged() override;
    void mediaDataSettingChanged() override;
    // The timeline wrote the record already: these only keep and show the value.
    void updataAudioVolume(int volume);
    void updataAudioFadeIn(qlonglong length);
    void updataAudioFadeOut(qlonglong length);
    void setVolume(uint volume);
    void setDenoise(int level);
    void setPitch(uint pitch);
    // With limit, the other fade gives way so that both fit into the clip.
    void setFadeInTime(qlonglong length, bool limit);
    void setFadeInTime(qlonglong length) { setFadeInTime(length, false); }
    void setFadeOutTime(qlonglong length, bool limit);
    void setFadeOutTime(qlonglong length) { setFadeOutTime(length, false); }
    void mediaDurationChanged();
    // The current clip's length on the timeline in microseconds, 0 without a clip.
    qint64 getMaxDuration();

private:
    template <typename T>
    void writeAudioField(int position, T value);

    QAudioValueData m_current;
    QAudioValueData m_default;
};
