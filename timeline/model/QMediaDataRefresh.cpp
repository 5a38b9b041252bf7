#include "timeline/model/QMediaDataRefresh.h"

#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLAudioController.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTrackView.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <thread>

struct QBaseAudioRefreshObject::Request
{
    qint64 from = -1;
    qint64 to = 0;
    qint64 count = 0;
    qint64 step = 0;
    QList<QTLSpeedSegment> segments;
    std::unique_ptr<float[]> buffer;
    mutable std::atomic<int> computed{0}; // written by the worker through the const accessors
};

namespace {

// The object whose run() this thread is inside, so that its accessors give the request being
// computed rather than the latest one.
thread_local const QBaseAudioRefreshObject *t_computing = nullptr;

// Batches alive on this thread.
thread_local int t_batches = 0;

} // namespace

// Waveform workers of all clips: a queue of objects with a request to compute. Several threads,
// so that one slow source does not hold up the others; not one per clip, so that thousands of clips
// on screen do not make thousands of threads. A paint that asks for many waveforms wakes one
// worker; a worker that finds more queued wakes the next. Never destroyed: the threads live as
// long as the process.
class QBaseAudioRefreshObject::Workers
{
public:
    static Workers &instance()
    {
        static Workers *workers = new Workers;
        return *workers;
    }

    void post(QBaseAudioRefreshObject *object)
    {
        std::lock_guard<std::mutex> lk(m_lock);
        m_queue.push_back(object);
        if (t_batches > 0) {
            m_held = true;
            return;
        }
        wakeLocked();
    }

    // Hands what batches held to the workers.
    void wake()
    {
        std::lock_guard<std::mutex> lk(m_lock);
        if (!m_held)
            return;
        m_held = false;
        if (!m_queue.empty())
            wakeLocked();
    }

    // Takes an object off the queue before a worker reaches it; false when it is not queued.
    bool cancel(QBaseAudioRefreshObject *object)
    {
        std::lock_guard<std::mutex> lk(m_lock);
        auto it = std::find(m_queue.begin(), m_queue.end(), object);
        if (it == m_queue.end())
            return false;
        m_queue.erase(it);
        return true;
    }

private:
    Workers() : m_max(qMax(2, QThread::idealThreadCount() / 2)) {}

    // One worker woken: one that finds more queued wakes the next.
    void wakeLocked()
    {
        if (m_idle > 0)
            m_wake.notify_one();
        // A worker woken for an earlier post still counts as idle until it has taken that one: with more queued
        // than idle, one of them would wait for a busy worker while the pool may still grow.
        for (size_t started = 0; m_queue.size() > size_t(m_idle) + started && m_threads < m_max; ++started) {
            ++m_threads;
            std::thread(&Workers::loop, this).detach();
        }
    }

