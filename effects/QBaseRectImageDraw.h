// Callout painters: each one knows how large a picture must be for its shape around a text box and draws
// the shape (outline pass with a grown outline, fill pass with the plain one) into that picture.
#pragma once

#include <QBrush>
#include <QPainterPath>
#include <QPen>
#include <QRectF>

class QPaintDevice;

// Painters are short-lived stack objects; nothing deletes one through a base pointer.
class QBaseRectImageDraw
{
public:
    // The picture's rectangle, in the box's coordinates, for the box and an outline pen of width penWidth.
    virtual QRectF imageRect(const QRectF &box, int penWidth) = 0;
    // Draws into the device (a QImage) with antialiasing; returns it, or null for a null device.
    virtual QPaintDevice *paint(QPaintDevice *device, int offset, const QPen &pen, const QBrush &brush) = 0;

protected:
    ~QBaseRectImageDraw() = default;
};

class QRectImageDraw : public QBaseRectImageDraw
{
public:
    QRectF imageRect(const QRectF &box, int penWidth) override;
    QPaintDevice *paint(QPaintDevice *device, int offset, const QPen &pen, const QBrush &brush) override;
};

class QRoundedRectImageDraw : public QBaseRectImageDraw
{
public:
    QRectF imageRect(const QRectF &box, int penWidth) override;
    QPaintDevice *paint(QPaintDevice *device, int offset, const QPen &pen, const QBrush &brush) override;
};

// Shapes built as a path around the box widened by 6 px left and right and 4 px top and bottom.
class QPathRectImageDraw : public QBaseRectImageDraw
{
public:
    // Builds the path outline for the box; offset grows it outward.
    virtual QPainterPath &buildPath(QPainterPath &path, QRectF box, double offset) = 0;

    // The picture made symmetric about the box on both axes.
    QRectF imageRect(const QRectF &box, int penWidth) override;
    QPaintDevice *paint(QPaintDevice *device, int offset, const QPen &pen, const QBrush &brush) override;

    QRectF box() const { return m_box; }
    QRectF imageBox() const { return m_imageBox; }

protected:
    ~QPathRectImageDraw() = default;
    // Draws the path built for the box in picture coordinates with the given build offset.
    QPaintDevice *paintPath(QPaintDevice *device, double buildOffset, const QPen &pen, const QBrush &brush);
    QRectF m_box;
    QRectF m_imageBox;
};

class QRectArrowImageDraw : public QPathRectImageDraw
{
public:
    QRectF imageRect(const QRectF &box, int penWidth) override;
    // The offset is taken as a whole number of pixels.
    QPainterPath &buildPath(QPainterPath &path, QRectF box, double offset) override;
};

class QRectArrow2ImageDraw : public QPathRectImageDraw
{
public:
    QPainterPath &buildPath(QPainterPath &path, QRectF box, double offset) override;
};

class QRectArrow3ImageDraw : public QPathRectImageDraw
{
public:
    QPainterPath &buildPath(QPainterPath &path, QRectF box, double offset) override;
};

class QRectArrow4ImageDraw : public QPathRectImageDraw
{
public:
    QPainterPath &buildPath(QPainterPath &path, QRectF box, double offset) override;
};

class QRectArrow5ImageDraw : public QPathRectImageDraw
{
public:
    QPainterPath &buildPath(QPainterPath &path, QRectF box, double offset) override;
};

class QRectArrow6ImageDraw : public QPathRectImageDraw
{
public:
    QPainterPath &buildPath(QPainterPath &path, QRectF box, double offset) override;
};

class QRectCloudImageDraw : public QPathRectImageDraw
{
public:
    QRectF imageRect(const QRectF &box, int penWidth) override;
    QPaintDevice *paint(QPaintDevice *device, int offset, const QPen &pen, const QBrush &brush) override;
    // The true union of the cloud's parts.
    QPainterPath &buildPath(QPainterPath &path, QRectF rect, double offset) override;
    // quick: the parts side by side, enough for measuring.
    QPainterPath &buildCloud(QPainterPath &path, const QRectF &rect, double offset, bool quick);
    // A 2:1 rectangle centred on the box in picture coordinates, at least 10 x 5, that contains the box.
    QRectF cloudRect() const;
};

class QRectBubble1ImageDraw : public QPathRectImageDraw
{
public:
    QRectF imageRect(const QRectF &box, int penWidth) override;
    QPaintDevice *paint(QPaintDevice *device, int offset, const QPen &pen, const QBrush &brush) override;
    QPainterPath &buildPath(QPainterPath &path, QRectF box, double offset) override;
};

class QRectBubble2ImageDraw : public QPathRectImageDraw
{
public:
    QPainterPath &buildPath(QPainterPath &path, QRectF box, double offset) override;
};

class QRectFlowerImageDraw : public QPathRectImageDraw
{
public:
    QPainterPath &buildPath(QPainterPath &path, QRectF box, double offset) override;
};
