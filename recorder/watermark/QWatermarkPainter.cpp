/*
 * Draws an image item and a text item as watermarks onto a 32-bit target image. OnDrawWatermarkEx
 * fills the background if asked, then draws the image and last the text, so the text lies on top.
 * Larger pictures and tiles are written straight into the target's pixels as blend jobs, whose
 * rows a task pool shares out in slices; small single pictures and text go through QPainter. The
 * target and the items are held by pointer and must stay alive while drawing. prepareImageCache
 * can scale and turn the picture ahead of time for drawImageItem to reuse.
 */
#include "recorder/watermark/QWatermarkPainter.h"

#include "recorder/watermark/CParallelTask.h"

#include <QFile>
#include <QPainter>
#include <QRect>
#include <QTextOption>
#include <QTransform>

#include <cstring>
#include <vector>

namespace {

// Smooth scaling and rotation hand back premultiplied pixels, which the blend would read as straight alpha
// (dark soft edges): pictures with alpha become straight ARGB32, the others 32-bit RGB.
QImage straight32(const QImage &image)
{
    if (image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_ARGB32);
    // A null image also takes this branch and comes back null, which the callers of
    // transformedImage test for.
    if (image.format() != QImage::Format_RGB32)
        return image.convertToFormat(QImage::Format_RGB32);
    return image;
}

// These formats use 4 bytes per pixel, which the blend needs as it walks the row in steps of 4.
bool isBlendableTarget(const QImage &image)
{
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return true;
    default:
        return false;
    }
}

} // namespace

// Handles one horizontal band of a job. The job is only read and the clipping works on local
// copies, so several slices can share one job; their bands do not overlap, so they need no lock.
void blendImageRows(void *data, int slice, int count)
{
    const auto *job = static_cast<const BlendJob *>(data);
    if (!job || !job->source || !job->destination || count < 1 || slice < 0 || slice >= count)
        return;
    int x = job->x, y = job->y, w = job->sourceWidth, h = job->sourceHeight;
    const int dw = job->destinationWidth, dh = job->destinationHeight;
    // A coarse test: a picture that just touches an edge, such as x = -10 with w = 10, still
    // passes and is dropped after the clipping, when w is 0.
    if (x + w < 0 || dw < x || w <= 0 || y + h < 0 || dh < y || h <= 0)
        return;
    const int sbpp = job->sourceBytesPerPixel, dbpp = job->destinationBytesPerPixel;
    // The copy writes source-sized pixels into the destination row, the blend walks 4-byte pixels.
    if (job->blend ? (sbpp != 4 || dbpp != 4) : (sbpp != dbpp || sbpp <= 0))
        return;
    const uchar *source = job->source;
    // Clips the left side by moving into the source: x = -10 with w = 50 skips 10 source pixels
    // and leaves 40 to draw from column 0.
    if (x < 0) {
        w += x;
        source += qptrdiff(-x) * sbpp;
        x = 0;
    }
    if (y < 0) {
        h += y;
        source += qptrdiff(-y) * job->sourceStride;
        y = 0;
    }
    if (x + w > dw)
        w = dw - x;
    if (y + h > dh)
        h = dh - y;
    if (w <= 0 || h <= 0)
        return;

    // The last slice takes the remainder: 10 rows in 4 slices give 2, 2, 2 and 4. With fewer rows
    // than slices, slice 0 does them all and the others return.
    const int perSlice = h / count;
    int first = 0, rows = h;
    if (perSlice == 0) {
        if (slice != 0)
            return;
    } else {
        first = slice * perSlice;
        rows = slice == count - 1 ? h - first : perSlice;
    }

    const int opacity = qBound(0, job->opacity, 255);
    for (int row = first; row < first + rows; ++row) {
        const uchar *s = source + qptrdiff(row) * job->sourceStride;
        uchar *d = job->destination + qptrdiff(y + row) * job->destinationStride + qptrdiff(x) * dbpp;
        if (!job->blend) {
            std::memcpy(d, s, size_t(w) * size_t(sbpp));
            continue;
        }
        for (int column = 0; column < w; ++column, s += 4, d += 4) {
            const int sourceAlpha = s[3];
            // Divides by 255 in integers: opacity 128 on alpha 255 gives 128, and 255 times 255
            // would give exactly 255.
            const int a = opacity == 255 ? sourceAlpha : (opacity * sourceAlpha * 257 + 255) >> 16;
            if (a == 0)
                continue;
            // Copied outright because the shift by 8 below divides by 256 and would fall short: a
            // source of 200 over 0 would give 199.
            if (a == 255) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                d[3] = 255;
                continue;
            }
            // Arithmetic shift: rounds toward minus infinity for a darker source.
            d[0] = uchar(d[0] + ((a * (int(s[0]) - int(d[0]))) >> 8));
            d[1] = uchar(d[1] + ((a * (int(s[1]) - int(d[1]))) >> 8));
            d[2] = uchar(d[2] + ((a * (int(s[2]) - int(d[2]))) >> 8));
            // Joins the two alphas as a + b - a * b / 255: 128 over 128 gives 192, and an opaque
            // target stays at 255.
            const int b = d[3];
            d[3] = uchar(a + b - ((a * b * 257 + 255) >> 16));
        }
    }
}

