#pragma once

// Turns pointer and key input on the preview canvas into changes of one element's transform: picks an
// element at a press, moves, resizes or rotates it while dragging, nudges it with the arrow keys, snaps it
// to guides, draws the selected frames and announces every change. It knows elements only by their key.

#include "QGMGOGestureSetting.h"

#include <QColor>
#include <QCursor>
#include <QLineF>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>

class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QPainter;
class QWidget;

// Coordinates of the points, x or y.
QList<double> pointCoordinates(const QList<QPointF> &points, bool takeX);
// Over all pairs the signed difference b - a of smallest magnitude (compared in steps of 1e-7); 0 when
// either list is empty.
double nearestOffset(const QList<double> &a, const QList<double> &b);
// Whole-pixel positions of the guides that some value falls on, in guide order.
QList<int> matchedGuidePositions(const QList<double> &guides, const QList<double> &values, int extent);

class QGMGOGestureManager : public QObject
{
    Q_OBJECT
public:
    explicit QGMGOGestureManager(QObject *parent = nullptr);
    ~QGMGOGestureManager() override;

    void setGestureDatas(const QList<QGMGOGestureItem> &items);
    void setSelectedGestureDatas(const QList<QGMGOGestureItem> &items);
    void setAllGestureDatas(const QList<QGMGOGestureItem> &items);
    // Every selected item with the setting's key takes it.
    void updateItemSetting(const QGMGOGestureSetting &setting);
    // The project's size: one arrow-key step and the smallest resize are one pixel of it.
    void setCanvasResolution(const QSize &resolution);
    QSize canvasResolution() const { return m_canvasResolution; }
    void setSnapEnabled(bool enabled) { m_snapEnabled = enabled; }
    bool isSnapEnabled() const { return m_snapEnabled; }
    void setHandlesHidden(bool hidden);
    bool handlesHidden() const { return m_handlesHidden; }

    QList<QGMGOGestureItem> candidateItems() const { return m_candidateItems; }
    QList<QGMGOGestureItem> selectedItems() const { return m_selectedItems; }
    QList<QGMGOGestureItem> referenceItems() const { return m_referenceItems; }
    QGMGOGestureItem currentItem() const { return m_currentItem; }
    int pressedHandle() const { return m_pressedHandle; }
    bool isCtrlHeld() const { return m_ctrlHeld; }
    QList<double> guideXs() const { return m_guideXs; }
    QList<double> guideYs() const { return m_guideYs; }
    QList<QPointF> guidePoints() const { return m_guidePoints; }

    // The cursor a handle shows on a frame turned by angle degrees; uses no manager state.
    static QCursor cursorForHandle(int handle, int angle);

    // The drag vector in the element's own axes (un-rotated about pivot by angle).
    void localDragDelta(double &dx, double &dy, const QPoint &current, const QPoint &press, const QPointF &pivot,
                        int angle) const;
    // Writes x, y, width and height of target from corners moved in the unrotated frame.
    void setGeometryFromMovedCorners(const QPointF &topLeft, const QPointF &topRight, const QPointF &bottomRight,
                                     const QPointF &bottomLeft, QGMGOGestureSetting &target, const QPointF &pivot,
                                     const QPointF &newCentre, const QSize &canvas, int angle) const;
    // The same from corners as drawn on screen (rotated).
    void setGeometryFromCorners(const QPointF &topLeft, const QPointF &topRight, const QPointF &bottomRight,
                                const QPointF &bottomLeft, QGMGOGestureSetting &target, const QSize &canvas) const;
    // Nearest guide line crossing the drag line within 10 pixels of its first point.
    bool snapLineToGuidePoints(const QList<QPointF> &guidePoints, const QLineF &dragLine, QPointF &guidePoint,
                               QLineF &guideLine) const;

signals:
    void emitUpdatePaint();
    void emitMousePressGetGestureDatas();
    void emitCurrentGestureDataChange(QGMGOGestureSetting setting);
    void emitUpdateGestureData(QGMGOGestureSetting setting);
    void emitPressSaveAllGestureDatas();
    void emitGestureOperateStart();
    void emitGestureOperateEnd();

public slots:
    void GesturePaintEvent(QPainter *painter, QSize size);
    void GestureMouseMovePoint(QMouseEvent *event, QSize size);
    void GestureMousePressPoint(QPoint point, QSize size);
    void GestureMouseRelease(QSize size);
    void GestureKeyPressEvent(QKeyEvent *event);
    void GestureKeyReleaseEvent(QKeyEvent *event);
    void GestureFocusOutEvent(QFocusEvent *event);

protected:
    // The recorder's watermark editor puts the rotate handle above its frames.
    void setRotateHandleSide(int side) { m_rotateHandleSide = side; }

private:
    void collectGuides(const QSize &size);
    void alignToGuides(QGMGOGestureSetting &setting, Qt::KeyboardModifiers modifiers, const QSize &size, int handle,
                       bool crossed);
    void snapRotatedToGuides(QGMGOGestureSetting &setting, Qt::KeyboardModifiers modifiers, const QSize &size,
                             int handle, bool crossed);
    bool snapAllowed(Qt::KeyboardModifiers modifiers);
    bool resizeStep(const QPoint &current, const QSize &size, int handle, QGMGOGestureSetting &result,
                    bool &crossed) const;
    void paintGuideLines(QPainter *painter, const QSize &size);
    void repaintOverlay();
    void setOverlayCursor(const QCursor &cursor);
    QWidget *senderWidget() const;

    QColor m_frameLightColor{255, 255, 255, 255};
    QColor m_handleColor{255, 203, 45, 255};
    QColor m_frameDarkColor{0, 0, 0, 255};
    QColor m_guideColor{255, 255, 0, 255};
    QColor m_centreGuideColor{255, 0, 0, 255};
    QList<QGMGOGestureItem> m_candidateItems;
    QList<QGMGOGestureItem> m_selectedItems;
    QList<QGMGOGestureItem> m_referenceItems;
    QGMGOGestureItem m_currentItem;
    QGMGOGestureItem m_pressItem;
    int m_pressedHandle = GestureHandle::None;
    QSize m_canvasResolution{800, 600};
    bool m_handlesHidden = false;
    QPoint m_pressPoint;
    bool m_pressed = false;
    bool m_dragged = false;
    bool m_ctrlHeld = false;
    QList<double> m_guideXs;
    QList<double> m_guideYs;
    QList<QPointF> m_guidePoints;
    bool m_snapEnabled = false;
    int m_rotateHandleSide = 0;
    // The overlay whose press started the gesture; cursor and repaints go to it.
    QPointer<QWidget> m_overlay;
};
