#include "effects/WMMotionCombiner.h"

#include "effects/CWKMotionerManager.h"
#include "effects/WMOverlayState.h"

WMMotionCombiner::TimeRecord WMMotionCombiner::timeRecord() const
{
    std::lock_guard lk(m_lock);
    return m_time;
}

void WMMotionCombiner::setTimeRecord(const TimeRecord &record)
{
    std::lock_guard lk(m_lock);
    m_time = record;
}

void WMMotionCombiner::setBlockWindow(qint64 start, qint64 duration, qint64 trimLeft, qint64 trimRight)
{
    setTimeRecord({start, duration, trimLeft, trimRight});
}

void WMMotionCombiner::addMotioner(CWatermarkMotioner *motioner)
{
    std::lock_guard lk(m_lock);
    if (motioner && !m_motioners.contains(motioner))
        m_motioners.append(motioner);
}

bool WMMotionCombiner::removeMotioner(CWatermarkMotioner *motioner)
{
    std::lock_guard lk(m_lock);
    return motioner && m_motioners.removeOne(motioner);
}

int WMMotionCombiner::motionerCount() const
{
    std::lock_guard lk(m_lock);
    return m_motioners.size();
}

bool WMMotionCombiner::needsMaskBuffer() const
{
    std::lock_guard lk(m_lock);
    for (CWatermarkMotioner *m : m_motioners)
        if (m->usesMask())
            return true;
    return false;
}

void WMMotionCombiner::setLayerSource(const QByteArray &path, int fpsNum, int fpsDen)
{
    std::lock_guard lk(m_lock);
    m_layerPath = path;
    m_fpsNum = fpsNum;
    m_fpsDen = fpsDen;
}

void WMMotionCombiner::update(WMOverlayState &state, const WMOverlayState *, const WMOverlayState *, qint64 frameTime,
                              qint64)
{
    std::lock_guard lk(m_lock);
    const qint64 local = frameTime - m_time.start;
    if (!m_layerPath.isEmpty()) {
        state.layerPath = m_layerPath;
        // Frame index inside the clip; a rate without frames shows the first.
        state.layerIndex = m_fpsNum > 0 && m_fpsDen > 0 && local > 0
                               ? int(local * m_fpsNum / (qint64(m_fpsDen) * 1000000))
                               : 0;
    }
    for (CWatermarkMotioner *m : m_motioners)
        m->apply(state, local, m_time.duration);
}