// The job only borrows the pixel pointers, so both images must outlive it and must not be
// reallocated before it has run. A position partly outside the target is allowed, as
// blendImageRows clips it.
BlendJob makeBlendJob(const QImage &source, QImage &target, int x, int y, bool blend, int opacity)
{
    BlendJob job;
    job.blend = blend;
    job.x = x;
    job.y = y;
    job.opacity = opacity;
    job.source = source.constBits();
    job.sourceWidth = source.width();
    job.sourceHeight = source.height();
    job.sourceBytesPerPixel = source.depth() / 8;
    job.sourceStride = int(source.bytesPerLine());
    job.destination = target.bits();
    job.destinationWidth = target.width();
    job.destinationHeight = target.height();
    job.destinationBytesPerPixel = target.depth() / 8;
    job.destinationStride = int(target.bytesPerLine());
    return job;
}

// Runs the same slice of each job in turn, so the jobs keep their order within a slice. The caller
// must make sure that different jobs do not meet in a target row from different slices.
void blendBatchRows(void *batch, int slice, int count)
{
    const auto *jobs = static_cast<const BlendBatch *>(batch);
    if (!jobs)
        return;
    for (int i = 0; i < jobs->count; ++i)
        blendImageRows(const_cast<BlendJob *>(&jobs->jobs[i]), slice, count);
}

// Gives the centre point for one of nine places, counted row by row from the top left. Place 5 is
// column 2, row 1: in 1920 by 1080 with half sizes 100 and 50 it gives (1820, 540). Values outside
// 0 to 8 fall back to the top left.
QPoint watermarkAnchor(int alignment, int width, int height, int halfWidth, int halfHeight)
{
    if (alignment < 0 || alignment > 8)
        alignment = 0;
    const int column = alignment % 3, row = alignment / 3;
    const int x = column == 0 ? halfWidth : column == 1 ? width / 2 : width - halfWidth;
    const int y = row == 0 ? halfHeight : row == 1 ? height / 2 : height - halfHeight;
    return QPoint(x, y);
}

// Puts each character on its own line. It walks from the end so that an insertion does not shift
// the positions still to be visited. "AB" becomes "A\nB"; a line break already in the text turns
// into an empty line.
QString verticalWatermarkText(const QString &text)
{
    QString result = text;
    for (int i = result.size() - 1; i >= 1; --i) {
        if (result.at(i) != QLatin1Char('\n'))
            result.insert(i, QLatin1Char('\n'));
    }
    return result;
}

// Rounds the number of cells up so the right and bottom edges are covered. Odd rows are shifted by
// stagger twentieths of a cell and start one cell further left, so they need one tile more. With
// width 1000, cell width 200 and stagger 10, even rows have centres at 100 to 900 and odd rows at
// 0 to 1000.
QVector<QPoint> watermarkTileCentres(int width, int height, int cellWidth, int cellHeight, int stagger)
{
    QVector<QPoint> centres;
    if (cellWidth <= 0 || cellHeight <= 0 || width <= 0 || height <= 0)
        return centres;
    const int columns = (width + cellWidth - 1) / cellWidth;
    const int rows = (height + cellHeight - 1) / cellHeight;
    const int offset = cellWidth * stagger / 20;
    for (int r = 0; r < rows; ++r) {
        const int y = int(cellHeight * 0.5 + 0.5) + r * cellHeight;
        const bool odd = r % 2 == 1;
        const int count = odd ? columns + 1 : columns;
        int x = odd ? int(offset - cellWidth + cellWidth * 0.5 + 0.5) : int(cellWidth * 0.5 + 0.5);
        for (int c = 0; c < count; ++c, x += cellWidth)
            centres.append(QPoint(x, y));
    }
    return centres;
}

