/*
 * A creator makes one refresh object for each clip with audio. Its run() opens the file with a
 * reader player, seeks to the start of the wanted range and folds the decoded float samples into
 * the buffer of the base class, publishing how many leading points are final. Meanwhile waveData()
 * gives out that buffer together with the published count, so a reader can keep to the finished
 * part of a range still being decoded.
 */
#pragma once

// Waveforms of real sound: each clip with audio gets a thread object that
// decodes one file through the engine and keeps the loudest sample of every
// point's time span (0..1, all channels).

#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QMediaDataRefresh.h"

#include "platform/vidloom/vidloom.h"

#include <QString>
#include <cmath>

class EngineRefresh : public QBaseAudioRefreshObject
{
public:
    EngineRefresh(QTLMediaChunk *clip, const QString &file) : QBaseAudioRefreshObject(clip), m_file(file) {}
    // Stops run() while m_file still exists: the members of this class are gone by the time the
    // base destructor runs.
    ~EngineRefresh() override { stopRefresh(); }
    const float *waveData(int &computed) const override
    {
        computed = computedCount();
        return buffer();
    }

protected:
    void run() override
    {
        const int count = int(pointCount());
        const qint64 from = rangeFrom();
        const qint64 step = pointStep();
        float *points = buffer();
        if (count <= 0 || step <= 0 || !points)
            return;
        vl_handle reader = vlPlayerCreate(VL_PLAYER_READER);
        vlPlayerSetAudioOption(reader, 1, VL_SAMPLE_FLOAT);
        vl_handle stream = vlStreamOpenFile(m_file.toUtf8().constData(), 0);
        const bool opened = stream && vlPlayerOpenStream(reader, stream, 0, 0, nullptr, 1) == 1;
        if (stream)
            vlStreamRelease(stream);
        int done = 0;
        if (opened) {
            vlPlayerPrepareRead(reader, 0);
            vlPlayerSeek(reader, from);
            while (done < count && !isStopRequested()) {
                vl_handle frame = vlPlayerReadFrame(reader);
                if (!frame)
                    break;
                const int rate = vlFrameSampleRate(frame);
                const int channels = qMax(1, vlFrameChannels(frame));
                const int samples = vlFrameSampleCount(frame);
                const auto *data = static_cast<const float *>(vlFramePlaneData(frame, 0));
                const qint64 t0 = vlFrameTime(frame);
                for (int s = 0; data && rate > 0 && s < samples; ++s) {
                    // Microseconds, counted from the frame's own time: at 8000 Hz sample 8 lies
                    // 1000 after t0. Samples before the range must be skipped, as the division
                    // below rounds toward zero and would add those less than a step early to point
                    // 0.
                    const qint64 t = t0 + qint64(s) * 1000000 / rate;
                    if (t < from)
                        continue;
                    const int i = int((t - from) / step);
                    if (i >= count)
                        break;
                    float peak = 0;
                    for (int c = 0; c < channels; ++c)
                        peak = qMax(peak, std::fabs(data[s * channels + c]));
                    points[i] = qMax(points[i], qMin(peak, 1.0f));
                    // Every point before this one is complete.
                    if (i > done) {
                        done = i;
                        publishComputed(done);
                    }
                }
                vlFrameRelease(frame);
            }
        }
        vlPlayerRelease(reader);
        // The end of the file or a failed open also counts as finished, so nobody waits for points
        // that will not come; a stopped run reports neither.
        if (!isStopRequested()) {
            publishComputed(count);
            emit emitAudioDataFinish(static_cast<QMediaBlockChunk *>(clip()));
        }
    }

private:
    QString m_file;
};

class EngineWaveformCreator : public QMediaRefreshObjectCreator
{
public:
    explicit EngineWaveformCreator(const QString &file) : m_file(file) {}
    QBaseAudioRefreshObject *create(QMediaBlockChunk *clip) override
    {
        return clip->hasAudio() ? new EngineRefresh(clip, m_file) : nullptr;
    }

private:
    QString m_file;
};
