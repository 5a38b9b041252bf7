#pragma once

#include "timeline/model/QTLSpeedRateController.h"

#include <QList>
#include <QObject>
#include <QThread>

#include <atomic>

class QGMTimeLineWgt;
class QMediaBlockChunk;
class QTLMediaChunk;

// Computes one clip's waveform points on a worker thread. A subclass made by
// the installed factory implements run(): it fills buffer() from the start,
// publishes each point with publishComputed(), polls isStopRequested() and
// emits emitAudioDataFinish when done.
//
// Threading: the GUI thread writes the request and the buffer only after
// stopRefresh() has waited for the worker; the worker writes points and then
// raises the computed count with release order, and waveData() reads the count
// with acquire order, so a reader never sees a count ahead of its points.
// A subclass must call stopRefresh() first thing in its destructor, before its
// own members go; the base destructor stops too, as the last line of defence
// for the buffer.
class QBaseAudioRefreshObject : public QThread
{
    Q_OBJECT
public:
    explicit QBaseAudioRefreshObject(QTLMediaChunk *clip, QObject *parent = nullptr);
    ~QBaseAudioRefreshObject() override;

    virtual void refresh(qint64 from, qint64 to, int count, qint64 step);
    virtual bool stopRefresh();
    virtual void restartRefresh();
    virtual void refreshHook();
    // Base: null. The computing subclass returns the buffer and the points computed so far.
    virtual const float *waveData(int &computed) const;

    QTLMediaChunk *clip() const { return m_clip; }
    qint64 rangeFrom() const { return m_from; }
    qint64 rangeTo() const { return m_to; }
    qint64 pointCount() const { return m_count; }
    qint64 pointStep() const { return m_step; }
    // The clip's speed segments when the request was made; empty without a speed change.
    const QList<QTLSpeedSegment> &speedSegments() const { return m_segments; }
    int computedCount() const { return m_computed.load(std::memory_order_acquire); }

signals:
    void emitAudioDataFinish(QMediaBlockChunk *clip);

protected:
    bool isStopRequested() const { return m_stop.load(std::memory_order_relaxed) != 0; }
    float *buffer() const { return m_buffer; }
    void publishComputed(int computed) { m_computed.store(computed, std::memory_order_release); }

private:
    void startWorker();

    std::atomic<int> m_stop{0};
    QTLMediaChunk *m_clip;
    qint64 m_from = -1;
    qint64 m_to = 0;
    qint64 m_count = 0;
    qint64 m_step = 0;
    float *m_buffer = nullptr;
    std::atomic<int> m_computed{0};
    QList<QTLSpeedSegment> m_segments;
};

// The waveform factory the play manager installs; the base makes nothing.
class QMediaRefreshObjectCreator
{
public:
    virtual ~QMediaRefreshObjectCreator();
    virtual QBaseAudioRefreshObject *create(QMediaBlockChunk *clip);
};

// Gives clips their waveform thread objects through the installed factory and
// repaints the timeline's track view when one of them finishes. The thread
// object belongs to the clip's audio holder, not to this object.
class QMediaDataRefresh : public QObject
{
    Q_OBJECT
public:
    explicit QMediaDataRefresh(QObject *parent = nullptr);
    ~QMediaDataRefresh() override;

    void setCreator(QMediaRefreshObjectCreator *creator, bool owns);
    QMediaRefreshObjectCreator *creator() const;
    void setTimeLine(QGMTimeLineWgt *timeline);

    void startRefresh(QMediaBlockChunk *clip);
    void stopRefresh(QMediaBlockChunk *clip);

public slots:
    void AudioDataFinishRefresh(QMediaBlockChunk *clip);

private:
    bool m_ownsCreator = false;
    QMediaRefreshObjectCreator *m_creator = nullptr;
    QGMTimeLineWgt *m_timeline = nullptr;
};