QWatermarkPainter::QWatermarkPainter(QObject *parent) : QObject(parent), m_pool(new CParallelTask(4, 0))
{
    m_pool->setKeepRunning(true);
}

// The target image and the items handed in through the setters are not deleted here; they stay
// with the caller.
QWatermarkPainter::~QWatermarkPainter()
{
    delete m_pool;
    delete m_cachedImage;
}

// A null pointer is ignored and the earlier target stays, so this cannot be used to clear it. The
// item setters below work the same way.
void QWatermarkPainter::setTargetImage(QImage *target)
{
    if (target)
        m_target = target;
}

void QWatermarkPainter::setTextItem(TextWatermarkSettings *item)
{
    if (item)
        m_textItem = item;
}

void QWatermarkPainter::setImageItem(ImageWatermarkSettings *item)
{
    if (item)
        m_imageItem = item;
}

// A deep copy, so later changes to the caller's pixels do not show up in the background.
void QWatermarkPainter::setBackgroundImage(const QImage &image)
{
    m_backgroundImage = image.copy();
}

// If loading by file name fails, the bytes are tried on their own, so the format is found from the
// contents. The old picture is dropped first, which leaves m_source null after a failure.
bool QWatermarkPainter::loadSource(const QString &path)
{
    m_source = QImage();
    if (!m_source.load(path)) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            m_source.loadFromData(file.readAll());
    }
    return !m_source.isNull();
}

// Scales, mirrors and then turns the picture. The result is the bounding box of the turned picture
// and can be larger than width by height: 100 by 100 at 45 degrees becomes about 142 by 142.
QImage QWatermarkPainter::transformedImage(int width, int height) const
{
    const QImage scaled = m_source.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .mirrored(m_imageItem->mirrorH, m_imageItem->mirrorV);
    QTransform rotation;
    rotation.rotate(m_imageItem->angle, Qt::ZAxis);
    return straight32(scaled.transformed(rotation, Qt::SmoothTransformation));
}

// Renders the picture for the current scale, size, mirroring and angle. drawImageItem uses a valid
// cache without comparing it with the item, so this has to be called again after one of those
// values or the path changes.
bool QWatermarkPainter::prepareImageCache()
{
    if (!m_imageItem || m_imageItem->imagePath.isEmpty())
        return false;
    delete m_cachedImage;
    m_cachedImage = nullptr;
    m_cachedPath = m_imageItem->imagePath;
    loadSource(m_cachedPath);
    // Rounds to the nearest pixel: a source 401 px wide at scale 0.5 and 50 percent gives 100.25,
    // so 100.
    const int w = int(m_source.width() * m_scale * m_imageItem->sizePercent / 100 + 0.5);
    const int h = int(m_source.height() * m_scale * m_imageItem->sizePercent / 100 + 0.5);
    if (m_source.isNull() || w <= 0 || h <= 0) {
        m_cacheValid = false;
        return false;
    }
    const QImage image = transformedImage(w, h);
    if (image.isNull()) {
        m_cacheValid = false;
        return false;
    }
    // A buffer of the painter's own, not shared with any other QImage.
    m_cachedImage = new QImage(image.size(), image.format());
    for (int row = 0; row < image.height(); ++row)
        std::memcpy(m_cachedImage->scanLine(row), image.constScanLine(row), size_t(image.bytesPerLine()));
    // The size before turning is kept as well, because drawImageItem works out anchors and tile
    // cells from it and not from the bounding box.
    m_cachedWidth = w;
    m_cachedHeight = h;
    m_cacheValid = true;
    return true;
}

