#pragma once

#include "timeline/model/QTLSpeedRateController.h"

#include <QList>
#include <QObject>
#include <QThread>

#include <atomic>
#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>

class QGMTimeLineWgt;
class QMediaBlockChunk;
class QTLMediaChunk;

// Computes one clip's waveform points off the GUI thread.
//
// refresh() never waits: it records the request and returns. One worker per
// object takes the latest request; a request made while another is being
// computed raises the stop flag and replaces any request still queued, so
// only the newest is computed next. The workers come from a small pool shared
// by all waveform objects (the object itself is never started as a thread:
// isRunning() and wait() below speak of its computation).
//
// What a subclass (made by the installed factory) must do:
// - implement run(): compute the request the accessors describe (rangeFrom(),
//   rangeTo(), pointCount(), pointStep(), speedSegments(), clip()) into
//   buffer() from its start, publish each point with publishComputed(), poll
//   isStopRequested() and return soon once it is set, and emit
//   emitAudioDataFinish when the request is complete;
// - implement waveData() as { computed = computedCount(); return buffer(); }
//   (or from its own storage kept by the same rules);
// - call stopRefresh() first thing in its destructor, before its own members
//   go (the base destructor stops too, but then run() may still be inside the
//   subclass);
// - never call refresh(), restartRefresh() or stopRefresh() from run(), and
//   never start() the object.
//
// Threading: run() is called on a worker, never twice at once for one object.
// Inside run() the accessors give the request being computed; elsewhere they
// give the latest request, whose buffer and computed count the readers see
// (a new request starts with a zeroed buffer and count 0, until the worker
// reaches it). A request's parameters never change after refresh() made it;
// its buffer lives as long as a worker or the latest request holds it. The
// worker writes points and then raises the computed count with release order,
// and computedCount() reads it with acquire order, so a reader never sees a
// count ahead of its points.
class QBaseAudioRefreshObject : public QThread
{
    Q_OBJECT
public:
    explicit QBaseAudioRefreshObject(QTLMediaChunk *clip, QObject *parent = nullptr);
    ~QBaseAudioRefreshObject() override;

    // Asks for count points of step microseconds from source time from (to is the length
    // covered). A request equal to the latest one (count within one point) is kept as it is.
    virtual void refresh(qint64 from, qint64 to, int count, qint64 step);
    // Drops a queued request, stops the computation and waits until the worker has left run().
    // Called from the destructors; afterwards no worker touches the object.
    virtual bool stopRefresh();
    // Computes the latest request again from zero (a new buffer).
    virtual void restartRefresh();
    virtual void refreshHook();
    // Base: null. The computing subclass returns the buffer and the points computed so far.
    virtual const float *waveData(int &computed) const;

    // While one lives, requests made on this thread are queued without waking a worker; the last one to go
    // wakes them. A paint asking for hundreds of waveforms (each computed in a moment) would otherwise wake a
    // worker for each, and the wakes cost more than the points.
    class Batch
    {
    public:
        Batch();
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;
    };

    // True while a request is queued or being computed.
    bool isRunning() const;
    // Waits until no request is queued or being computed; false when ms passed first.
    bool wait(unsigned long ms = ULONG_MAX);

    QTLMediaChunk *clip() const { return m_clip; }
    qint64 rangeFrom() const;
    qint64 rangeTo() const;
    qint64 pointCount() const;
    qint64 pointStep() const;
    // The clip's speed segments when the request was made; empty without a speed change.
    const QList<QTLSpeedSegment> &speedSegments() const;
    int computedCount() const;

signals:
    void emitAudioDataFinish(QMediaBlockChunk *clip);

protected:
    bool isStopRequested() const { return m_stop.load(std::memory_order_relaxed) != 0; }
    float *buffer() const;
    void publishComputed(int computed);

private:
    struct Request;
    class Workers;
    const Request &current() const;
    void submit(std::shared_ptr<Request> request);
    void work();

    std::atomic<int> m_stop{0};
    QTLMediaChunk *m_clip;
    std::shared_ptr<Request> m_latest;  // the thread that makes requests (GUI)
    std::shared_ptr<Request> m_running; // the worker, while inside run()
    mutable std::mutex m_lock;
    std::condition_variable m_idle;
    std::shared_ptr<Request> m_pending; // under m_lock
    bool m_active = false;              // under m_lock: a worker serves this object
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
