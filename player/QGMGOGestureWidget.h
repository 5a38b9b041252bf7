#pragma once

// The transparent widget that lies exactly over the preview's picture inside the gesture edit window.
// It does no work of its own: every paint, pointer, key, focus and drag event is handed on as a signal
// with the widget's current size, for the gesture manager (and the subject, for drops) to act on.

#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QWidget>

class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QPainter;

class QGMGOGestureWidget : public QWidget
{
    Q_OBJECT
public:
    explicit QGMGOGestureWidget(QWidget *parent = nullptr);

signals:
    void emitGesturePaintEvent(QPainter *painter, QSize size);
    void emitGestureMouseMovePoint(QMouseEvent *event, QSize size);
    void emitGestureMousePressPoint(QPoint point, QSize size);
    void emitGestureMouseRelease(QSize size);
    void emitDeleteSeletedGestureData();
    void emitKeyPressEvent(QKeyEvent *event);
    void emitKeyReleaseEvent(QKeyEvent *event);
    void emitFocusOutEvent(QFocusEvent *event);
    void emitDragEnterEvent(QDragEnterEvent *event, QPointF position);
    void emitDragLeaveEvent(QDragLeaveEvent *event);
    void emitDragMoveEvent(QDragMoveEvent *event, QPointF position);
    void emitDropEvent(QDropEvent *event, QPointF position);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // A position as fractions of the widget; not clamped (the right edge gives 1.0).
    QPointF relative(const QPointF &p) const;
};