bool QWatermarkPainter::OnDrawWatermarkEx()
{
    if (!m_target || (!m_textItem && !m_imageItem))
        return false;
    if (m_target->isNull() || !isBlendableTarget(*m_target))
        return false;
    // Detach now: the blend writes into the same buffer the painter draws on.
    m_target->bits();
    QPainter painter(m_target);
    if (m_clearBackground) {
        const QPainter::CompositionMode mode = painter.compositionMode();
        // Source mode replaces the pixels, alpha included; the normal mode would mix a translucent
        // background with what the target held before.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        if (m_fillWithColor)
            painter.fillRect(m_target->rect(), m_fillColor);
        else
            painter.drawImage(0, 0, m_backgroundImage);
        painter.setCompositionMode(mode);
    }
    if (m_imageItem && !m_imageItem->imagePath.isEmpty()) {
        // The drawing methods change opacity, pen and transform, so the state is saved around each
        // of them.
        painter.save();
        drawImageItem(painter);
        painter.restore();
    }
    if (m_textItem && !m_textItem->text.isEmpty()) {
        painter.save();
        drawTextItem(painter);
        painter.restore();
    }
    return true;
}

// If the pool does not take the job, the calling thread does it as slice 0 of 1, which covers all
// rows. The data lies on the caller's stack, so the work must be finished when this returns.
void QWatermarkPainter::runBlend(void (*callback)(void *, int, int), void *data)
{
    if (!m_pool->run(callback, data))
        callback(data, 0, 1);
}
void QWatermarkPainter::drawImageItem(QPainter &painter)
{
    const ImageWatermarkSettings &item = *m_imageItem;
    QImage image;
    int w = 0, h = 0;
    if (m_cacheValid && m_cachedImage && !m_cachedImage->isNull()) {
        image = *m_cachedImage;
        w = m_cachedWidth;
        h = m_cachedHeight;
    } else {
        // Reloads only for a new path or when there is no picture, so a file that could not be
        // loaded is tried again at the next draw.
        if (m_cachedPath != item.imagePath || m_source.isNull()) {
            m_cachedPath = item.imagePath;
            loadSource(m_cachedPath);
        }
        if (m_source.isNull())
            return;
        w = int(m_source.width() * m_scale * item.sizePercent / 100 + 0.5);
        h = int(m_source.height() * m_scale * item.sizePercent / 100 + 0.5);
        if (w < 1 || h < 1)
            return;
        image = transformedImage(w, h);
    }
    if (image.isNull())
        return;

    const int width = m_target->width(), height = m_target->height();
    const int iw = image.width(), ih = image.height();
    const int hw = w / 2, hh = h / 2, hiw = iw / 2, hih = ih / 2;
    const int opacity = item.alpha;
    // An opaque, unturned picture at full opacity can be copied row by row. Turning adds
    // transparent corners, so that case has to be blended.
    const bool blend = image.hasAlphaChannel() || opacity != 255 || item.angle % 360 != 0;

    if (item.tiled) {
        // The cell is the unturned size plus the spacing on both sides: w = 100 and space = 10 at
        // scale 1 give 120.
        const int cw = int(w + 2 * item.space * m_scale + 0.5);
        const int ch = int(h + 2 * item.space * m_scale + 0.5);
        std::vector<BlendJob> jobs;
        for (const QPoint &centre : watermarkTileCentres(width, height, cw, ch, item.staggered))
            jobs.push_back(makeBlendJob(image, *m_target, centre.x() - hiw, centre.y() - hih, blend, opacity));
        if (ih <= ch) {
            // Tile rows do not overlap: every slice blends its rows of every tile in one run. A destination
            // row is then only written by the tiles of one tile row, in their order, as by one run per tile.
            BlendBatch batch{jobs.data(), int(jobs.size())};
            runBlend(blendBatchRows, &batch);
        } else {
            // A turned picture can be taller than its cell, so neighbouring tile rows share target
            // rows. One run per tile keeps two slices from writing the same row at once.
            for (BlendJob &job : jobs)
                runBlend(blendImageRows, &job);
        }
        return;
    }

    // A negative position means free placement: posX and posY are fractions of the target for the
    // top left corner, and half the size is added to reach the centre. With width 1920, posX 0.25
    // and w 100, x is 530.
    const QPoint anchor = item.position < 0
                              ? QPoint(int(width * item.posX + hw), int(height * item.posY + hh))
                              : watermarkAnchor(item.position, width, height, hw, hh);
    // Only pictures over 40 px in both directions go to the pool, and only if they touch the
    // target. Smaller ones are drawn by QPainter around the same centre.
    if (w > 40 && h > 40) {
        if (QRect(anchor.x() - hiw, anchor.y() - hih, iw, ih).intersects(QRect(0, 0, width, height))) {
            BlendJob job = makeBlendJob(image, *m_target, anchor.x() - hiw, anchor.y() - hih, blend, opacity);
            runBlend(blendImageRows, &job);
        }
        return;
    }
    painter.setOpacity(opacity / 255.0);
    painter.translate(anchor);
    painter.drawImage(-(iw / 2), -(ih / 2), image);
}

