#include "timeline/model/QMediaDataRefresh.h"

#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLAudioController.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTrackView.h"

#include <cstring>

QBaseAudioRefreshObject::QBaseAudioRefreshObject(QTLMediaChunk *clip, QObject *parent)
    : QThread(parent), m_clip(clip)
{
    // emitAudioDataFinish is queued from the worker to the GUI thread.
    qRegisterMetaType<QMediaBlockChunk *>();
}

QBaseAudioRefreshObject::~QBaseAudioRefreshObject()
{
    stopRefresh();
    delete[] m_buffer;
}

void QBaseAudioRefreshObject::refresh(qint64 from, qint64 to, int count, qint64 step)
{
    QList<QTLSpeedSegment> segments;
    QTLSpeedRateController *speed = m_clip ? m_clip->speedRateController() : nullptr;
    if (speed && speed->isSpeedEnabled())
        speed->speedList(segments);
    if (from == m_from && to == m_to && qAbs(count - m_count) < 2 && segments == m_segments)
        return; // the running or finished computation already covers this request
    stopRefresh();
    m_segments = segments;
    m_from = from;
    m_to = to;
    m_count = count;
    m_step = step;
    delete[] m_buffer;
    m_buffer = count > 0 ? new float[count]() : nullptr;
    startWorker();
}

bool QBaseAudioRefreshObject::stopRefresh()
{
    if (isRunning()) {
        m_stop.store(1, std::memory_order_relaxed);
        wait();
    }
    return true;
}

void QBaseAudioRefreshObject::restartRefresh()
{
    stopRefresh();
    if (m_buffer && m_count > 0)
        std::memset(m_buffer, 0, sizeof(float) * static_cast<size_t>(m_count));
    startWorker();
}

void QBaseAudioRefreshObject::refreshHook()
{
}

const float *QBaseAudioRefreshObject::waveData(int &computed) const
{
    computed = 0;
    return nullptr;
}

void QBaseAudioRefreshObject::startWorker()
{
    m_stop.store(0, std::memory_order_relaxed);
    m_computed.store(0, std::memory_order_release);
    start(QThread::InheritPriority);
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
