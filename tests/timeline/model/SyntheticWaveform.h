#pragma once

// A waveform factory for tests: each clip with audio gets a thread object
// that computes a synthetic signal, optionally slowed down per point so that
// tests can catch it mid-computation.

#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QMediaDataRefresh.h"

#include <QAtomicInt>
#include <QThread>
#include <cmath>

// Peak of a synthetic signal: a 3 Hz tone whose loudness swells with time.
// Never 0, so a point that was published but not yet written would show.
inline float syntheticPoint(qint64 t)
{
    const double seconds = double(t) / 1000000.0;
    return float(0.5 + 0.4 * std::sin(2 * M_PI * 3 * seconds) * (0.5 + 0.5 * std::cos(seconds)));
}

// Computations started, and thread objects alive, over all synthetic objects.
inline QAtomicInt g_syntheticRuns;
inline QAtomicInt g_syntheticAlive;

class SyntheticRefresh : public QBaseAudioRefreshObject
{
public:
    // point gives the value at a source time; syntheticPoint without one.
    SyntheticRefresh(QTLMediaChunk *clip, int microsPerPoint, float (*point)(qint64) = nullptr)
        : QBaseAudioRefreshObject(clip), m_microsPerPoint(microsPerPoint), m_point(point ? point : syntheticPoint)
    {
        g_syntheticAlive.ref();
    }
    ~SyntheticRefresh() override
    {
        stopRefresh(); // before our own members go
        g_syntheticAlive.deref();
    }
    const float *waveData(int &computed) const override
    {
        computed = computedCount();
        return buffer();
    }

protected:
    void run() override
    {
        g_syntheticRuns.ref();
        float *points = buffer();
        const int count = int(pointCount());
        for (int i = 0; i < count; ++i) {
            if (isStopRequested())
                return;
            if (m_microsPerPoint > 0)
                QThread::usleep(m_microsPerPoint);
            // reads the clip while computing, as a decoder would
            const qint64 t = rangeFrom() + i * pointStep() + clip()->trimLeft();
            points[i] = m_point(t);
            publishComputed(i + 1);
        }
        emit emitAudioDataFinish(static_cast<QMediaBlockChunk *>(clip()));
    }

private:
    int m_microsPerPoint;
    float (*m_point)(qint64);
};

class SyntheticCreator : public QMediaRefreshObjectCreator
{
public:
    explicit SyntheticCreator(int microsPerPoint = 0, float (*point)(qint64) = nullptr)
        : m_microsPerPoint(microsPerPoint), m_point(point)
    {
    }
    QBaseAudioRefreshObject *create(QMediaBlockChunk *clip) override
    {
        ++created;
        if (!clip->hasAudio())
            return nullptr;
        return new SyntheticRefresh(clip, m_microsPerPoint, m_point);
    }
    int created = 0;

private:
    int m_microsPerPoint;
    float (*m_point)(qint64);
};
