/*
 * The fixture turns synthetic mouse and key input into calls on a QGMGOGestureManager and records
 * what the manager emits. Its helpers send events straight to the overlay, whose handlers re-emit
 * them together with the current size, and the connections made in the constructor carry them on
 * to the manager. Delivery is synchronous on one thread, so the spies can be read as soon as a
 * helper returns. A QApplication must exist first, because the overlay is a widget.
 */
#pragma once

// A plain widget that hands its events to a gesture manager the way the preview's overlay does, so the
// manager's pointer, key and paint handling can be driven with real events and grabbed.

#include "player/QGMGOGestureManager.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QWidget>

class PlainOverlay : public QWidget
{
    Q_OBJECT
public:
    PlainOverlay()
    {
        // QApplication does not deliver moves without a held button to a widget that has tracking
        // off, so move() with held = false would never reach the manager.
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }

signals:
    // The painter and event pointers are valid only during the emission: the painter lives on
    // paintEvent's stack and the events belong to the sender. The receiver must therefore be
    // connected directly, not queued.
    void paintRequested(QPainter *painter, QSize size);
    void moved(QMouseEvent *event, QSize size);
    void pressed(QPoint point, QSize size);
    void released(QSize size);
    void keyPressed(QKeyEvent *event);
    void keyReleased(QKeyEvent *event);
    void focusLost(QFocusEvent *event);

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        emit paintRequested(&painter, size());
    }
    void mousePressEvent(QMouseEvent *event) override { emit pressed(event->pos(), size()); }
    void mouseMoveEvent(QMouseEvent *event) override { emit moved(event, size()); }
    // The release position is dropped here, so the manager only knows the last point a move gave
    // it.
    void mouseReleaseEvent(QMouseEvent *) override { emit released(size()); }
    void keyPressEvent(QKeyEvent *event) override { emit keyPressed(event); }
    void keyReleaseEvent(QKeyEvent *event) override { emit keyReleased(event); }
    void focusOutEvent(QFocusEvent *event) override { emit focusLost(event); }
};

struct GestureFixture
{
    explicit GestureFixture(const QSize &size = QSize(640, 360))
        : updates(&manager, &QGMGOGestureManager::emitUpdateGestureData),
          picks(&manager, &QGMGOGestureManager::emitCurrentGestureDataChange),
          starts(&manager, &QGMGOGestureManager::emitGestureOperateStart),
          ends(&manager, &QGMGOGestureManager::emitGestureOperateEnd)
    {
        // This size travels with the paint and mouse signals, so elements built with elementAt
        // should use the same canvas size.
        overlay.resize(size);
        QObject::connect(&overlay, &PlainOverlay::paintRequested, &manager, &QGMGOGestureManager::GesturePaintEvent);
        QObject::connect(&overlay, &PlainOverlay::moved, &manager, &QGMGOGestureManager::GestureMouseMovePoint);
        QObject::connect(&overlay, &PlainOverlay::pressed, &manager, &QGMGOGestureManager::GestureMousePressPoint);
        QObject::connect(&overlay, &PlainOverlay::released, &manager, &QGMGOGestureManager::GestureMouseRelease);
        QObject::connect(&overlay, &PlainOverlay::keyPressed, &manager, &QGMGOGestureManager::GestureKeyPressEvent);
        QObject::connect(&overlay, &PlainOverlay::keyReleased, &manager,
                         &QGMGOGestureManager::GestureKeyReleaseEvent);
        QObject::connect(&overlay, &PlainOverlay::focusLost, &manager, &QGMGOGestureManager::GestureFocusOutEvent);
    }

    void press(const QPoint &p)
    {
        QMouseEvent e(QEvent::MouseButtonPress, p, overlay.mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(&overlay, &e);
    }
    void move(const QPoint &p, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool held = true)
    {
        // A move changes no button, so button() is NoButton and the held state shows only in
        // buttons().
        QMouseEvent e(QEvent::MouseMove, p, overlay.mapToGlobal(p), Qt::NoButton,
                      held ? Qt::LeftButton : Qt::NoButton, modifiers);
        QApplication::sendEvent(&overlay, &e);
    }
    void release(const QPoint &p)
    {
        QMouseEvent e(QEvent::MouseButtonRelease, p, overlay.mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(&overlay, &e);
    }
    void key(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent e(type, key, modifiers);
        QApplication::sendEvent(&overlay, &e);
    }
    // A press at from, moves in steps to to, and the release there.
    void drag(const QPoint &from, const QPoint &to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        press(from);
        // A drag from (100, 100) to (200, 150) moves through (103, 98) and (193, 155) before
        // reaching (200, 150).
        move(from + QPoint(3, -2), modifiers);
        move(to + QPoint(-7, 5), modifiers);
        // The end point needs its own move because released() carries no position.
        move(to, modifiers);
        release(to);
    }
    QGMGOGestureSetting lastUpdate() const
    {
        // With no update yet this is a default setting, so a test that must know whether one
        // arrived has to check the spy itself.
        return updates.isEmpty() ? QGMGOGestureSetting() : updates.last().at(0).value<QGMGOGestureSetting>();
    }
    // Selects one element so that a press on it picks it.
    void select(const QGMGOGestureSetting &setting)
    {
        QGMGOGestureItem item;
        item.setting = setting;
        manager.setGestureDatas({item});
        manager.setSelectedGestureDatas({item});
    }

    // Declaration order matters: the spies are initialised with &manager, so the manager must be
    // constructed before them.
    PlainOverlay overlay;
    QGMGOGestureManager manager;
    QSignalSpy updates;
    QSignalSpy picks;
    QSignalSpy starts;
    QSignalSpy ends;
};

// An element by its rectangle in pixels of a canvas.
inline QGMGOGestureSetting elementAt(const QRectF &pixels, const QSize &canvas, quintptr key = 1, int angle = 0)
{
    QGMGOGestureSetting s;
    s.key = key;
    // Positions and sizes become fractions of the canvas: QRectF(64, 36, 320, 180) on 640 x 360
    // gives x 0.1, y 0.1, width 0.5 and height 0.5. The canvas must not have a zero side.
    s.x = pixels.x() / canvas.width();
    s.y = pixels.y() / canvas.height();
    s.width = pixels.width() / canvas.width();
    s.height = pixels.height() / canvas.height();
    s.angle = angle;
    return s;
}