    void loop()
    {
        std::unique_lock<std::mutex> lk(m_lock);
        for (;;) {
            ++m_idle;
            m_wake.wait(lk, [this] { return !m_queue.empty(); });
            --m_idle;
            QBaseAudioRefreshObject *object = m_queue.front();
            m_queue.pop_front();
            if (!m_queue.empty() && m_idle > 0)
                m_wake.notify_one();
            lk.unlock();
            object->work();
            lk.lock();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<QBaseAudioRefreshObject *> m_queue;
    int m_idle = 0;
    int m_threads = 0;
    bool m_held = false; // queued by a batch, no worker woken for it yet
    const int m_max;
};

QBaseAudioRefreshObject::QBaseAudioRefreshObject(QTLMediaChunk *clip, QObject *parent)
    : QThread(parent), m_clip(clip), m_latest(std::make_shared<Request>())
{
    // emitAudioDataFinish is queued from the worker to the GUI thread.
    qRegisterMetaType<QMediaBlockChunk *>();
}

QBaseAudioRefreshObject::~QBaseAudioRefreshObject()
{
    stopRefresh();
}

const QBaseAudioRefreshObject::Request &QBaseAudioRefreshObject::current() const
{
    return t_computing == this && m_running ? *m_running : *m_latest;
}

qint64 QBaseAudioRefreshObject::rangeFrom() const { return current().from; }
qint64 QBaseAudioRefreshObject::rangeTo() const { return current().to; }
qint64 QBaseAudioRefreshObject::pointCount() const { return current().count; }
qint64 QBaseAudioRefreshObject::pointStep() const { return current().step; }
const QList<QTLSpeedSegment> &QBaseAudioRefreshObject::speedSegments() const { return current().segments; }
int QBaseAudioRefreshObject::computedCount() const { return current().computed.load(std::memory_order_acquire); }
float *QBaseAudioRefreshObject::buffer() const { return current().buffer.get(); }

void QBaseAudioRefreshObject::publishComputed(int computed)
{
    current().computed.store(computed, std::memory_order_release);
    if (m_clip)
        m_clip->touch();
}

void QBaseAudioRefreshObject::refresh(qint64 from, qint64 to, int count, qint64 step)
{
    QList<QTLSpeedSegment> segments;
    QTLSpeedRateController *speed = m_clip ? m_clip->speedRateController() : nullptr;
    if (speed && speed->isSpeedEnabled())
        speed->speedList(segments);
    const Request &latest = *m_latest;
    if (from == latest.from && to == latest.to && qAbs(count - latest.count) < 2 && segments == latest.segments)
        return; // the queued, running or finished computation already covers this request
    auto request = std::make_shared<Request>();
    request->segments = segments;
    request->from = from;
    request->to = to;
    request->count = count;
    request->step = step;
    if (count > 0)
        request->buffer.reset(new float[size_t(count)]());
    m_latest = request;
    if (m_clip)
        m_clip->touch();
    submit(std::move(request));
}

bool QBaseAudioRefreshObject::stopRefresh()
{
    // Still queued: no worker has it, none will.
    const bool dequeued = Workers::instance().cancel(this);
    std::unique_lock<std::mutex> lk(m_lock);
    m_pending.reset();
    if (dequeued) {
        m_active = false;
        m_idle.notify_all();
    } else if (m_active) {
        m_stop.store(1, std::memory_order_relaxed);
        m_idle.wait(lk, [this] { return !m_active; });
    }
    return true;
}

void QBaseAudioRefreshObject::restartRefresh()
{
    // The worker may still write the old buffer: the same request gets a new one.
    auto request = std::make_shared<Request>();
    request->segments = m_latest->segments;
    request->from = m_latest->from;
    request->to = m_latest->to;
    request->count = m_latest->count;
    request->step = m_latest->step;
    if (request->count > 0)
        request->buffer.reset(new float[size_t(request->count)]());
    m_latest = request;
    if (m_clip)
        m_clip->touch();
    submit(std::move(request));
}

void QBaseAudioRefreshObject::refreshHook()
{
}

const float *QBaseAudioRefreshObject::waveData(int &computed) const
{
    computed = 0;
    return nullptr;
}

bool QBaseAudioRefreshObject::isRunning() const
{
    std::lock_guard<std::mutex> lk(m_lock);
    return m_active;
}

QBaseAudioRefreshObject::Batch::Batch() { ++t_batches; }

QBaseAudioRefreshObject::Batch::~Batch()
{
    if (--t_batches == 0)
        Workers::instance().wake();
}

bool QBaseAudioRefreshObject::wait(unsigned long ms)
{
    // A request held by a batch of this thread would never be reached.
    Workers::instance().wake();
    std::unique_lock<std::mutex> lk(m_lock);
    const auto idle = [this] { return !m_active; };
    if (ms == ULONG_MAX) {
        m_idle.wait(lk, idle);
        return true;
    }
    return m_idle.wait_for(lk, std::chrono::milliseconds(ms), idle);
}

void QBaseAudioRefreshObject::submit(std::shared_ptr<Request> request)
{
    bool start = false;
    {
        std::lock_guard<std::mutex> lk(m_lock);
        m_pending = std::move(request); // a request still queued is superseded
        if (m_active)
            m_stop.store(1, std::memory_order_relaxed); // the running one is out of date
        else
            start = m_active = true;
    }
    if (start)
        Workers::instance().post(this);
}

void QBaseAudioRefreshObject::work()
{
    for (;;) {
        std::shared_ptr<Request> done;
        {
            std::lock_guard<std::mutex> lk(m_lock);
            done = std::move(m_running); // freed outside the lock
            m_running = std::move(m_pending);
            if (m_clip)
                m_clip->touch();
            if (!m_running) {
                m_active = false;
                m_idle.notify_all();
                return; // nothing may touch the object after this: a waiting destructor goes on
            }
            m_stop.store(0, std::memory_order_relaxed);
        }
        done.reset();
        t_computing = this;
        run();
        t_computing = nullptr;
    }
}

QMediaRefreshObjectCreator::~QMediaRefreshObjectCreator() = default;

QBaseAudioRefreshObject *QMediaRefreshObjectCreator::create(QMediaBlockChunk *)
{
    return nullptr;
}

QMediaDataRefresh::QMediaDataRefresh(QObject *parent)
    : QObject(parent)
{
}

QMediaDataRefresh::~QMediaDataRefresh()
{
    if (m_ownsCreator)
        delete m_creator;
}

void QMediaDataRefresh::setCreator(QMediaRefreshObjectCreator *creator, bool owns)
{
    if (m_ownsCreator && m_creator != creator)
        delete m_creator;
    m_creator = creator;
    m_ownsCreator = owns;
}

QMediaRefreshObjectCreator *QMediaDataRefresh::creator() const { return m_creator; }

void QMediaDataRefresh::setTimeLine(QGMTimeLineWgt *timeline) { m_timeline = timeline; }

void QMediaDataRefresh::startRefresh(QMediaBlockChunk *clip)
{
    if (!clip || !m_creator)
        return;
    QTLAudioController *audio = clip->audioController();
    if (audio->audioRefreshObject())
        return;
    QBaseAudioRefreshObject *object = m_creator->create(clip);
    if (!object)
        return;
    connect(object, &QBaseAudioRefreshObject::emitAudioDataFinish,
            this, &QMediaDataRefresh::AudioDataFinishRefresh);
    audio->setAudioRefreshObject(object);
}

void QMediaDataRefresh::stopRefresh(QMediaBlockChunk *clip)
{
    if (!clip)
        return;
    if (QBaseAudioRefreshObject *object = clip->audioController()->audioRefreshObject())
        disconnect(object, &QBaseAudioRefreshObject::emitAudioDataFinish,
                   this, &QMediaDataRefresh::AudioDataFinishRefresh);
}

void QMediaDataRefresh::AudioDataFinishRefresh(QMediaBlockChunk *)
{
    if (m_timeline && m_timeline->trackView())
        m_timeline->trackView()->update();
}
