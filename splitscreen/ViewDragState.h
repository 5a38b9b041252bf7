#pragma once

#include <QColor>
#include <QModelIndex>
#include <QPoint>
#include <QRect>

// The drag state of a library list or table view: the rubber band the user drags to select items.
struct ViewDragState
{
    bool pressed = false;
    QModelIndex pressIndex;
    bool dragging = false;
    bool moved = false;
    int dragMode = 0;
    bool bandEnabled = true;
    bool bandPending = false;
    bool bandShown = false;
    QPoint pressPoint = QPoint(0, 0);
    QPoint currentPoint = QPoint(0, 0);
    QModelIndex hoverIndex;
    QPoint offset = QPoint(0, 0);
    QColor bandBorder = QColor(240, 240, 240, 255);
    QColor bandFill = QColor(105, 99, 111, 50);
};

// The band between two points. A band of zero width or height keeps that zero side (and is not a valid QRect).
QRect bandRect(const QPoint &p1, const QPoint &p2);
// The band clipped to one pixel outside the viewport on every side it crosses; null when either is not valid.
QRect clipBand(const QRect &band, const QRect &viewport);
// v between a and b inclusive, in either order.
bool isBetween(double a, double b, double v);
// The closed rectangles share at least one point (touching edges count).
bool rectsOverlap(const QRect &a, const QRect &b);
