/*
 * Stores a clip's length, trims and segments after a speed change. A speed duration of 0 means
 * none was set, and the clip's own duration answers instead. The clip's play getters read this
 * object while syncFromClip() reads those getters, so a change to either side affects the other.
 */
#include "timeline/model/QTLSpeedRateController.h"
#include "widgets/QWriteCount.h"

#include "timeline/model/QTLMediaChunk.h"

QTLSpeedRateController::QTLSpeedRateController(QTLMediaChunk *clip)
    : m_clip(clip)
{
}

QTLSpeedRateController::~QTLSpeedRateController() = default;

qint64 QTLSpeedRateController::speedDuration() const
{
    if (m_speedDuration != 0 || !m_clip)
        return m_speedDuration;
    return m_clip->duration();
}

qint64 QTLSpeedRateController::speedTrimLeft() const { return m_speedTrimLeft; }
qint64 QTLSpeedRateController::speedTrimRight() const { return m_speedTrimRight; }

bool QTLSpeedRateController::isSpeedEnabled() const
{
    return m_clip && !m_clip->noSourceTime();
}

bool QTLSpeedRateController::hasSpeedChange()
{
    if (!m_clip || !isSpeedEnabled() || m_list.isEmpty())
        return false;
    // A single segment of 10 s played over 10 s is normal speed; 10 s over 5 s, or a list of two
    // segments, counts as a change.
    return !(m_list.size() == 1 && m_list.first().first == m_list.first().second);
}

void QTLSpeedRateController::setSpeedDuration(qint64 value) { modelwrites::note(); m_speedDuration = value; }
void QTLSpeedRateController::setSpeedTrimLeft(qint64 value) { modelwrites::note(); m_speedTrimLeft = value; }
void QTLSpeedRateController::setSpeedTrimRight(qint64 value) { modelwrites::note(); m_speedTrimRight = value; }

void QTLSpeedRateController::syncFromClip()
{
    if (!m_clip)
        return;
    // While no speed duration is set, this can turn the clip's present duration into a stored
    // value, which then no longer follows the clip.
    setSpeedDuration(m_clip->playDuration());
    setSpeedTrimLeft(m_clip->playTrimLeft());
    setSpeedTrimRight(m_clip->playTrimRight());
}

void QTLSpeedRateController::setSpeedList(const QList<QTLSpeedSegment> &list) { modelwrites::note(); m_list = list; }

void QTLSpeedRateController::speedList(QList<QTLSpeedSegment> &out)
{
    if (m_list.isEmpty() && m_clip) {
        QTLSpeedSegment segment;
        // A 10 s file with trims of 2 s and 3 s around a 5 s duration and no append gives 10 s
        // over 10 s, which is normal speed.
        segment.first = m_clip->fileDuration();
        segment.second = m_clip->trimLeft() + m_clip->duration() + m_clip->trimRight() - m_clip->trimRightAppend();
        m_list.append(segment);
    }
    out = m_list;
}

bool QTLSpeedRateController::hasSpeedSegments() const { return !m_list.isEmpty(); }

qint64 QTLSpeedRateController::segmentsTotal() const
{
    qint64 total = 0;
    for (const QTLSpeedSegment &segment : m_list)
        total += segment.second;
    // With no segments, or only zero lengths, the file length stands in.
    if (total > 0)
        return total;
    return m_clip ? m_clip->fileDuration() : 0;
}

void QTLSpeedRateController::copyFrom(QTLSpeedRateController *source)
{
    if (!source)
        return;
    QList<QTLSpeedSegment> list;
    // This call also gives an empty source its default segment.
    source->speedList(list);
    setSpeedList(list);
    setSpeedTrimLeft(source->speedTrimLeft());
    setSpeedDuration(source->speedDuration());
    setSpeedTrimRight(source->speedTrimRight());
}
