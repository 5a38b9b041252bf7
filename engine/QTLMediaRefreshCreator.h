// The waveform of a clip: the creator the play manager installs in the timeline's waveform
// refresher, and the worker that opens the clip's sound through the engine on its own thread and
// measures one level per point.
#pragma once

#include "engine/records/QClipSettingData.h"
#include "platform/vidloom/vidloom.h"
#include "timeline/model/QMediaDataRefresh.h"

#include <memory>

class QBaseMediaSettings;
class QTrackMediaDelegate;

class QTLMediaAudioDataRefresh : public QBaseAudioRefreshObject
{
    Q_OBJECT

public:
    QTLMediaAudioDataRefresh(QMediaBlockChunk *clip, QTrackMediaDelegate *delegate);
    ~QTLMediaAudioDataRefresh() override;

    // The timeline's request: the first point's time, a second time, the point count and the step.
    void refresh(qint64 from, qint64 to, int count, qint64 step) override;
    // Re-reads the clip's sound record; a changed reverse flag reopens the reader. Restarts the run.
    void refreshSettings();
    const float *waveData(int &computed) const override;
    int reportedCount() const { return m_reported; }

    // The level of an analysis block of squared magnitudes (0..65535): the root of their mean over
    // 170.666 (a full-scale square wave gives 1.5).
    static float levelOf(const uint16_t *values, int count);
    // The source time of timeline time t through speed segments (source length, timeline length);
    // segment remembers the one found last. Segments of no timeline length are never entered.
    static qint64 sourceTimeAt(const QList<QTLSpeedSegment> &segments, qint64 t, int &segment);

signals:
    void emitCurrtPt(int index);

public slots:
    void setCurrtPt(int index) { m_reported = index + 1; }

protected:
    void run() override;

private:
    bool takeRecord();
    bool openReader();
    void releaseReader();
    float levelAt(vl_handle frame, int offset) const;

    QTrackMediaDelegate *m_delegate;
    QBaseMediaSettings *m_settings = nullptr;
    std::unique_ptr<QAudioSettingData> m_audio;
    vl_handle m_reader = nullptr;
    int m_reported = 0;
};

class QTLMediaRefreshCreator : public QMediaRefreshObjectCreator
{
public:
    explicit QTLMediaRefreshCreator(QTrackMediaDelegate *delegate = nullptr) : m_delegate(delegate) {}
    // Null without a clip or for a clip with neither picture nor sound.
    QBaseAudioRefreshObject *create(QMediaBlockChunk *clip) override;
    void setTrackMediaDelegate(QTrackMediaDelegate *delegate) { m_delegate = delegate; }
    QTrackMediaDelegate *trackMediaDelegate() const { return m_delegate; }

private:
    QTrackMediaDelegate *m_delegate;
};
