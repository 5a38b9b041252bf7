/*
 * Applies a list of motions to one overlay state for a given time. The setters and evaluate()
 * share one mutex, so a frame sees timing, layer source and list unchanged throughout. evaluate()
 * first picks the layer picture, then asks each motioner for its settings, lets placeMotion()
 * decide whether its window covers the time, and passes the running state along. The mutex is not
 * recursive, so a motioner must not call back into its combiner.
 */
#include "effects/WMMotionCombiner.h"

#include "effects/CWKMotionerManager.h"
#include "effects/MotionProgress.h"

WMMotionCombiner::ClipTiming WMMotionCombiner::clipTiming() const
{
    std::lock_guard lk(m_lock);
    return m_time;
}

void WMMotionCombiner::setClipTiming(qint64 start, qint64 duration, qint64 trimLeft, qint64 trimRight)
{
    std::lock_guard lk(m_lock);
    m_time = {start, duration, trimLeft, trimRight};
}

bool WMMotionCombiner::addMotioner(IWatermarkMotioner *motioner)
{
    if (!motioner)
        return false;
    std::lock_guard lk(m_lock);
    m_motioners.append(motioner);
    return true;
}

// Waits for a running evaluate(), so once the last entry of a motioner is removed this combiner no
// longer calls it.
bool WMMotionCombiner::removeMotioner(IWatermarkMotioner *motioner)
{
    if (!motioner)
        return false;
    std::lock_guard lk(m_lock);
    const int i = m_motioners.indexOf(motioner);
    if (i < 0)
        return false;
    m_motioners.removeAt(i);
    return true;
}

int WMMotionCombiner::motionerCount() const
{
    std::lock_guard lk(m_lock);
    return m_motioners.size();
}

bool WMMotionCombiner::anyPaintsMask() const
{
    std::lock_guard lk(m_lock);
    for (IWatermarkMotioner *m : m_motioners)
        if (m->paintsMask())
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

namespace {

// Times are compared as unsigned: a window that would begin before 0 wraps far ahead and never opens.
bool within(qint64 from, qint64 time, qint64 until) { return quint64(from) <= quint64(time) && quint64(time) < quint64(until); }

// The motion's local time when its window covers time; false otherwise (or inside a gap).
bool placeMotion(const QMotionSettingData &s, const WMMotionCombiner::ClipTiming &clip, qint64 time, qint64 &local)
{
    const qint64 clipEnd = clip.start + clip.duration;
    if (s.flag1) {
        // These windows reach past the clip by extra. For a clip from 10 s to 15 s, a duration of
        // 1 s and an extra of 0.5 s, flag2 gives 9.5 s to 11 s, otherwise 14 s to 15.5 s.
        const qint64 extra = settingsExtra(s);
        const qint64 from = s.flag2 ? clip.start - extra : clipEnd - s.duration;
        if (!within(from, time, from + s.duration + extra))
            return false;
        local = time - from;
        return true;
    }
    if (quint64(s.startTime) > quint64(clip.duration) || s.duration == 0)
        return false;
    const qint64 period = s.duration + s.delay;
    // A gap that cancels the duration leaves no cycle to repeat.
    if (period == 0)
        return false;
    const qint64 total = qint64(s.nLoopCount) * period;
    qint64 start, length;
    // The start anchor counts forward and is cut at the clip's end; the end anchor counts back and
    // is cut at the clip's start. bLoop fills the room there is instead of counting loops.
    if (!s.anchorEnd) {
        start = clip.start + s.startTime;
        if (quint64(start) > quint64(clipEnd))
            return false;
        length = total;
        if (quint64(start + total) > quint64(clipEnd) || s.bLoop)
            length = clipEnd - start;
    } else {
        const qint64 end = clipEnd - s.startTime;
        if (quint64(end) < quint64(clip.start))
            return false;
        length = s.bLoop ? end - clip.start : total;
        start = end - length;
        if (quint64(start) < quint64(clip.start)) {
            start = clip.start;
            length = end - clip.start;
        }
    }
    if (!within(start, time, start + length))
        return false;
    // With a duration of 1 s and a delay of 0.5 s, 2 s after the start is 0.5 s into the second
    // cycle, while 1.2 s falls in the gap.
    const quint64 inCycle = (quint64(time) - quint64(start)) % quint64(period);
    if (inCycle >= quint64(s.duration))
        return false;
    local = qint64(inCycle);
    return true;
}

} // namespace

bool WMMotionCombiner::evaluate(OverlayState *state, const OverlayState *partnerIn, const OverlayState *partnerOut,
                                qint64 time, qint64 frameStep)
{
    if (!state)
        return true;
    std::lock_guard lk(m_lock);
    const ClipTiming clip = m_time;
    if (!m_layerPath.isEmpty()) {
        // Time since the clip's start: at a rate of 25/1, 2 s gives layer frame 50.
        const qint64 local = time - clip.start;
        state->layerPath = m_layerPath;
        // Frame index inside the clip; a rate without frames shows the first.
        state->layerIndex = m_fpsNum > 0 && m_fpsDen > 0 && local > 0
                                ? int(local * m_fpsNum / (qint64(m_fpsDen) * 1000000))
                                : 0;
    }
    if (m_motioners.isEmpty())
        return true;
    // base keeps the state from before the motions; running collects their results and is copied
    // back at the end.
    MotionFrame f;
    f.base = *state;
    f.running = *state;
    f.partnerIn = partnerIn;
    f.partnerOut = partnerOut;
    f.clipDuration = clip.duration;
    f.frameStep = frameStep;
    QMotionSettingData s;
    for (IWatermarkMotioner *m : m_motioners) {
        m->settings(&s);
        qint64 local = 0;
        if (!placeMotion(s, clip, time, local))
            continue;
        f.localTime = local;
        m->evaluate(&f);
    }
    *state = f.running;
    return true;
}
