#pragma once

// A shown timeline for the mouse-editing tests, driven with real mouse
// events on the track view's viewport (explicit global positions: the
// offscreen platform has no cursor of its own). The scale is 100 px per
// second, so one pixel is 10 ms.

#include "../view/ViewFixture.h"

#include "timeline/edit/QTLMediaBlockEvent.h"
#include "timeline/model/QEffectBlockChunk.h"
#include "timeline/model/QEffectController.h"
#include "timeline/view/QTimeTickView.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QUndoStack>
#include <QtTest>

const qint64 MS = 1000;

struct EditTimeline
{
    QGMTimeLineWgt *timeline = nullptr;
    QTrackView *view = nullptr;
    QTrackManager *manager = nullptr;
    QUndoStack *stack = nullptr;

    // Mode 1: the project timeline (insert on release); mode 0: clips move themselves.
    explicit EditTimeline(int mode, int tracks = 2, QSize size = QSize(1200, 400))
    {
        timeline = makeTimeline(TimelineOwner::WorkArea, size);
        view = timeline->trackView();
        view->setMouseOperation(mode);
        view->setTrackEditMode(0);
        manager = timeline->trackManager(false);
        stack = timeline->undoManager()->undoStack();
        {
            // New tracks go below the existing ones: track(1) stays the top one.
            QGMTLRecordingOff off(timeline->undoManager());
            for (int i = 1; i < tracks; ++i)
                timeline->insertTrack(0, 1);
        }
        // The ruler sets the scale: 10 s over 200 px at zoom 1.
        timeline->timeTickView()->setZoomFactor(5.0);
        QCOMPARE(timeline->timelineInfo()->pixelsPerSecond(), 100.0);
        view->updateHorizontalRange();
        QVERIFY(QTest::qWaitForWindowExposed(timeline));
    }
    ~EditTimeline()
    {
        delete timeline;
        QTLBasePrivateCommonApi::setSpeedRateEnabled(false);
    }

    // The view rows below the spacer and the empty track: tracks 1, 2, ... from the top.
    QTrackItemChunk *track(int n) { return timeline->trackAtRow(n + 1); }
    int rowOf(QTrackItemChunk *t) { return timeline->rowOfTrack(t); }

    QMediaBlockChunk *clip(QTrackItemChunk *t, qint64 start, qint64 duration, int type = TLMediaVideo,
                           qint64 trimLeft = 0, qint64 trimRight = 0)
    {
        QGMTLRecordingOff off(timeline->undoManager());
        QMediaBlockChunk *c = timeline->createMediaBlock(duration, type);
        c->setStartTime(start);
        c->setTrimLeft(trimLeft);
        c->setTrimRight(trimRight);
        c->setFileDuration(duration + trimLeft + trimRight);
        c->setChunkName("clip");
        timeline->addBlockToTrack(t, c, true);
        return c;
    }

    // Viewport point at a time on a track's row (y in the row's middle).
    QPoint at(QTrackItemChunk *t, qint64 time, int dx = 0)
    {
        const QRect r = view->visualRect(view->model()->index(rowOf(t), 0));
        const int x = timeline->timelineInfo()->timeToPos(time) - view->horizontalBar()->value();
        return QPoint(x + dx, r.center().y());
    }
    QPoint rowPoint(int row, int x)
    {
        const QRect r = view->visualRect(view->model()->index(row, 0));
        return QPoint(x, r.center().y());
    }

    void send(QEvent::Type type, const QPoint &p, Qt::MouseButton button, Qt::MouseButtons held,
              Qt::KeyboardModifiers mods)
    {
        QWidget *vp = view->viewport();
        const QPoint global = vp->mapToGlobal(p);
        QCursor::setPos(global);
        // The offscreen platform answers setPos with a mouse move of its own, queued: deliver it now,
        // before the event below, or it arrives later and puts the pointer back where it was.
        QCoreApplication::processEvents();
        QMouseEvent ev(type, p, global, button, held, mods);
        QApplication::sendEvent(vp, &ev);
    }
    void press(const QPoint &p, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton)
    {
        send(QEvent::MouseButtonPress, p, b, b, mods);
    }
    void move(const QPoint &p, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButtons held = Qt::LeftButton)
    {
        send(QEvent::MouseMove, p, Qt::NoButton, held, mods);
    }
    void release(const QPoint &p, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton)
    {
        send(QEvent::MouseButtonRelease, p, b, Qt::NoButton, mods);
    }
    // Press, move in steps of at most 5 px, release.
    void drag(const QPoint &from, const QPoint &to, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        press(from, mods);
        const QPoint d = to - from;
        const int steps = std::max(1, std::max(std::abs(d.x()), std::abs(d.y())) / 5);
        for (int i = 1; i <= steps; ++i)
            move(from + d * i / steps, mods);
        release(to, mods);
    }

    QString dump() { return dumpTracks(manager); }

    // After a gesture: one more undo step, undo gives back the state before, redo the one after.
    void checkUndoRedo(const QString &before, int stepsBefore)
    {
        const QString after = dump();
        QCOMPARE(stack->count(), stepsBefore + 1);
        stack->undo();
        QCOMPARE(dump(), before);
        stack->redo();
        if (dump() != after)
            qWarning().noquote() << "after:\n" << after << "\nredone:\n" << dump();
        QCOMPARE(dump(), after);
    }

    // Clips of a track in time order as "start+duration" in ms.
    QString layout(QTrackItemChunk *t)
    {
        std::vector<QBaseTrackChunk *> items;
        t->collectChunks(items, true);
        QStringList parts;
        for (QBaseTrackChunk *i : items)
            parts << QStringLiteral("%1+%2").arg(i->startTime() / MS).arg(i->duration() / MS);
        return parts.join(QLatin1Char(' '));
    }
};
