#pragma once

// What the gesture edit window speaks to its owner: the elements that can be picked and dragged on
// the preview as GestureItem values, and the interface through which the owner supplies them and
// takes their changes. The editor binds its timeline subject, the recorder its watermark subject.

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointF>

class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;

struct GestureItem
{
    double x = 0.0; // top-left of the unrotated rectangle, fractions of the canvas
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    double scaleX = 100.0;
    double scaleY = 100.0;
    quintptr key = 0; // the element's identity (the editor: a clip's address); 0 = none
    int angle = 0;    // degrees, clockwise
    bool flipHorizontal = false;
    int gestureAngle = 0;
    bool isText = false;
    bool flipVertical = false;
    bool rotatable = true;
    bool cornerHandlesOnly = false;
    bool onKeyframe = false;
    qint64 keyframeTime = 0;

    void reset() { *this = GestureItem(); }
};

Q_DECLARE_METATYPE(GestureItem)
Q_DECLARE_METATYPE(QList<GestureItem>)

// Registers GestureItem and its list under their names for queued use; safe to call repeatedly.
void registerGestureItemTypes();

class QBaseGestureSubject : public QObject
{
    Q_OBJECT
public:
    explicit QBaseGestureSubject(QObject *parent = nullptr) : QObject(parent) {}

    // The project format in pixels; 0 when the subject has none.
    virtual int resolutionWidth() = 0;
    virtual int resolutionHeight() = 0;
    // Appends the elements that can be picked now.
    virtual bool playTimeGestureItems(QList<GestureItem> &items) = 0;
    // Appends every element that guides may come from.
    virtual bool allGestureItems(QList<GestureItem> &items) = 0;
    // A press picked this element (a default item when it picked nothing).
    virtual bool pressGestureItem(GestureItem item) = 0;
    virtual bool clearGestureSelection() = 0;
    // A drag step or an arrow key changed this element.
    virtual bool updateGestureItem(GestureItem item) = 0;
    // Delete was pressed on the preview.
    virtual bool deleteGestureSelection() = 0;
    // The drag that began at the last press is over.
    virtual bool endGestureOperate() = 0;

signals:
    void emitOpeareteChange();
    void emitPlayState(bool playing);
    void emitResolutionChange();
    void emitItemSelectChanged(QList<GestureItem> items);
    void emitUptateItemGeometry(GestureItem item);
    void emitUptateItemRotate(GestureItem item);
    void emitGestureDragEnterEvent(QDragEnterEvent *event, QPointF position);
    void emitGestureDragLeaveEvent(QDragLeaveEvent *event);
    void emitGestureDragMoveEvent(QDragMoveEvent *event, QPointF position);
    void emitGestureDropEvent(QDropEvent *event, QPointF position);
};
