#pragma once

// How the webcam previews draw a camera picture: the round shape's mask and the picture fitted, mirrored and
// turned as the webcam look asks.

#include <QImage>
#include <QPixmap>
#include <QRect>

class QPainter;

// A transparent pixmap of the picture's size showing only the circle of the centred square of side
// min(width, height).
QPixmap roundCameraPicture(const QImage &picture);

// Draws the picture into target: whole for shape 0, through the round mask for shape 1.
void drawCameraPicture(QPainter &painter, const QRect &target, const QImage &picture, int shape);

// The picture as the floating views and the Webcam page show it in a target of the given size: a quarter
// turn is mirrored, turned and cut back to the camera's aspect before scaling; other angles are scaled first.
// RGB888, fast transformations.
QImage viewPicture(const QImage &frame, const QSize &target, bool flipH, bool flipV, int angle);

// A flip as the user sees it: after a quarter turn the flips of the source picture swap roles.
void toggleVisibleFlip(bool &flipH, bool &flipV, int angle, bool horizontal);