// The item is not const here: when the font size is clamped, the matching percentages are written
// back to it.
void QWatermarkPainter::drawTextItem(QPainter &painter)
{
    TextWatermarkSettings &item = *m_textItem;
    // A base size of 0 would make the clamp's scales infinite.
    if (!(item.referenceFontSize > 0))
        return;
    painter.setOpacity(item.alpha / 255.0);
    painter.setPen(item.color);

    // With a reference size of 20, 2 percent would be 0.4 points; it is raised to 1 point and the
    // percentages become 5, so the box computed below fits the font really used.
    double pointSize = item.sizePercentX * item.referenceFontSize / 100;
    if (pointSize < 1) {
        pointSize = 1;
        item.sizePercentX = 100 / item.referenceFontSize;
        item.sizePercentY = item.sizePercentX;
    } else if (pointSize > 1000) {
        pointSize = 1000;
        item.sizePercentX = 100000 / item.referenceFontSize;
        item.sizePercentY = item.sizePercentX;
    }
    QFont font = painter.font();
    if (!item.fontFamily.isEmpty())
        font.setFamily(item.fontFamily);
    font.setPointSizeF(pointSize);
    font.setBold(item.bold != 0);
    font.setItalic(item.italic != 0);
    font.setUnderline(item.underline != 0);
    font.setStrikeOut(item.strikeOut != 0);
    painter.setFont(font);

    // bw and bh are sizes before m_scale, used with the scaled painter; sw and sh are target
    // pixels for anchors and cells. Width 200 with margin 10 at 150 percent gives bw = 330, and at
    // scale 0.5 sw = 165.
    const int bw = int((item.textWidth + 2 * item.sideMargin) * item.sizePercentX / 100);
    const int bh = int(item.textHeight * item.sizePercentY / 100);
    const int sw = int(bw * m_scale + 0.5), sh = int(bh * m_scale + 0.5);
    const int hsw = int(sw * 0.5 + 0.5), hsh = int(sh * 0.5 + 0.5);
    // Centred on the origin, so the rotation turns the text about its middle.
    const QRectF box(-int(bw * 0.5 + 0.5), -int(bh * 0.5 + 0.5), bw, bh);

    QTextOption option(Qt::AlignCenter);
    // Lines break only at line breaks in the text, not at the box width; verticalWatermarkText
    // relies on that.
    option.setWrapMode(QTextOption::ManualWrap);
    const QString text = item.vertical ? verticalWatermarkText(item.text) : item.text;
    const int width = m_target->width(), height = m_target->height();

    if (item.tiled) {
        const int cw = int(sw + 2 * item.space * m_scale);
        const int ch = int(sh + 2 * item.space * m_scale);
        // A text box scaled below one pixel with no spacing gives no cell: nothing to tile.
        for (const QPoint &centre : watermarkTileCentres(width, height, cw, ch, item.staggered)) {
            painter.save();
            // The centre is in target pixels, so the translation has to come before the scaling.
            painter.translate(centre);
            painter.rotate(item.rotation);
            painter.scale(m_scale, m_scale);
            painter.setRenderHint(QPainter::TextAntialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawText(box, text, option);
            painter.restore();
        }
        return;
    }
    const QPointF anchor = item.position < 0 ? QPointF(width * item.posX + hsw, height * item.posY + hsh)
                                             : QPointF(watermarkAnchor(item.position, width, height, hsw, hsh));
    painter.translate(anchor);
    painter.rotate(item.rotation);
    painter.scale(m_scale, m_scale);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.drawText(box, text, option);
}
