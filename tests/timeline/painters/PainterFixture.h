#pragma once

// A work-area timeline for painter tests: grabs of its track area, the
// rectangle the row painter hands to the clip painter, colour checks.

#include "../view/ViewFixture.h"

#include "timeline/model/QTLAudioController.h"
#include "timeline/view/QTLAudioDelegate.h"
#include "timeline/view/QTLHeadTailDelegate.h"
#include "timeline/view/QTLKeyframeDelegate.h"
#include "timeline/view/QTLMotionDelegate.h"
#include "timeline/view/QTLSpeedRateDelegate.h"
#include "timeline/view/QTLTransitionDelegate.h"
#include "timeline/view/QTrackBlockDelegate.h"

#include <QImage>
#include <QtTest>

inline bool near(const QColor &a, const QColor &b, int tolerance = 2)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

// Pixels of a colour in a rectangle of an image.
inline int countColour(const QImage &image, const QRect &area, const QColor &colour, int tolerance = 2)
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += near(image.pixelColor(x, y), colour, tolerance);
    return n;
}

// Rows of a column whose colour differs from the reference image's.
inline QVector<int> changedRows(const QImage &image, const QImage &reference, int x, int top, int bottom)
{
    QVector<int> rows;
    for (int y = top; y <= bottom; ++y)
        if (image.pixel(x, y) != reference.pixel(x, y))
            rows << y;
    return rows;
}

// The bounding rectangle of the pixels that differ between two grabs.
inline QRect changedArea(const QImage &a, const QImage &b)
{
    QRect area;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                area |= QRect(x, y, 1, 1);
    return area;
}

class PainterScene
{
public:
    explicit PainterScene(QSize size = QSize(900, 400), double pixelsPerSecond = 100.0)
    {
        timeline = makeTimeline(TimelineOwner::WorkArea, size);
        view = timeline->trackView();
        info = timeline->timelineInfo();
        info->setPixelsPerSecond(pixelsPerSecond);
        blocks = view->trackDelegate()->blockDelegate();
        track = timeline->trackAtRow(timeline->trackCount() - 1);
    }
    ~PainterScene() { delete timeline; }

    QImage grab() { return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QRect rowRect(QTrackItemChunk *of) const
    {
        return view->visualRect(view->model()->index(timeline->rowOfTrack(of), 0));
    }
    // What the row painter hands to the clip painter for this clip.
    QRect clipRect(QTLMediaChunk *clip) const
    {
        const QRect row = rowRect(clip->ownerTrack());
        const int v = timeline->horizontalScrollBar()->value();
        const int left = row.left() + clip->startPos(info, false) - v;
        return QRect(QPoint(left, row.top() + 1), QPoint(left + clip->widthPos(info, false) - 1, row.bottom()));
    }
    void scrollTo(int x)
    {
        QScrollBar *bar = timeline->horizontalScrollBar();
        bar->setMaximum(qMax(bar->maximum(), x + 1000));
        bar->setValue(x);
    }
    // A clip dropped on the scene's track; audio and video streams by kind
    // (a video clip carries sound too unless told otherwise).
    QMediaBlockChunk *add(qint64 start, qint64 duration, int type, bool withSound = true, const char *name = "clip")
    {
        QMediaBlockChunk *clip = timeline->createMediaBlock(duration, type);
        clip->setStartTime(start);
        clip->setFileDuration(duration);
        clip->setChunkName(name);
        clip->setHasVideo(type == TLMediaVideo);
        clip->setHasAudio(withSound && (type == TLMediaVideo || type == TLMediaAudio));
        if (!clip->hasAudio())
            clip->setHaveAudioEnable(false);
        timeline->addBlockToTrack(track, clip, true);
        return clip;
    }

    QGMTimeLineWgt *timeline = nullptr;
    QTrackView *view = nullptr;
    QTLTimelineInfo *info = nullptr;
    QTrackBlockDelegate *blocks = nullptr;
    QTrackItemChunk *track = nullptr;
};
