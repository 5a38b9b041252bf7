#pragma once

#include <QList>
#include "widgets/QWriteCount.h"
#include <QtGlobal>

class QTLMediaChunk;

// One speed segment: a length of source (first) played over a length of
// timeline (second), both microseconds. A single segment with equal lengths
// is normal speed.
struct QTLSpeedSegment
{
    qint64 first = 0;
    qint64 second = 0;
    bool operator==(const QTLSpeedSegment &o) const { return first == o.first && second == o.second; }
    bool operator!=(const QTLSpeedSegment &o) const { return !(*this == o); }
};

// A clip's speed segments together with its times, as the speed undo steps keep them.
struct SpeedEditState
{
    QList<QTLSpeedSegment> segments;
    qint64 start = 0;
    qint64 duration = 0;
    qint64 trimLeft = 0;
    qint64 trimRight = 0;
    qint64 trimRightAppend = 0;
};

// A clip's length, trims and speed segments after a speed change. Exists only
// while speed editing is switched on program-wide; the clip's play values
// read it whenever it exists.
class QTLSpeedRateController
{
public:
    explicit QTLSpeedRateController(QTLMediaChunk *clip);
    virtual ~QTLSpeedRateController();

    // The speed duration, or the clip's duration while none is set (0).
    virtual qint64 speedDuration() const;
    virtual qint64 speedTrimLeft() const;
    virtual qint64 speedTrimRight() const;
    virtual bool isSpeedEnabled() const;
    virtual bool hasSpeedChange();
    virtual void setSpeedDuration(qint64 value);
    virtual void setSpeedTrimLeft(qint64 value);
    virtual void setSpeedTrimRight(qint64 value);

    void syncFromClip();
    // Whether the source-side values were set (the speed duration is not the fallback).
    bool hasSourceValues() const { return m_speedDuration != 0; }
    void setSpeedList(const QList<QTLSpeedSegment> &list);
    // An empty list first gets the clip's default segment, which it keeps.
    void speedList(QList<QTLSpeedSegment> &out);
    bool hasSpeedSegments() const;
    qint64 segmentsTotal() const;
    void setActivePoint(qint64 point) { modelwrites::note(); m_activePoint = point; }
    qint64 activePoint() const { return m_activePoint; }
    void copyFrom(QTLSpeedRateController *source);

    QTLMediaChunk *clip() const { return m_clip; }

    QTLSpeedRateController(const QTLSpeedRateController &) = delete;
    QTLSpeedRateController &operator=(const QTLSpeedRateController &) = delete;

private:
    QTLMediaChunk *m_clip;
    qint64 m_speedDuration = 0;
    qint64 m_speedTrimLeft = 0;
    qint64 m_speedTrimRight = 0;
    QList<QTLSpeedSegment> m_list;
    qint64 m_activePoint = -1;
};
