#pragma once

// Puts the watermark design, one text item and one image item, onto a 32-bit image. The recording session
// calls it on every captured frame, the webcam recording on every camera frame, the watermark view on its
// refresh timer; each owns its own painter.
//
// Text is drawn with QPainter. A larger image item, and every tile of a tiled one, is written straight into
// the target's pixels by blendImageRows, its rows split over the painter's CParallelTask (3 workers plus the
// calling thread). The image is read as straight (not premultiplied) alpha. The painter keeps pointers to the
// items and never owns them; it writes the text item's two scales back when it clamps the font size.

#include "recorder/settings/store/WatermarkSettings.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QVector>

class CParallelTask;
class QPainter;

// One blend run: the source picture at (x, y) of the destination (either may be negative).
struct BlendJob
{
    BlendJob() { reset(); }
    void reset()
    {
        blend = false;
        x = y = 0;
        opacity = 255;
        source = nullptr;
        destination = nullptr;
        sourceWidth = sourceHeight = sourceBytesPerPixel = sourceStride = 0;
        destinationWidth = destinationHeight = destinationBytesPerPixel = destinationStride = 0;
    }

    bool blend; // true: per-pixel blend of 32-bit pixels; false: rows copied as they are
    int x, y;
    int opacity; // 0..255
    const uchar *source;
    uchar *destination;
    int sourceWidth, sourceHeight, sourceBytesPerPixel, sourceStride;
    int destinationWidth, destinationHeight, destinationBytesPerPixel, destinationStride;
};

// A run of a whole picture at (x, y) of the target; both keep their pixels while the run lasts.
BlendJob makeBlendJob(const QImage &source, QImage &target, int x, int y, bool blend, int opacity);

// The pool callback: does slice `slice` of `count` of the BlendJob at `job`.
void blendImageRows(void *job, int slice, int count);

// Several blend runs in one pool run (the tiles of a frame): blendImageRows of each job in order.
struct BlendBatch
{
    const BlendJob *jobs;
    int count;
};
void blendBatchRows(void *batch, int slice, int count);

class QWatermarkPainter : public QObject
{
    Q_OBJECT
public:
    explicit QWatermarkPainter(QObject *parent = nullptr);
    ~QWatermarkPainter() override;

    // Null arguments are ignored: the previous pointer stays.
    void setTargetImage(QImage *target);
    void setTextItem(TextWatermarkSettings *item);
    void setImageItem(ImageWatermarkSettings *item);

    // Display scale: every pixel size of the design is multiplied by it.
    void setScale(double scale) { m_scale = scale; }
    double scale() const { return m_scale; }
    void setClearBackground(bool clear) { m_clearBackground = clear; }
    void setFillWithColor(bool fill) { m_fillWithColor = fill; }
    void setBackgroundImage(const QImage &image);

    // Loads, scales, mirrors and rotates the image item once for a recording; false (cache not valid) when
    // there is no image item, no path or no decodable picture of at least 1 px.
    bool prepareImageCache();

public slots:
    // Draws onto the target. False when there is no target, the target is not 32 bits per pixel, or neither
    // item is set; true otherwise, also when nothing was visible.
    bool OnDrawWatermarkEx();

private:
    bool loadSource(const QString &path);
    QImage transformedImage(int width, int height) const;
    void drawImageItem(QPainter &painter);
    void drawTextItem(QPainter &painter);
    void runBlend(void (*callback)(void *, int, int), void *data);

    QImage *m_target = nullptr;
    bool m_clearBackground = false;
    bool m_fillWithColor = true;
    QColor m_fillColor = Qt::white;
    QImage m_backgroundImage;
    QString m_cachedPath;
    QImage m_source;
    TextWatermarkSettings *m_textItem = nullptr;
    ImageWatermarkSettings *m_imageItem = nullptr;
    double m_scale = 1.0;
    bool m_cacheValid = false;
    QImage *m_cachedImage = nullptr;
    int m_cachedWidth = 0, m_cachedHeight = 0;
    CParallelTask *m_pool;
};

// Where a nine-grid alignment puts an item's centre on a W x H target, the item's half sizes being hw, hh:
// columns give hw, W / 2, W - hw; rows hh, H / 2, H - hh. Cell 0 and values above 8 give the top left.
QPoint watermarkAnchor(int alignment, int width, int height, int halfWidth, int halfHeight);

// A vertical text: every character on its own line, a typed line break leaving an empty line.
QString verticalWatermarkText(const QString &text);

// Centres of the tiles of a tiled item on a W x H target with cells of cw x ch (both positive) and a stagger
// in twentieths of a cell: even rows have ceil(W / cw) tiles from half a cell, odd rows one more, starting a
// cell earlier and shifted right by the stagger. Empty for a cell that is not at least 1 x 1.
QVector<QPoint> watermarkTileCentres(int width, int height, int cellWidth, int cellHeight, int stagger);
