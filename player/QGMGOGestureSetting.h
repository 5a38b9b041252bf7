#pragma once

// Records of the on-canvas transform handles: one element's transform relative to the canvas, and the
// manager's per-element item with what the handle drawing needs. Both are plain values.

#include <QList>
#include <QMetaType>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QVector>

// Handle codes of a frame; plain ints so that items and signals carry them as such.
namespace GestureHandle {
enum : int {
    None = 0,
    TopLeft = 1,
    BottomLeft = 2,
    Left = 3,
    TopRight = 4,
    BottomRight = 5,
    Right = 6,
    Top = 7,
    Bottom = 8,
    Body = 9,
    Rotate = 10,
};
}

class QGMGOGestureSetting
{
public:
    QGMGOGestureSetting() = default;
    QGMGOGestureSetting(const QGMGOGestureSetting &) = default;
    QGMGOGestureSetting &operator=(const QGMGOGestureSetting &) = default;
    virtual ~QGMGOGestureSetting();

    // No element: every consumer treats it as nothing selected.
    bool isEmpty() const { return key == 0; }
    // Centre of the element in canvas pixels, truncated to whole pixels.
    QPointF centerInCanvas(const QSize &canvas) const;
    QRectF rectInCanvas(const QSize &canvas) const;

    bool isText = false;
    bool onKeyframe = false;
    qint64 keyframeTime = 0;
    // Unrotated rectangle as fractions of the canvas; values outside 0..1 are kept.
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    // Whole degrees, clockwise on screen, never folded when stored.
    int angle = 0;
    bool flipVertical = false;
    bool flipHorizontal = false;
    double scaleX = 100.0;
    double scaleY = 100.0;
    bool locked = false;
    bool rotatable = true;
    bool cornerHandlesOnly = false;
    // Identity of the element; the owner stores an address here, so it is pointer-sized. Only compared.
    quintptr key = 0;
};
Q_DECLARE_METATYPE(QGMGOGestureSetting)

// One drawn handle, already rotated, in canvas pixels.
struct GestureFramePoint
{
    QPointF pos;
    int handle = GestureHandle::None;
    bool highlighted = false;
};

// What is painted for one item: two-point line segments and the handles.
struct GestureFrameGeometry
{
    QList<QVector<QPointF>> segments;
    QList<GestureFramePoint> handles;
};

struct QGMGOGestureItem
{
    QGMGOGestureItem() = default;
    // Copies leave handleSize at its default: every item's handles are the same size.
    QGMGOGestureItem(const QGMGOGestureItem &other);
    QGMGOGestureItem &operator=(const QGMGOGestureItem &other);

    void setHighlightedHandle(int code) { highlightedHandle = code; }
    void setRotateHandleSide(int side) { rotateHandleSide = side; }

    // The handle under a point of the canvas, GestureHandle::None when nothing. With centreOnly the body
    // counts only within the centre square.
    int hitTest(const QPoint &point, const QSize &canvas, bool centreOnly) const;
    GestureFrameGeometry frameGeometry(const QSize &canvas) const;
    // Adds the angle swept from press to current about the element's centre.
    void rotateByDrag(const QPoint &press, const QPoint &current, const QSize &canvas);

    QGMGOGestureSetting setting;
    QSize canvasSize{0, 0};
    int highlightedHandle = GestureHandle::None;
    int handleSize = 10;
    // 0 beside the centre, 1 left, 2 top, 3 right, 4 bottom.
    int rotateHandleSide = 0;
};
Q_DECLARE_METATYPE(QGMGOGestureItem)

// Top-left, top middle, top-right, right middle, bottom-right, bottom middle, bottom-left, left middle and
// centre, rotated; as canvas fractions, or in pixels with keepPixels.
QList<QPointF> gestureHandlePoints(const QGMGOGestureSetting &setting, const QSize &canvas, bool keepPixels);
// The points of one handle as canvas fractions; for the body the four corners (top-left, top-right,
// bottom-left, bottom-right) and the centre; empty for any other code.
QList<QPointF> gestureHandlePointsFor(const QGMGOGestureSetting &setting, const QSize &canvas, int handle);
